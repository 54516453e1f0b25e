#include "app/AppIdentity.h"

namespace AppIdentity {

QString Title()
{
    return QStringLiteral("Quorvin");
}

QString Caption()
{
    return Title() + QStringLiteral(" - 会員向けデータ一括ダウンロード");
}

} // namespace AppIdentity
