#include "settings/PasswordStore.h"

#include "settings/IniFile.h"
#include "settings/PasswordWipe.h"
#include "settings/jconvert.h"

namespace {

// The first bytes of the sealed forms. The older form's decoded bytes are Base64
// characters and so can never start with any of these.
constexpr QByteArrayView SodiumHeader("QVS1", 4);
// A data-protection blob: version 1 and the provider's GUID
// df9d8cd0-1501-11d1-8c7a-00c04fc297eb, little-endian.
constexpr QByteArrayView
    DpapiHeader("\x01\x00\x00\x00\xd0\x8c\x9d\xdf\x01\x15\xd1\x11\x8c\x7a\x00\xc0\x4f\xc2\x97\xeb",
                20);
// Wine's data-protection service writes version 1 and a marker of its own instead.
constexpr QByteArrayView WineHeader("\x01\x00\x00\x00Wine Crypt32 ok\x00", 20);

bool IsSealedBytes(const QByteArray &bytes)
{
    return bytes.startsWith(SodiumHeader) || bytes.startsWith(DpapiHeader) ||
           bytes.startsWith(WineHeader);
}

bool IsBase64Text(const QByteArray &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '/' || c == '=';
    });
}

// `t1` is the stored text decoded once. In the older form it is Base64 text again; when
// it is not, the value was sealed some other way and would only give an arbitrary
// password.
QByteArray OlderForm(const QByteArray &stored, QByteArray t1)
{
    if (stored.size() % 4 != 0 || !IsBase64Text(t1)) {
        WipePassword(t1);
        return {};
    }
    QByteArray t2 = jconvert::DecodeBase64(t1);
    QByteArray t3 = t2.isEmpty() ? QByteArray() : t2.left(t2.size() - 1);
    QByteArray password = jconvert::DecodeBase64(t3);
    WipePassword(t1);
    WipePassword(t2);
    WipePassword(t3);
    return password;
}

QString TooLong()
{
    return QStringLiteral("パスワードが長すぎて保存できません（%1 バイトまで）")
        .arg(PasswordStore::MaxPasswordBytes);
}

} // namespace

PasswordStore::PasswordStore(QString keyFile) : m_keyFile(std::move(keyFile)) {}

Result<QByteArray> PasswordStore::EncodePassword(const QByteArray &password) const
{
    if (password.isEmpty())
        return QByteArray();
    if (password.size() > MaxPasswordBytes)
        return Fail(TooLong());
    const Result<QByteArray> sealed = Seal(password);
    if (!sealed)
        return sealed;
    QByteArray text = jconvert::EncodeBase64(*sealed);
    // Only a data-protection service set to other algorithms than the ones the limit
    // counts with makes a larger blob.
    if (text.size() > IniFile::MaxValueBytes)
        return Fail(TooLong());
    return text;
}

bool PasswordStore::IsSealed(const QByteArray &stored)
{
    return IsSealedBytes(jconvert::DecodeBase64(stored));
}

QByteArray PasswordStore::DecodePassword(const QByteArray &stored) const
{
    if (stored.isEmpty())
        return {};
    QByteArray bytes = jconvert::DecodeBase64(stored);
    std::optional<QByteArray> password = Open(bytes);
    // Neither this system's sealed form nor the other's.
    if (!password && !IsSealedBytes(bytes))
        return OlderForm(stored, std::move(bytes));
    return password.value_or(QByteArray());
}
