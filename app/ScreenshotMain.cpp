// Renders the main window, or its access settings dialog, into a PNG for the
// documentation, without a display:
//   QT_QPA_PLATFORM=offscreen quarvin_screenshot <out.png> <yyyy-MM-dd> [cfg]
// The window reads the settings file of `quarvin` beside this program, as the
// program itself would.
#include "app/AppWindows.h"
#include "app/ApplicationSetUp.h"
#include "app/TFormCfg.h"
#include "app/TFormMain.h"
#include "util/AppPaths.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

namespace {

bool Save(QWidget &widget, const QString &path)
{
    if (widget.grab().save(path))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetUpApplication(*qApp);
    const QStringList args = QCoreApplication::arguments();
    const QDate date = args.size() > 2 ? QDate::fromString(args.at(2), Qt::ISODate) : QDate();
    const bool cfg = args.size() == 4 && args.at(3) == QLatin1String("cfg");
    if ((args.size() != 3 && !cfg) || !date.isValid()) {
        std::fprintf(stderr, "usage: quarvin_screenshot <out.png> <yyyy-MM-dd> [cfg]\n");
        return 2;
    }

    const TAppPaths paths =
        TAppPaths::Resolve(QCoreApplication::applicationDirPath() + QStringLiteral("/quarvin"),
                           QProcessEnvironment::systemEnvironment());
    AppWindows windows(paths, [date] { return date; });
    TFormMain &form = *windows.Main;
    form.show();
    QCoreApplication::processEvents();

    if (cfg) {
        // The dialog as its command fills and shows it.
        bool saved = false;
        QTimer::singleShot(0, windows.Cfg.get(), [&] {
            QCoreApplication::processEvents();
            saved = Save(*windows.Cfg, args.at(1));
            windows.Cfg->reject();
        });
        form.findChild<QAction *>(QStringLiteral("ActionCfg"))->trigger();
        return saved ? 0 : 1;
    }

    // Show a selected row, as the window looks in use.
    if (auto *list = form.findChild<QTreeView *>(QStringLiteral("ListView1"))) {
        if (list->model()->rowCount() > 1)
            list->setCurrentIndex(list->model()->index(1, 0));
    }
    QCoreApplication::processEvents();
    return Save(form, args.at(1)) ? 0 : 1;
}
