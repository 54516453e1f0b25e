#include "FakeOpener.h"
#include "FormFixture.h"
#include "MessageBoxAnswerer.h"

#include "app/AppIdentity.h"
#include "app/ApplicationSetUp.h"
#include "app/DesktopOpener.h"

#include <QTest>

#include <memory>

namespace {

const QDate Sunday(2000, 5, 14);

} // namespace

// Opening files with the desktop's program, and hearing when nothing can: offscreen, and again
// on an X server (tst_DesktopOpenerWindowManager), where Qt's own desktop services would hand
// the file to xdg-open and never hear how that ended.
class TestDesktopOpener : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void opensWithTheDesktopsProgram();
    void failureIsHeard_data();
    void failureIsHeard();
    void aViewerGoesOnAfterTheOpenerEnds();
    void helpThatNothingCanOpenSaysSoWithItsPath();

private:
    QTemporaryDir m_home;
};

void TestDesktopOpener::initTestCase()
{
    QVERIFY(m_home.isValid());
    IsolateUserFolders(m_home);
    SetUpApplication(*qApp);
    // No browser named by the environment stands in for the opener.
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
}

void TestDesktopOpener::opensWithTheDesktopsProgram()
{
    const QString path = m_home.filePath(QStringLiteral("データ 1.csv"));
    FakeOpener opener;
    DesktopOpener desktop;
    int failed = 0;
    desktop.Open(path, [&failed] { ++failed; });
    QTRY_VERIFY(desktop.children().isEmpty());
    QCOMPARE(opener.Opened(), QStringList{path});
    QCOMPARE(failed, 0);
}

void TestDesktopOpener::failureIsHeard_data()
{
    QTest::addColumn<int>("exitCode"); // -1: no xdg-open on the search path

    QTest::newRow("no program for that kind of file (xdg-open ends with 3)") << 3;
    QTest::newRow("the program failed (4)") << 4;
    QTest::newRow("no xdg-open, nor any browser") << -1;
}

void TestDesktopOpener::failureIsHeard()
{
    QFETCH(int, exitCode);
    const QByteArray searchPath = qgetenv("PATH");
    std::unique_ptr<FakeOpener> opener;
    if (exitCode >= 0)
        opener = std::make_unique<FakeOpener>(exitCode);
    else
        qputenv("PATH", QFile::encodeName(m_home.path()));
    DesktopOpener desktop;
    int failed = 0;
    desktop.Open(m_home.filePath(QStringLiteral("a.csv")), [&failed] { ++failed; });
    QTRY_COMPARE(failed, 1);
    QTRY_VERIFY(desktop.children().isEmpty());
    QCOMPARE(failed, 1);
    qputenv("PATH", searchPath);
}

// xdg-open may run the viewer in the foreground and wait for it; the window's end ends
// xdg-open, never the viewer.
void TestDesktopOpener::aViewerGoesOnAfterTheOpenerEnds()
{
    QTemporaryDir bin;
    const QString ended = bin.filePath(QStringLiteral("viewer-ended"));
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nsh -c 'sleep 1; echo done >\"$0\"' '" + QFile::encodeName(ended) +
                 "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray searchPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + searchPath);
    int failed = 0;
    {
        DesktopOpener desktop;
        desktop.Open(m_home.filePath(QStringLiteral("a.csv")), [&failed] { ++failed; });
        QTRY_VERIFY(!desktop.children().isEmpty());
        QTest::qWait(100); // xdg-open has started its viewer
    }
    qputenv("PATH", searchPath);
    QVERIFY(!QFile::exists(ended));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ended), 10000);
    QCOMPARE(failed, 0);
}

// F1 with a help page that the desktop has no program for: the box of a missing page, with
// the page's path, instead of a line on stderr.
void TestDesktopOpener::helpThatNothingCanOpenSaysSoWithItsPath()
{
    FormFixture fx;
    const QString page = fx.Root() + QStringLiteral("/bin/quarvin.html");
    QFile file(page);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    auto form = fx.Open(Sunday);
    QVERIFY(Activate(form.get()));
    FakeOpener opener(3);
    MessageBoxAnswerer boxes;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QTRY_COMPARE(boxes.Titles, QStringList{AppIdentity::Title()});
    QCOMPARE(opener.Opened(), QStringList{page});
    QVERIFY2(boxes.Texts[0].contains(page) &&
                 boxes.Texts[0].contains(QStringLiteral("を開けません")),
             qPrintable(boxes.Texts[0]));
}

QTEST_MAIN(TestDesktopOpener)
#include "tst_DesktopOpener.moc"
