// Appends runs to a history as fast as it can, for the test of two writers at once:
//     history_appender <state folder> <settings file> <tag> <count>
// Each run names `tag` as its front end and carries its number in its files' titles.
#include "settings/RunHistory.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5)
        return 2;
    const RunHistory history(args[1]);
    const QDateTime start(QDate(2000, 5, 17), QTime(7, 0), Qt::OffsetFromUTC, 0);
    for (int i = 0; i < args[4].toInt(); ++i) {
        THistoryRun run;
        run.Start = start.addSecs(i);
        run.End = run.Start;
        run.FrontEnd = args[3];
        run.Dates = {QDate(2000, 5, 17)};
        // A long record (texts are cut to 1000 characters, so several files), so that a
        // write that interleaved with another would show.
        for (int f = 0; f < 8; ++f)
            run.Files.append({QDate(2000, 5, 17),
                              QString::number(i) + u' ' + QString(900, u'x'),
                              QStringLiteral("D20000517.txt"),
                              THistoryOutcome::Fetched,
                              {},
                              4,
                              {}});
        if (const Result<void> added = history.Append(args[2], run); !added) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(added.error()));
            return 1;
        }
    }
    return 0;
}
