#include "cli/DesktopNotifier.h"

namespace {

const QString AppName = QStringLiteral("Quorvin");

} // namespace

QString DesktopNotifier::FailureSummary(int failed)
{
    return failed == 1 ? QStringLiteral("%1: 1 file failed").arg(AppName)
                       : QStringLiteral("%1: %2 files failed").arg(AppName).arg(failed);
}

QString DesktopNotifier::GivenUpSummary(int givenUp)
{
    return givenUp == 1
               ? QStringLiteral("%1: 1 file taken as not published").arg(AppName)
               : QStringLiteral("%1: %2 files taken as not published").arg(AppName).arg(givenUp);
}
