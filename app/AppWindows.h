#pragma once

#include <QDate>

#include <functional>
#include <memory>

class TFormCfg;
class TFormMain;
class TFormProper;
class TFormVer;
struct TAppPaths;

// The program's windows, built and wired in one place: the main window, then the about
// box, the access settings dialog and the item property dialog, in that order. The
// dialogs stay hidden until their commands show them, and are destroyed before the
// window, in reverse order.
class AppWindows
{
public:
    // `today` gives today's date: the provision date at start-up, and again for 今日.
    AppWindows(const TAppPaths &paths, std::function<QDate()> today);
    ~AppWindows();

    AppWindows(const AppWindows &) = delete;
    AppWindows &operator=(const AppWindows &) = delete;

    const std::unique_ptr<TFormMain> Main;
    const std::unique_ptr<TFormVer> Ver;
    const std::unique_ptr<TFormCfg> Cfg;
    const std::unique_ptr<TFormProper> Proper;
};
