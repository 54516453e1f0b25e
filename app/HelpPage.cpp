#include "app/HelpPage.h"

#include "app/DesktopOpener.h"
#include "app/GuardedCall.h"

#include <QFileInfo>
#include <QPointer>

void OpenHelpPage(DesktopOpener &opener, QWidget *parent, const QString &path)
{
    if (!QFileInfo(path).isFile()) {
        ShowErrorBox(parent, QStringLiteral("ヘルプ %1 が見つかりません").arg(path));
        return;
    }
    // The answer may come after the window has gone.
    opener.Open(path, [parent = QPointer<QWidget>(parent), path] {
        if (parent)
            ShowErrorBox(parent,
                         QStringLiteral("ヘルプ %1 を開けません。HTML を開くプログラムが"
                                        "ありません。このファイルをブラウザで開いてください")
                             .arg(path));
    });
}
