#include "app/AppIdentity.h"

#include "app/PictureIcon.h"

namespace AppIdentity {

QString Title()
{
    return QStringLiteral("Quorvin 会員制データサービス");
}

// Ends with the title: Qt appends the application's display name to window captions
// that do not already end with it.
QString Caption()
{
    return QStringLiteral("データ一括取得 - ") + Title();
}

QString Version()
{
    return QStringLiteral(QUORVIN_VERSION);
}

QIcon Icon()
{
    return PictureIcon(QStringLiteral(":/icons/quorvin.svg"));
}

QString DesktopFileName()
{
    return QStringLiteral(QUORVIN_APP_ID);
}

} // namespace AppIdentity
