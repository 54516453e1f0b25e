// Loads and saves a very large settings file through the real LoadSettings and
// SaveSettings, and prints the time of each and the process's peak memory.
//
// usage: quorvin_bench_settings <keys|headers|comments> [lines]
//   keys:     sections of 100 lines, each other line "k=1" (a 5-byte line with CR LF)
//   headers:  every line a section header "[ab]" with two-letter names
//   comments: every line a comment ";abc"
// Run one shape per process: the peak memory is the process's.

#include "settings/PasswordStore.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

QByteArray Line(const QByteArray &shape, qint64 i)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    if (shape == "keys")
        return i % 100 == 0 ? "[s" + QByteArray::number(i / 100) + "]\r\n" : "k=1\r\n";
    if (shape == "headers")
        return QByteArray("[") + letters[i % 62] + letters[(i / 62) % 62] + "]\n";
    return ";abc\n";
}

// Written in blocks, so that making the file adds nothing to the peak.
bool Generate(const QString &path, const QByteArray &shape, qint64 lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    for (qint64 i = 0; i < lines; ++i) {
        block += Line(shape, i);
        if (block.size() > (1 << 20) || i + 1 == lines) {
            if (file.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QByteArray shape = args.value(1, QStringLiteral("keys")).toLatin1();
    const qint64 lines = args.value(2, QStringLiteral("10000000")).toLongLong();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quarvin.INI"));
    if (!Generate(path, shape, lines)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 2;
    }
    const qint64 bytes = QFileInfo(path).size();

    const PasswordStore passwords(dir.filePath(QStringLiteral("q.key")));
    TSettings settings;
    TUrlList items;
    QElapsedTimer timer;
    timer.start();
    LoadSettings(path, "/tmp/", passwords, settings, items);
    const double loadSeconds = timer.nsecsElapsed() / 1e9;

    items.append(TUrlRec{{}, "a/%0D.txt", "data"});
    timer.restart();
    const Result<TSettingsSaved> saved = SaveSettings(path, settings, items, passwords);
    const double saveSeconds = timer.nsecsElapsed() / 1e9;
    if (!saved) {
        std::fprintf(stderr, "%s\n", qPrintable(saved.error()));
        return 1;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("shape=%s lines=%lld bytes=%lld load_s=%.3f save_s=%.3f peak_rss_mb=%.1f\n",
                shape.constData(), static_cast<long long>(lines), static_cast<long long>(bytes),
                loadSeconds, saveSeconds, usage.ru_maxrss / 1024.0);
    return 0;
}
