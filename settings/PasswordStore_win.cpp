#include "settings/PasswordStore.h"

#include "settings/IniFile.h"
#include "settings/PasswordWipe.h"
#include "util/NativeFile.h"

#include <windows.h>

#include <wincrypt.h>

namespace {

// The blob of the data-protection service as Windows 10 and 11 make it, with AES-256 and
// SHA-512 and no description: version, provider GUID, master key version and GUID,
// flags, the description (an empty UTF-16 string) and its length, the cipher and its key
// length, the salt (32 bytes) and its length, the HMAC key (none) and its length, the
// hash and its length, the second HMAC key (32 bytes) and its length, the data length,
// and the signature (64 bytes) and its length: 214 bytes around the data. The data is
// the password padded to whole AES blocks, at least one byte of padding.
constexpr qsizetype BlobOverhead =
    4 + 16 + 4 + 16 + 4 + 4 + 2 + 4 + 4 + 4 + 32 + 4 + 0 + 4 + 4 + 4 + 32 + 4 + 4 + 64;
static_assert(BlobOverhead == 214);
constexpr qsizetype AesBlock = 16;

constexpr qsizetype StoredSize(qsizetype passwordBytes)
{
    const qsizetype blob = BlobOverhead + (passwordBytes / AesBlock + 1) * AesBlock;
    return 4 * ((blob + 2) / 3);
}
// The longest password whose stored form still fits one value of the settings file.
// EncodePassword checks the text it makes all the same.
static_assert(StoredSize(PasswordStore::MaxPasswordBytes) <= IniFile::MaxValueBytes);
static_assert(StoredSize(PasswordStore::MaxPasswordBytes + 1) > IniFile::MaxValueBytes);

// The service's output, wiped and given back to the system.
class SystemBlob
{
public:
    SystemBlob() = default;
    ~SystemBlob()
    {
        if (Blob.pbData) {
            ::SecureZeroMemory(Blob.pbData, Blob.cbData);
            ::LocalFree(Blob.pbData);
        }
    }
    SystemBlob(const SystemBlob &) = delete;
    SystemBlob &operator=(const SystemBlob &) = delete;

    QByteArray Bytes() const
    {
        return QByteArray(reinterpret_cast<const char *>(Blob.pbData), qsizetype(Blob.cbData));
    }

    DATA_BLOB Blob{0, nullptr};
};

DATA_BLOB In(const QByteArray &bytes)
{
    return DATA_BLOB{DWORD(bytes.size()),
                     reinterpret_cast<BYTE *>(const_cast<char *>(bytes.constData()))};
}

} // namespace

Result<QByteArray> PasswordStore::Seal(const QByteArray &password) const
{
    DATA_BLOB in = In(password);
    SystemBlob out;
    // No prompt, no extra entropy: what this user account seals, only it unseals.
    if (!::CryptProtectData(&in, L"", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out.Blob))
        return Fail(QStringLiteral("パスワードをデータ保護サービスで暗号化できません: %1")
                        .arg(NativeFile::ErrorText(int(::GetLastError()))));
    return out.Bytes();
}

std::optional<QByteArray> PasswordStore::Open(const QByteArray &sealed) const
{
    // The service tells its own blobs: whatever it does not open is no blob of this
    // user's, and is read as the other forms are.
    if (sealed.isEmpty())
        return std::nullopt;
    DATA_BLOB in = In(sealed);
    SystemBlob out;
    if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                              &out.Blob))
        return std::nullopt;
    return out.Bytes();
}
