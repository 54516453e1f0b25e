// tools/demo-provider, as tools/run-demo sets it up for the window: its settings file
// reads as the program reads it, and the fetch run brings every file due on a day of the
// two weeks it publishes from the members-only site.
#include "fetch/FetchRun.h"
#include "fetch/HttpClient.h"
#include "list/ListRows.h"
#include "settings/PasswordStore.h"
#include "settings/Settings.h"
#include "util/AppPaths.h"
#include "util/SjisCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int Patience = 60000;   // an upper bound for slow machines, never a measurement
const QDate LastDay(2000, 5, 16); // a Tuesday

QString Script()
{
    return QStringLiteral(QUORVIN_SOURCE_DIR) + u"/tools/demo-provider"_s;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestDemoProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void settingsReadAsTheProgramReadsThem();
    void fetchBringsTheDueFiles_data();
    void fetchBringsTheDueFiles();
    void siteAsksForTheMembersPassword();
    void commandLineFetchesFromIt();
    void portGivenByTheCaller_data();
    void portGivenByTheCaller();

private:
    struct Fetched
    {
        QList<TListRow> Rows;
        QStringList Failures;
    };
    // Rows for `date` as the window builds them, fetched by the fetch run: each row with its
    // result, and "取得済み" once its file was stored.
    Fetched Fetch(const TSettings &settings, QDate date);
    QString SaveDir() const { return m_dir.filePath(u"save"_s); }

    QTemporaryDir m_dir;
    QString m_settingsFile;
    TAppPaths m_paths;
    TSettings m_settings;
    TUrlList m_items;
};

void TestDemoProvider::initTestCase()
{
    if (!QFileInfo(u"/usr/sbin/nginx"_s).isExecutable())
        QSKIP("nginx is not installed (/usr/sbin/nginx)");
    QVERIFY(m_dir.isValid());
    for (const char *sub : {"home", "config", "tmp"})
        QVERIFY(QDir(m_dir.path()).mkpath(QString::fromLatin1(sub)));

    QProcess setup;
    setup.start(u"sh"_s, {Script(), m_dir.path(), LastDay.toString(Qt::ISODate)});
    QVERIFY(setup.waitForFinished(Patience));
    QVERIFY2(setup.exitStatus() == QProcess::NormalExit && setup.exitCode() == 0,
             setup.readAllStandardError().constData());
    m_settingsFile = QString::fromLocal8Bit(setup.readAllStandardOutput().trimmed());
    QCOMPARE(m_settingsFile, m_dir.filePath(u"app/quarvin-demo.INI"_s));

    // The program's copy beside that file runs portable with it; nothing of the real
    // user's folders is involved.
    QProcessEnvironment env;
    env.insert(u"HOME"_s, m_dir.filePath(u"home"_s));
    env.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"config"_s));
    env.insert(u"TMPDIR"_s, m_dir.filePath(u"tmp"_s));
    m_paths = TAppPaths::Resolve(m_dir.filePath(u"app/quarvin-demo"_s), env);
    QVERIFY(m_paths.Portable);
    QCOMPARE(m_paths.SettingsFile, m_settingsFile);

    const PasswordStore passwords(m_paths.KeyFile);
    LoadSettings(m_paths.SettingsFile, QFile::encodeName(m_paths.DefaultSaveDir), passwords,
                 m_settings, m_items);
}

void TestDemoProvider::cleanupTestCase()
{
    if (m_dir.isValid())
        QProcess::execute(u"sh"_s, {Script(), u"--stop"_s, m_dir.path()});
}

void TestDemoProvider::settingsReadAsTheProgramReadsThem()
{
    QVERIFY(m_settings.HomeUrl.startsWith("http://127.0.0.1:"));
    QVERIFY(m_settings.HomeUrl.endsWith("/member/"));
    QCOMPARE(m_settings.SaveDir, QFile::encodeName(SaveDir()) + '/');
    QCOMPARE(m_settings.UserName, QByteArray("00012345"));
    QCOMPARE(m_settings.Password, QByteArray("demo-pass"));

    // Items on different weekdays, with their Japanese names.
    QCOMPARE(m_items.size(), 5);
    QCOMPARE(SjisCodec::ToUnicode(m_items[0].Title), u"株価 日足"_s);
    QSet<QString> days;
    for (const auto &item : m_items) {
        QString stat;
        for (bool day : item.DayFlags)
            stat += day ? u'1' : u'0';
        days.insert(stat);
    }
    QCOMPARE(days.size(), 5);
}

TestDemoProvider::Fetched TestDemoProvider::Fetch(const TSettings &settings, QDate date)
{
    QDir(SaveDir()).removeRecursively();
    QDir().mkpath(SaveDir());

    const QList<TListRow> rows = ComputeRows(m_items, date, WeekdayOf(date), settings.SaveDir);
    HttpClient client;
    FetchRun run(client, settings, m_paths);
    Fetched result{rows, {}};
    connect(&run, &FetchRun::RowFinished, [&](int row, const QByteArray &text, bool stored) {
        result.Rows[row].Result = text;
        if (stored)
            result.Rows[row].Caption = RowCaption::Fetched();
    });
    connect(&run, &FetchRun::RunEnded, [&](const QString &failure) {
        if (!failure.isEmpty())
            result.Failures.append(failure);
    });
    QSignalSpy ended(&run, &FetchRun::RunEnded);
    run.Start(rows);
    if (ended.isEmpty() && !ended.wait(Patience))
        result.Failures.append(u"the run did not end"_s);
    return result;
}

