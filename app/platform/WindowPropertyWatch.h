#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <functional>

// Tells when the window system has changed a property of one native window. On X11 the
// window manager keeps there, among others, the extents of the frame it draws around the
// window; Qt reads them anew only when asked and sends no event when they change, so
// whoever fits a window to its frame learns of a new frame here. Elsewhere it tells
// nothing.
class WindowPropertyWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // `windowId` gives the native window to watch; 0 while there is none.
    explicit WindowPropertyWatch(std::function<quintptr()> windowId);
    ~WindowPropertyWatch() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    // Sent once the window system's event has been handled, so that what Qt reports of
    // the window is up to date by then.
    void Changed();

private:
    std::function<quintptr()> m_windowId;
};
