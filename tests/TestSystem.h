#pragma once

// The few system calls the test helpers make, for Linux and for Windows.
#include <QtGlobal>

#include <QDir>
#include <QFile>

#ifdef _WIN32
#include <windows.h>
#include <winsock2.h>
#else
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace TestSystem {

// True when file permissions do not stop this user (root on Linux; never so on Windows,
// where the tests run as a normal user).
inline bool PermissionsDoNotStop()
{
#ifdef _WIN32
    return false;
#else
    return ::geteuid() == 0;
#endif
}

// The longest file name, in bytes on disk (Linux) or UTF-16 units (Windows), that the
// folder `path` takes; 0 when unknown.
inline int NameMax(const QString &path)
{
#ifdef _WIN32
    Q_UNUSED(path);
    return 255;
#else
    return int(::pathconf(QFile::encodeName(path).constData(), _PC_NAME_MAX));
#endif
}

// True under Wine, whose emulation of a few system services falls short of Windows.
inline bool UnderWine()
{
#ifdef _WIN32
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// Gives new files the usual permissions (umask 022), whatever the caller's umask.
inline void UsualFileMask()
{
#ifndef _WIN32
    ::umask(022);
#endif
}

// Ends both directions of the connection on `socket` at once.
inline void ShutDown(qintptr socket)
{
#ifdef _WIN32
    ::shutdown(SOCKET(socket), SD_BOTH);
#else
    ::shutdown(int(socket), SHUT_RDWR);
#endif
}

// Makes the close of `socket` send a reset instead of a FIN.
inline void ResetOnClose(qintptr socket)
{
    struct linger hard = {1, 0};
#ifdef _WIN32
    ::setsockopt(SOCKET(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&hard),
                 sizeof hard);
#else
    ::setsockopt(int(socket), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
#endif
}

} // namespace TestSystem
