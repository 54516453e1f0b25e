#pragma once

#include <QByteArray>

// Overwrites the bytes of a password, or of what holds one, before they are freed; the
// writes through a volatile pointer are never left out by the compiler.
inline void WipePassword(QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    volatile char *p = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        p[i] = 0;
}
