#include "app/DesktopOpener.h"

#include <QDesktopServices>
#include <QUrl>

DesktopOpener::DesktopOpener(QObject *parent) : QObject(parent) {}

DesktopOpener::~DesktopOpener() = default;

void DesktopOpener::Open(const QString &path, std::function<void()> failed)
{
    // The shell says at once whether a program took the file.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        failed();
}
