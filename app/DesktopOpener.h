#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Opens a local file or folder with the program the desktop has for it, without waiting for
// that program, and tells when nothing could open it. Linux (DesktopOpener_posix.cpp): through
// xdg-open, whose own failure (no program for that kind of file) is heard when it ends, so the
// answer may come later from the event loop; without xdg-open, through Qt's desktop services.
// Windows (DesktopOpener_win.cpp): through the shell, which answers at once.
class DesktopOpener : public QObject
{
    Q_OBJECT
public:
    explicit DesktopOpener(QObject *parent = nullptr);
    // Openers still at work are ended; the programs they started go on.
    ~DesktopOpener() override;

    // Opens `path`; `failed` runs, at once or later, when nothing could open it.
    void Open(const QString &path, std::function<void()> failed);
};
