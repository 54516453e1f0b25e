#include "app/platform/WindowPropertyWatch.h"

#include <xcb/xcb.h>

// X11 through xcb: the property changes of the watched window.
bool WindowPropertyWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit marks an event sent by another client.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const quintptr window = m_windowId();
    if (window != 0 &&
        reinterpret_cast<const xcb_property_notify_event_t *>(event)->window == window) {
        // Qt notes the change only after the filters have seen the event.
        QMetaObject::invokeMethod(this, &WindowPropertyWatch::Changed, Qt::QueuedConnection);
    }
    return false;
}
