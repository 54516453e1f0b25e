#include "fetch/SystemProxy.h"

#include <optional>
#include <string>

#include <windows.h>

namespace {

const wchar_t InternetSettings[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

std::optional<DWORD> ReadDword(const wchar_t *name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_CURRENT_USER, InternetSettings, name, RRF_RT_REG_DWORD, nullptr, &value,
                       &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// A REG_SZ value (a REG_EXPAND_SZ one expanded, which RRF_RT_REG_SZ lets through);
// empty when it is not there or not a string.
QString ReadString(const wchar_t *name)
{
    const DWORD flags = RRF_RT_REG_SZ;
    DWORD size = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, InternetSettings, name, flags, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return {};
    // The value may grow between the two calls: read again with the size then asked for.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
        size = DWORD(text.size() * sizeof(wchar_t));
        const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, InternetSettings, name, flags,
                                              nullptr, text.data(), &size);
        if (status == ERROR_SUCCESS) {
            // The size counts the terminating null.
            text.resize(size / sizeof(wchar_t));
            while (!text.empty() && text.back() == L'\0')
                text.pop_back();
            return QString::fromStdWString(text);
        }
        if (status != ERROR_MORE_DATA)
            return {};
    }
    return {};
}

} // namespace

TSystemProxy SystemProxy::Read()
{
    TSystemProxy setting;
    setting.Enabled = ReadDword(L"ProxyEnable").value_or(0) != 0;
    if (!setting.Enabled)
        return setting;
    setting.Server = ReadString(L"ProxyServer");
    setting.Override = ReadString(L"ProxyOverride");
    return setting;
}
