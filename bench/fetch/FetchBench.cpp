// Fetches a list of files through the real fetch run (client, work file, move into the
// save folder) and prints wall time, CPU time and peak memory, for comparison with curl.
//
// usage: quorvin_bench_fetch [--ca-file <pem>] <home-url> <save-dir> <user> <password>
//                            <list-file>
//   <list-file> holds one relative path per line.
//   --ca-file: for an https home URL, trust the benchmark's own test CA instead of the
//   system's roots (the client's test seam; the program itself has no such option).

#include "fetch/FetchRun.h"
#include "fetch/HttpClient.h"
#include "settings/Settings.h"
#include "util/AppPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QTextStream>

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    QList<QSslCertificate> caCertificates;
    if (args.size() > 2 && args[1] == QLatin1String("--ca-file")) {
        caCertificates = QSslCertificate::fromPath(args[2]);
        if (caCertificates.isEmpty()) {
            std::fprintf(stderr, "no certificate in %s\n", qPrintable(args[2]));
            return 2;
        }
        args.remove(1, 2);
    }
    if (args.size() != 6) {
        std::fprintf(
            stderr,
            "usage: %s [--ca-file <pem>] <home-url> <save-dir> <user> <password> <list-file>\n",
            argv[0]);
        return 2;
    }
    TSettings settings;
    settings.HomeUrl = args[1].toLocal8Bit();
    settings.SaveDir = args[2].toLocal8Bit();
    settings.UserName = args[3].toLocal8Bit();
    settings.Password = args[4].toLocal8Bit();

    QFile list(args[5]);
    if (!list.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[5]));
        return 2;
    }
    QList<TListRow> rows;
    while (!list.atEnd()) {
        const QByteArray line = list.readLine().trimmed();
        if (!line.isEmpty())
            rows.append(TListRow{RowCaption::ToFetch(), true, line, line, {}});
    }

    TAppPaths paths =
        TAppPaths::Resolve(app.applicationFilePath(), QProcessEnvironment::systemEnvironment());
    HttpClient client;
    client.TestCaCertificates = caCertificates;
    FetchRun run(client, settings, paths);
    int failures = 0;
    int ok = 0;
    QObject::connect(&run, &FetchRun::RowFinished,
                     [&](int, const QByteArray &, bool stored) { ok += stored; });
    QObject::connect(&run, &FetchRun::RunEnded, [&](const QString &failure) {
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "failed: %s\n", qPrintable(failure));
            ++failures;
        }
        // Queued: a run with nothing to fetch ends before the event loop starts.
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });

    QElapsedTimer timer;
    timer.start();
    run.Start(rows);
    app.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                       usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    std::printf("files=%d ok=%d wall_s=%.3f cpu_s=%.3f peak_rss_kb=%ld\n", int(rows.size()), ok,
                seconds, cpu, usage.ru_maxrss);
    return ok == int(rows.size()) && failures == 0 ? 0 : 1;
}
