// The window's real entry sequence with one addition: the fetch starts as soon as the
// window shows, as if ファイルの取得 had been pressed. Tests run it as a process of its own.
#include "app/TFormMain.h"
#include "app/WindowMain.h"

#include <QAction>
#include <QTimer>

int main(int argc, char *argv[])
{
    return RunWindow(argc, argv, [](TFormMain &form) {
        QTimer::singleShot(0, &form, [&form] {
            form.findChild<QAction *>(QStringLiteral("ActionExecGet"))->trigger();
        });
    });
}
