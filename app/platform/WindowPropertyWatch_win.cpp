#include "app/platform/WindowPropertyWatch.h"

// Windows draws and reports the frame itself (Qt's frame geometry is always current), so
// there is nothing to watch for.
bool WindowPropertyWatch::nativeEventFilter(const QByteArray &, void *, qintptr *)
{
    return false;
}
