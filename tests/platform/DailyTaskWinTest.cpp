// The daily fetch's scheduled task on Windows (run under Wine): DailyTask, which 環境設定
// uses, registers the task from the definition the installer leaves beside the program,
// under the name that definition gives, and removes it. Wine's schtasks cannot answer a
// query: there the task is found as the file Wine keeps for it.
#include "app/platform/DailyTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

using namespace Qt::StringLiterals;

namespace {

// The build's task definition with the install folder and the user's SID put in, as the
// installer writes it: UTF-16 with a byte-order mark.
QByteArray Definition(const QString &folder, const QString &sid)
{
    QFile file(QStringLiteral(QUORVIN_DAILY_TASK_XML));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // fromUtf16 takes the byte-order mark away.
    QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    text.replace(u"{{INSTDIR}}"_s, QDir::toNativeSeparators(folder));
    text.replace(u"{{USERSID}}"_s, sid);
    return "\xff\xfe" + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Where Wine keeps a registered task of the root folder: a file of the task's name in the
// system's Tasks folder.
QString RegisteredFile(const QString &name)
{
    wchar_t folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    return QDir::fromNativeSeparators(QString::fromWCharArray(folder, int(length))) + u"/Tasks/"_s +
           name;
}

} // namespace

class DailyTaskWinTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void turnsTheTaskOnAndOff();
    void definitionThatCannotServe_data();
    void definitionThatCannotServe();

private:
    QTemporaryDir m_dir;
};

void DailyTaskWinTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Wine starts no task scheduler by itself; the first start can find the service
    // database busy.
    for (int attempt = 0; attempt < 10; ++attempt) {
        QProcess net;
        net.start(u"net"_s, {u"start"_s, u"schedule"_s});
        net.waitForFinished(60000);
        const QByteArray said = net.readAllStandardOutput() + net.readAllStandardError();
        if (net.exitCode() == 0 || said.contains("already running"))
            return;
        QTest::qWait(500);
    }
    QFAIL("the task scheduler service does not start");
}

void DailyTaskWinTest::turnsTheTaskOnAndOff()
{
    const QString sid = u"S-1-5-21-0-0-0-"_s + QString::number(QCoreApplication::applicationPid());
    const QString name = u"QuorvinDailyFetch-"_s + sid;
    const QString folder = m_dir.filePath(u"Programs/Quorvin"_s);
    QVERIFY(QDir().mkpath(folder));
    const QByteArray definition = Definition(folder, sid);
    const QString uri = u"<URI>\\"_s + name + u"</URI>"_s;
    QVERIFY(definition.contains(
        QByteArray(reinterpret_cast<const char *>(uri.utf16()), uri.size() * 2)));
    QVERIFY(Write(folder + u"/quorvin-daily-fetch.xml"_s, definition));
    const DailyTask task(folder);

    const Result<void> on = task.TurnOn();
    QVERIFY2(on, qPrintable(on.error()));
    QVERIFY(QFile::exists(RegisteredFile(name)));
    // The question is answered (Wine's answer is always "not there").
    const Result<bool> asked = task.IsOn();
    QVERIFY2(asked, qPrintable(asked.error()));

    const Result<void> off = task.TurnOff();
    QVERIFY2(off, qPrintable(off.error()));
    QVERIFY(!QFile::exists(RegisteredFile(name)));
    // What is no longer there cannot be removed: schtasks says so.
    QVERIFY(!task.TurnOff());
}

// A copy of the program that no installer set up, or a definition without the task's name:
// the box is disabled with a reason, and nothing is registered.
void DailyTaskWinTest::definitionThatCannotServe_data()
{
    QTest::addColumn<QByteArray>("definition");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no definition beside the program")
        << QByteArray() << u"quorvin-daily-fetch.xml がないため"_s;
    const QString noName = u"<?xml version=\"1.0\"?><Task><RegistrationInfo><Author>Quorvin"
                           u"</Author></RegistrationInfo></Task>"_s;
    QTest::newRow("a definition without the task's name")
        << QByteArray(reinterpret_cast<const char *>(noName.utf16()), noName.size() * 2)
        << u"タスクの名前がありません"_s;
    QTest::newRow("a file that is no XML") << QByteArray("\x01\x02 not XML") << u"が読めません"_s;
}

void DailyTaskWinTest::definitionThatCannotServe()
{
    QFETCH(QByteArray, definition);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (!definition.isNull())
        QVERIFY(Write(folder.filePath(u"quorvin-daily-fetch.xml"_s), definition));
    const DailyTask task(folder.path());
    const Result<bool> on = task.IsOn();
    QVERIFY(!on);
    QVERIFY2(on.error().contains(reason), qPrintable(on.error()));
    const Result<void> turnedOn = task.TurnOn();
    QVERIFY(!turnedOn);
    QCOMPARE(turnedOn.error(), on.error());
}

QTEST_GUILESS_MAIN(DailyTaskWinTest)
#include "DailyTaskWinTest.moc"
