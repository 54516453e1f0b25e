#pragma once

#include "util/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Seals the password for the settings file, and still reads the older triple-Base64 form.
//
// Linux (PasswordStore_posix.cpp): under a random per-user key (libsodium secret box).
// Sealed text: Base64 of "QVS1", a 24-byte nonce and the XSalsa20-Poly1305 box. The key
// file holds the 32 key bytes, is readable by its owner only, and is made at the first
// seal, never replacing a key file that another process made first.
//
// Windows (PasswordStore_win.cpp): by the per-user data-protection service
// (CryptProtectData); sealed text: Base64 of the blob it gives. No key file.
//
// Each system knows the other's sealed form: such a value counts as sealed (IsSealed),
// cannot be opened here and reads as an empty password, never as the older form.
class PasswordStore
{
public:
    // The longest password whose stored form fits one value of the settings file. The
    // data-protection blob is larger than libsodium's box, so the limit is the system's.
#ifdef Q_OS_WIN
    static constexpr int MaxPasswordBytes = 1311;
#else
    static constexpr int MaxPasswordBytes = 1489;
#endif

    // `keyFile` is where the key is kept on Linux; Windows needs none.
    explicit PasswordStore(QString keyFile);

    // The text of key "Pass"; empty for an empty password. Creates the key file on first
    // use. On failure (a password longer than MaxPasswordBytes, a key file that cannot be
    // read or made, a data-protection service that refuses) the error names the reason.
    Result<QByteArray> EncodePassword(const QByteArray &password) const;

    // The plain password; empty when the text cannot be read in either form, for sealed
    // text that this key or user does not open, and for the other system's sealed form.
    // Never creates the key file.
    QByteArray DecodePassword(const QByteArray &stored) const;

    // True for text in a sealed form, this system's or the other's, whether or not it
    // can be opened here.
    static bool IsSealed(const QByteArray &stored);

    const QString &KeyFile() const
    {
        return m_keyFile;
    }

private:
    // This system's sealing. Seal gives the sealed bytes or fails with the reason; Open
    // gives nothing for bytes that are not in this system's sealed form, and an empty
    // password for sealed bytes it cannot open.
    Result<QByteArray> Seal(const QByteArray &password) const;
    std::optional<QByteArray> Open(const QByteArray &sealed) const;

    QString m_keyFile;
};
