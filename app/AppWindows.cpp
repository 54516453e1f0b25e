#include "app/AppWindows.h"

#include "about/TFormVer.h"
#include "app/TFormCfg.h"
#include "app/TFormMain.h"
#include "app/TFormProper.h"
#include "app/platform/DailyTask.h"
#include "util/AppPaths.h"

AppWindows::AppWindows(const TAppPaths &paths, std::function<QDate()> today)
    : Main(std::make_unique<TFormMain>(paths, std::move(today))),
      Ver(std::make_unique<TFormVer>(paths.ExePath, Main.get())),
      Cfg(std::make_unique<TFormCfg>(Main.get())), Proper(std::make_unique<TFormProper>(Main.get()))
{
    Main->SetFormVer(Ver.get());
    Cfg->UseDailyTask(std::make_unique<DailyTask>(paths.AppDir));
    Main->UseFormCfg(*Cfg);
    Main->UseFormProper(*Proper);
}

AppWindows::~AppWindows() = default;
