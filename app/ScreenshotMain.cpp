// Renders the main window into a PNG for the documentation, without a display:
//   QT_QPA_PLATFORM=offscreen quarvin_screenshot <out.png> <yyyy-MM-dd>
// The window reads the settings file of `quarvin` beside this program, as the
// program itself would.
#include "app/ApplicationSetUp.h"
#include "app/TFormMain.h"
#include "util/AppPaths.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QTreeView>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetUpApplication(*qApp);
    const QStringList args = QCoreApplication::arguments();
    const QDate date = args.size() > 2 ? QDate::fromString(args.at(2), Qt::ISODate) : QDate();
    if (args.size() != 3 || !date.isValid()) {
        std::fprintf(stderr, "usage: quarvin_screenshot <out.png> <yyyy-MM-dd>\n");
        return 2;
    }

    const TAppPaths paths =
        TAppPaths::Resolve(QCoreApplication::applicationDirPath() + QStringLiteral("/quarvin"),
                           QProcessEnvironment::systemEnvironment());
    TFormMain form(paths, date);
    form.show();
    QCoreApplication::processEvents();

    // Show a selected row, as the window looks in use.
    if (auto *list = form.findChild<QTreeView *>(QStringLiteral("ListView1"))) {
        if (list->model()->rowCount() > 1)
            list->setCurrentIndex(list->model()->index(1, 0));
    }
    QCoreApplication::processEvents();

    if (!form.grab().save(args.at(1))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