void TestDemoProvider::fetchBringsTheDueFiles_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("the last day, a Tuesday")
        << LastDay << QStringList{u"K20000516.csv"_s, u"FX20000515.csv"_s};
    QTest::newRow("a Monday brings the Monday statistics")
        << QDate(2000, 5, 15)
        << QStringList{u"K20000515.csv"_s, u"FX20000514.csv"_s, u"M000515.csv"_s};
    QTest::newRow("a Friday brings the weekly list")
        << QDate(2000, 5, 12)
        << QStringList{u"K20000512.csv"_s, u"FX20000511.csv"_s, u"W20000512.csv"_s};
    QTest::newRow("a Saturday brings the Saturday data")
        << QDate(2000, 5, 13) << QStringList{u"FX20000512.csv"_s, u"S20000513.txt"_s};
    QTest::newRow("the first of the fourteen days, a Wednesday")
        << QDate(2000, 5, 3) << QStringList{u"K20000503.csv"_s, u"FX20000502.csv"_s};
}

void TestDemoProvider::fetchBringsTheDueFiles()
{
    QFETCH(QDate, date);
    QFETCH(QStringList, files);

    const Fetched fetched = Fetch(m_settings, date);
    QVERIFY2(fetched.Failures.isEmpty(), qPrintable(fetched.Failures.join(u'\n')));

    QStringList expected;
    for (int i = 0; i < fetched.Rows.size(); ++i) {
        const TListRow &row = fetched.Rows[i];
        if (row.Caption == RowCaption::NotDue())
            continue;
        QCOMPARE(row.Result, QByteArray("OK"));
        QCOMPARE(row.Caption, RowCaption::Fetched());
        const QString name = QString::fromLatin1(FileNameOf(row.Expansion));
        expected.append(name);
        QCOMPARE(ReadFile(SaveDir() + u'/' + name),
                 ReadFile(m_dir.filePath(u"www/member/"_s) + QString::fromLatin1(row.Expansion)));
    }
    QCOMPARE(expected, files);
    QCOMPARE(QDir(SaveDir()).entryList(QDir::Files | QDir::Hidden).size(), files.size());
}

void TestDemoProvider::siteAsksForTheMembersPassword()
{
    TSettings wrong = m_settings;
    wrong.Password = "not-the-password";
    const Fetched fetched = Fetch(wrong, LastDay);
    // The server's reason for the status 401 in the first due row; the run then ends, so
    // the other due row is never asked for.
    QList<QByteArray> results;
    for (const TListRow &row : fetched.Rows) {
        if (row.Caption != RowCaption::NotDue())
            results.append(row.Result);
    }
    QCOMPARE(results, (QList<QByteArray>{"Unauthorized", {}}));
    QVERIFY(QDir(SaveDir()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TestDemoProvider::commandLineFetchesFromIt()
{
    QDir(SaveDir()).removeRecursively();
    QVERIFY(QDir().mkpath(SaveDir()));
    QProcess fetch;
    QProcessEnvironment env;
    env.insert(u"HOME"_s, m_dir.filePath(u"home"_s));
    env.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"config"_s));
    env.insert(u"TMPDIR"_s, m_dir.filePath(u"tmp"_s));
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    fetch.setProcessEnvironment(env);
    const QByteArray before = ReadFile(m_settingsFile);
    fetch.start(QStringLiteral(QUARVIN_EXE),
                {u"fetch"_s, u"--date"_s, u"2000-05-15"_s, u"--settings"_s, m_settingsFile});
    QVERIFY(fetch.waitForFinished(Patience));
    QVERIFY2(fetch.exitStatus() == QProcess::NormalExit && fetch.exitCode() == 0,
             fetch.readAllStandardError().constData());
    const QByteArray out = fetch.readAllStandardOutput();
    // One line per file, and the line that sums the run up.
    QCOMPARE(out.count('\n'), 4);
    QVERIFY2(out.endsWith("3 fetched, 0 already there, 0 skipped, 0 failed\n"), out.constData());
    QStringList files = QDir(SaveDir()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    QCOMPARE(files, (QStringList{u"FX20000514.csv"_s, u"K20000515.csv"_s, u"M000515.csv"_s}));
    QCOMPARE(ReadFile(m_settingsFile), before); // read, never written
}

void TestDemoProvider::portGivenByTheCaller_data()
{
    QTest::addColumn<QString>("port"); // "free": a port found free just before
    QTest::addColumn<int>("exitCode");
    QTest::newRow("a free port is taken as given") << u"free"_s << 0;
    QTest::newRow("port 0 is refused") << u"0"_s << 2;
    QTest::newRow("a port above 65535 is refused") << u"65536"_s << 2;
    QTest::newRow("a port that is not a number is refused") << u"80a"_s << 2;
}

void TestDemoProvider::portGivenByTheCaller()
{
    QFETCH(QString, port);
    QFETCH(int, exitCode);
    if (port == u"free"_s) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = QString::number(probe.serverPort());
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess setup;
    setup.start(u"sh"_s, {Script(), u"--port"_s, port, dir.path(), LastDay.toString(Qt::ISODate)});
    QVERIFY(setup.waitForFinished(Patience));
    const QByteArray err = setup.readAllStandardError();
    QProcess::execute(u"sh"_s, {Script(), u"--stop"_s, dir.path()});
    QCOMPARE(setup.exitCode(), exitCode);
    if (exitCode != 0) {
        QVERIFY2(err.contains("bad port"), err.constData());
        return;
    }
    const QByteArray ini = ReadFile(dir.filePath(u"app/quarvin-demo.INI"_s));
    QVERIFY2(ini.contains("URL=http://127.0.0.1:" + port.toLatin1() + "/member/\r\n"),
             ini.constData());
}

QTEST_GUILESS_MAIN(TestDemoProvider)
#include "tst_DemoProvider.moc"
