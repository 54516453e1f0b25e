#pragma once

#include <QByteArray>
#include <QString>

// Seals the password for the settings file under a random per-user key
// (libsodium secret box), and still reads the older triple-Base64 form.
class PasswordStore
{
public:
    explicit PasswordStore(QString keyFile);

    // The text of key "Pass"; empty for an empty password. Creates the key file
    // on first use. On failure returns false and sets `error`.
    bool EncodePassword(const QByteArray &password, QByteArray &stored, QString &error) const;

    // The plain password; empty when the text cannot be read in either form.
    QByteArray DecodePassword(const QByteArray &stored) const;

    const QString &KeyFile() const { return m_keyFile; }

private:
    QString m_keyFile;
};
