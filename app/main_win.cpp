#include "app/AppIdentity.h"
#include "app/WindowMain.h"
#include "cli/CommandLine.h"

#include <QApplication>
#include <QMessageBox>

// quarvin.exe, the window of the Windows build. A program of the window subsystem has no
// console for a command's output and cannot be waited for by cmd, so a command given to
// it is sent to the console program beside it.
int main(int argc, char *argv[])
{
    if (CommandLine::IsCommand(argc, argv)) {
        QApplication app(argc, argv);
        QMessageBox box(QMessageBox::Information, AppIdentity::Title(),
                        QStringLiteral("コマンドは同じフォルダーの quarvinc.exe で実行してください。\n"
                                       "例: quarvinc fetch --date 2026-12-17"),
                        QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 2;
    }
    return RunWindow(argc, argv);
}
