#include "cli/DesktopNotifier.h"

#include "list/CatchUp.h"

namespace {

const QString AppName = QStringLiteral("Quorvin");

} // namespace

QString DesktopNotifier::FailureSummary(int failed)
{
    return failed == 1 ? tr("%1: 1 file failed").arg(AppName)
                       : tr("%1: %2 files failed").arg(AppName).arg(failed);
}

QString DesktopNotifier::FailedFile(QDate date, const QString &title, const QString &expansion,
                                    const QString &result)
{
    //: How the provision date is written in a notification, as a QDate format.
    const QString dateFormat = tr("yyyy-MM-dd");
    return tr("%1 (%2): %3")
        .arg(title.isEmpty() ? expansion : title, date.toString(dateFormat), result);
}

QString DesktopNotifier::GivenUpSummary(int givenUp)
{
    return givenUp == 1 ? tr("%1: 1 file taken as not published").arg(AppName)
                        : tr("%1: %2 files taken as not published").arg(AppName).arg(givenUp);
}

QString DesktopNotifier::GivenUpFiles(const QString &first, int givenUp)
{
    const QString body = tr("%1 (404 on %2 days)").arg(first, QString::number(CatchUp::GiveUpDays));
    return givenUp > 1 ? tr("%1 and %2 more").arg(body, QString::number(givenUp - 1)) : body;
}
