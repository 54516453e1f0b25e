#include "app/platform/UserPosStore.h"

#include "util/SjisCodec.h"

#include <string>

#include <windows.h>

// Windows: the registry of the user, one REG_SZ value per item under the key's "Pos".
// Names and values are Shift-JIS bytes in the program and UTF-16 in the registry.

namespace {

// The system's text for a Windows error code.
QString SystemText(LSTATUS code)
{
    wchar_t *text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(code), 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString message = length ? QString::fromWCharArray(text, int(length)).trimmed()
                             : QStringLiteral("error %1").arg(code);
    ::LocalFree(text);
    return message;
}

std::wstring Wide(const QByteArray &sjis)
{
    return SjisCodec::ToUnicode(sjis).toStdWString();
}

} // namespace

TUserPosStore::TUserPosStore(const QString &keyName, const QString &exeBaseName,
                             const QString &configHome)
    : m_keyName(keyName), m_exeBaseName(exeBaseName), m_configHome(configHome)
{
}

QString TUserPosStore::KeyPath() const
{
    if (m_keyName.isEmpty())
        return QStringLiteral("Software\\ZEL\\") + m_exeBaseName;
    return QStringLiteral("Software\\") + m_keyName;
}

QString TUserPosStore::Where() const
{
    return QStringLiteral("HKEY_CURRENT_USER\\") + KeyPath() + QStringLiteral("\\Pos");
}

QByteArray TUserPosStore::Read(const QByteArray &name) const
{
    const std::wstring key = (KeyPath() + QStringLiteral("\\Pos")).toStdWString();
    const std::wstring value = Wide(name);
    DWORD size = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value.c_str(), RRF_RT_REG_SZ, nullptr,
                       nullptr, &size) != ERROR_SUCCESS)
        return {};
    // The value may grow between the two calls: read again with the size then asked for.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
        size = DWORD(text.size() * sizeof(wchar_t));
        const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value.c_str(),
                                              RRF_RT_REG_SZ, nullptr, text.data(), &size);
        if (status == ERROR_SUCCESS) {
            // The size counts the terminating null.
            text.resize(size / sizeof(wchar_t));
            while (!text.empty() && text.back() == L'\0')
                text.pop_back();
            return SjisCodec::FromUnicodeLossy(QString::fromStdWString(text));
        }
        if (status != ERROR_MORE_DATA)
            return {};
    }
    return {};
}

Result<void> TUserPosStore::Write(const QByteArray &name, const QByteArray &value) const
{
    const auto failed = [this](LSTATUS status) {
        return Fail(QStringLiteral("%1 に書き込めません: %2").arg(Where(), SystemText(status)));
    };
    const std::wstring path = (KeyPath() + QStringLiteral("\\Pos")).toStdWString();
    HKEY key = nullptr;
    LSTATUS status =
        ::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return failed(status);
    // One value is set whole or not at all.
    const std::wstring text = Wide(value);
    status = ::RegSetValueExW(key, Wide(name).c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE *>(text.c_str()),
                              DWORD((text.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return failed(status);
    return Ok();
}
