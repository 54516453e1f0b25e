#include "app/platform/WindowPropertyWatch.h"

#include <QCoreApplication>

WindowPropertyWatch::WindowPropertyWatch(std::function<quintptr()> windowId)
    : m_windowId(std::move(windowId))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowPropertyWatch::~WindowPropertyWatch()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}
