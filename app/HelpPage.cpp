#include "app/HelpPage.h"

#include "app/GuardedCall.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

void OpenHelpPage(QWidget *parent, const QString &path)
{
    if (!QFileInfo(path).isFile())
        ShowErrorBox(parent, QStringLiteral("ヘルプ %1 が見つかりません").arg(path));
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShowErrorBox(
            parent,
            QStringLiteral("ヘルプ %1 を開けません。HTML を開くプログラムがありません").arg(path));
}
