#include "app/platform/TDupCheck.h"

#include <QLockFile>

#include <windows.h>

// Windows: the named mutex of the executable's base name says that an instance runs; a
// hidden top-level window of class "TApplication", titled with the application title,
// is how a later start finds it and asks it to come forward.

namespace {

const wchar_t WindowClass[] = L"TApplication";
// What the later start sends the window, and the holder's answer.
const wchar_t ComeForwardMessageName[] = L"Quorvin.ComeForward";
constexpr LRESULT Accepted = 0x51564631; // "QVF1"
// Class names and titles are compared on their first 78 characters, as they are read.
constexpr int MaxTextLength = 78;

UINT ComeForwardMessage()
{
    static const UINT message = ::RegisterWindowMessageW(ComeForwardMessageName);
    return message;
}

wchar_t FoldAscii(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c;
}

bool SameText(const std::wstring &a, const std::wstring &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

std::wstring Cut(std::wstring text)
{
    if (text.size() > size_t(MaxTextLength))
        text.resize(size_t(MaxTextLength));
    return text;
}

struct TSearch
{
    std::wstring Title;
    HWND Found = nullptr;
};

BOOL CALLBACK FindHolder(HWND window, LPARAM data)
{
    auto &search = *reinterpret_cast<TSearch *>(data);
    wchar_t text[MaxTextLength + 1] = {};
    if (::GetClassNameW(window, text, MaxTextLength + 1) <= 0 || !SameText(text, WindowClass))
        return TRUE;
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process == ::GetCurrentProcessId())
        return TRUE;
    const int length = ::GetWindowTextW(window, text, MaxTextLength + 1);
    if (length < 0 || !SameText(std::wstring(text, size_t(length)), search.Title))
        return TRUE;
    search.Found = window;
    return FALSE;
}

LRESULT CALLBACK HolderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == ComeForwardMessage() && message != 0) {
        auto *guard = reinterpret_cast<TDupCheck *>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!guard)
            return 0;
        // The window is brought forward once this answer is back with the caller, which
        // has let this process take the foreground meanwhile.
        QMetaObject::invokeMethod(
            guard, [guard] { Q_EMIT guard->ComeForwardRequested(QByteArray()); },
            Qt::QueuedConnection);
        return Accepted;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterHolderClass()
{
    static const bool registered = [] {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = HolderProc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = WindowClass;
        return ::RegisterClassW(&windowClass) != 0 ||
               ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

} // namespace

struct TDupCheck::TNative
{
    HANDLE Mutex = nullptr;
    HWND Window = nullptr;

    ~TNative()
    {
        if (Window)
            ::DestroyWindow(Window);
        if (Mutex)
            ::CloseHandle(Mutex);
    }
};

TDupCheck::TDupCheck(const QString &name, const QString &title, const QString &folder,
                     QObject *parent)
    : QObject(parent), m_name(name), m_title(title), m_folder(folder)
{
    if (m_name.isEmpty())
        return;
    // No namespace prefix: the session's default namespace for named objects.
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(m_name.utf16()));
    const DWORD error = ::GetLastError();
    if (!mutex)
        return;
    if (error == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        m_role = TRole::Later;
        return;
    }
    m_native = std::make_unique<TNative>();
    m_native->Mutex = mutex;
    m_role = TRole::First;
    Listen();
}

TDupCheck::~TDupCheck() = default;

void TDupCheck::Listen()
{
    // Without the window this instance still excludes later ones; they just cannot bring
    // it forward.
    if (!RegisterHolderClass())
        return;
    HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, WindowClass,
                                    reinterpret_cast<LPCWSTR>(m_title.utf16()), WS_POPUP, 0, 0, 0,
                                    0, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Only the window's own message is let through from processes of lower integrity.
    ::ChangeWindowMessageFilterEx(window, ComeForwardMessage(), MSGFLT_ALLOW, nullptr);
    m_native->Window = window;
}

void TDupCheck::OnNewConnection() {}

void TDupCheck::OnRequest(QLocalSocket *) {}

bool TDupCheck::AskToComeForward(const QByteArray &, int waitMs) const
{
    TSearch search;
    search.Title = Cut(m_title.toStdWString());
    ::EnumWindows(FindHolder, reinterpret_cast<LPARAM>(&search));
    if (!search.Found)
        return false;
    // This start was asked for by the user, so it may hand the foreground on.
    DWORD process = 0;
    ::GetWindowThreadProcessId(search.Found, &process);
    ::AllowSetForegroundWindow(process);
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(search.Found, ComeForwardMessage(), 0, 0,
                               SMTO_ABORTIFHUNG | SMTO_BLOCK, UINT(qMax(waitMs, 0)), &answer))
        return false;
    return LRESULT(answer) == Accepted;
}
