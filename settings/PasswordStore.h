#pragma once

#include "util/Result.h"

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
    // on first use. On failure (a password longer than MaxPasswordBytes, a key file that
    // cannot be read or made) the error names the reason.
    Result<QByteArray> EncodePassword(const QByteArray &password) const;

    // The plain password; empty when the text cannot be read in either form, and
    // for sealed text that this key does not open. Never creates the key file.
    QByteArray DecodePassword(const QByteArray &stored) const;

    // True for text in the sealed form, whether or not this key opens it.
    static bool IsSealed(const QByteArray &stored);

    const QString &KeyFile() const { return m_keyFile; }

private:
    QString m_keyFile;
};
