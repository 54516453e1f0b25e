#include "cli/DesktopNotifier.h"

#include <windows.h>

#include <shellapi.h>

#include <QThread>

// A balloon from an icon of the program's own in the notification area, shown for a few
// seconds and then taken away again; Windows 10 and 11 show it as a toast.

namespace {

const wchar_t WindowClass[] = L"Quorvin.Notifier";
// How long the icon stays for the balloon to be read when it cannot tell its end.
constexpr int BalloonMs = 6000;

LRESULT CALLBACK NotifierProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void CopyText(wchar_t *to, size_t capacity, const QString &text)
{
    const std::wstring wide = text.left(int(capacity) - 1).toStdWString();
    std::copy(wide.begin(), wide.end(), to);
    to[qMin(wide.size(), capacity - 1)] = L'\0';
}

} // namespace

DesktopNotifier::DesktopNotifier(QString busConnection, int timeoutMs)
    : m_busConnection(std::move(busConnection)), m_timeoutMs(timeoutMs)
{
}

bool DesktopNotifier::Notify(const QString &summary, const QString &body) const
{
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = NotifierProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = WindowClass;
    if (!::RegisterClassW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;
    HWND window = ::CreateWindowExW(0, WindowClass, L"Quorvin", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                    nullptr, instance, nullptr);
    if (!window)
        return false;
    NOTIFYICONDATAW icon = {};
    icon.cbSize = sizeof icon;
    icon.hWnd = window;
    icon.uID = 1;
    icon.uFlags = NIF_ICON | NIF_TIP | NIF_INFO;
    // The program's main icon, else the system's information icon.
    icon.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
    if (!icon.hIcon)
        icon.hIcon = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32516)); // IDI_INFORMATION
    CopyText(icon.szTip, std::size(icon.szTip), QStringLiteral("Quorvin"));
    CopyText(icon.szInfoTitle, std::size(icon.szInfoTitle), summary);
    CopyText(icon.szInfo, std::size(icon.szInfo), body);
    icon.dwInfoFlags = NIIF_WARNING;
    const bool shown = ::Shell_NotifyIconW(NIM_ADD, &icon);
    if (shown) {
        // The balloon belongs to the icon: it stays while the icon does.
        QThread::msleep(qMin<unsigned long>(BalloonMs, qMax(m_timeoutMs, 0) * 3));
        ::Shell_NotifyIconW(NIM_DELETE, &icon);
    }
    ::DestroyWindow(window);
    return shown;
}
