#pragma once

#include <QByteArray>
#include <QString>

// Seals the password for the settings file under a random per-user key
// (libsodium secret box), and still reads the older triple-Base64 form.
//
// Sealed text: Base64 of "QVS1", a 24-byte nonce and the XSalsa20-Poly1305 box.
// The key file holds the 32 key bytes, is readable by its owner only, and is made
// at the first seal, never replacing a key file that another process made first.
class PasswordStore
{
public:
    // The longest password whose stored form fits one value of the settings file.
    static constexpr int MaxPasswordBytes = 1489;

    explicit PasswordStore(QString keyFile);

    // The text of key "Pass"; empty for an empty password. Creates the key file
    // on first use. On failure returns false and sets `error`.
    bool EncodePassword(const QByteArray &password, QByteArray &stored, QString &error) const;

    // The plain password; empty when the text cannot be read in either form, and
    // for sealed text that this key does not open. Never creates the key file.
    QByteArray DecodePassword(const QByteArray &stored) const;

    const QString &KeyFile() const { return m_keyFile; }

private:
    QString m_keyFile;
};
