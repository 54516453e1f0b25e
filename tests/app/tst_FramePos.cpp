#include "FormFixture.h"
#include "FramePosFixture.h"
#include "MessageBoxAnswerer.h"

#include "app/AppIdentity.h"
#include "app/ApplicationSetUp.h"
#include "app/TFramePos.h"
#include "app/platform/FramePosValues.h"

#include <QMainWindow>
#include <QProcess>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QTest>
#include <QToolBar>

#include <unistd.h>

using namespace FramePosFixture;

namespace {

// The settings file without the lines of section "Pos".
QByteArray WithoutPos(const QByteArray &ini)
{
    QByteArray rest;
    bool inPos = false;
    for (const QByteArray &line : ini.split('\n')) {
        if (line.startsWith('['))
            inPos = line.trimmed() == "[Pos]";
        if (!inPos)
            rest += line + '\n';
    }
    return rest;
}

QToolBar *Bar(QObject *form, const char *name)
{
    return Child<QToolBar>(form, name);
}

bool Show(QWidget *form)
{
    form->show();
    return QTest::qWaitForWindowExposed(form) || form->isMinimized();
}

// Drags `bar` by its handle, as the user does, until the pointer is at `target` on the
// screen.
void DragBar(QToolBar *bar, QPoint target)
{
    QStyleOptionToolBar option;
    option.initFrom(bar);
    option.features = QStyleOptionToolBar::Movable;
    option.state |= QStyle::State_Horizontal;
    const QPoint handle =
        bar->style()->subElementRect(QStyle::SE_ToolBarHandle, &option, bar).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, handle);
    const QPoint start = bar->mapToGlobal(handle);
    constexpr int Steps = 20;
    for (int i = 1; i <= Steps; ++i) {
        const QPoint global = start + (target - start) * i / Steps;
        QMouseEvent move(QEvent::MouseMove, bar->mapFromGlobal(global), global, Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(bar, &move);
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(target));
    QCoreApplication::processEvents();
}

} // namespace

class TestFramePos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void firstStartWritesAllThreeKeys();
    void restoresTheWindow_data();
    void restoresTheWindow();
    void closeWritesBackWhatWasRestored_data();
    void closeWritesBackWhatWasRestored();
    void malformedWindowStateNeverEmptiesTheSettings();
    void restoresTheBands_data();
    void restoresTheBands();
    void toolBarDraggedOutFloatsAgainAtTheNextStart();
    void bandsKeepTheirRowsAndOrder_data();
    void bandsKeepTheirRowsAndOrder();
    void readOnlySettingsFileKeepsTheWindowOpen();

private:
    QTemporaryDir m_home;
};

void TestFramePos::initTestCase()
{
    QVERIFY(m_home.isValid());
    IsolateUserFolders(m_home);
    SetUpApplication(*qApp);
}

void TestFramePos::firstStartWritesAllThreeKeys()
{
    FormFixture fx;
    WriteIni(fx, Items);
    auto form = fx.Open(Sunday);
    const QSize designSize = form->size();
    QVERIFY(Show(form.get()));
    QCOMPARE(form->size(), designSize);
    QVERIFY(!Bar(form.get(), "ToolBar1")->isFloating());
    const QRect frame = form->frameGeometry();
    QVERIFY(form->close());

    const std::optional<TStoredFormPos> stored = ParseFormPos(Stored(fx, "FormMain"));
    QVERIFY(stored);
    QCOMPARE(Frame(*stored->Fields[0], *stored->Fields[1], *stored->Fields[2], *stored->Fields[3]),
             frame);
    QCOMPARE(stored->Fields[4], std::optional<int>(-1));
    QCOMPARE(stored->Fields[7], std::optional<int>(-1));
    QCOMPARE(stored->WindowState, QByteArray("0"));
    for (const char *band : {"FormMain.ToolBar1", "FormMain.Panel1"}) {
        const QByteArray value = Stored(fx, band);
        QVERIFY2(value.startsWith("1,1,") && value.endsWith(",ControlBar1"), value.constData());
        QCOMPARE(SplitCommaText(value).size(), 9);
    }
    // Everything else is as the settings save writes it.
    QVERIFY(fx.ReadSettings().contains("TITLE=Weekly"));

    // The next start opens where this one closed.
    auto again = fx.Open(Sunday);
    QVERIFY(Show(again.get()));
    QCOMPARE(again->frameGeometry(), frame);
}

void TestFramePos::restoresTheWindow_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QRect>("normalFrame"); // empty: the design placement
    QTest::addColumn<int>("state");

    const QRect frame = Frame(10, 20, 610, 420);
    QTest::newRow("maximised, with its normal rectangle for later")
        << QByteArray("10,20,610,420,-1,-1,-1,-1,2") << frame << int(Qt::WindowMaximized);
    QTest::newRow("normal") << QByteArray("10,20,610,420,-1,-1,-1,-1,0") << frame
                            << int(Qt::WindowNoState);
    QTest::newRow("minimised, as older versions stored a window closed so, starts normal")
        << QByteArray("10,20,610,420,-1,-1,-1,-1,1") << frame << int(Qt::WindowNoState);
    QTest::newRow("ten fields: the tenth is ignored")
        << QByteArray("10,20,610,420,-1,-1,-1,-1,0,7") << frame << int(Qt::WindowNoState);
    QTest::newRow("eight fields are ignored entirely")
        << QByteArray("10,20,610,420,-1,-1,-1,-1") << QRect() << int(Qt::WindowNoState);
    QTest::newRow("x in field 1 keeps the current left edge")
        << QByteArray("x,20,610,420,-1,-1,-1,-1,0") << Frame(0, 20, 610, 420)
        << int(Qt::WindowNoState);
    QTest::newRow("a state other than 0, 1 and 2 is normal")
        << QByteArray("10,20,610,420,-1,-1,-1,-1,7") << frame << int(Qt::WindowNoState);
}

void TestFramePos::restoresTheWindow()
{
    QFETCH(QByteArray, value);
    QFETCH(QRect, normalFrame);
    QFETCH(int, state);

    FormFixture fx;
    WriteIni(fx, Items + Pos(value));
    MessageBoxAnswerer boxes;
    auto form = fx.Open(Sunday);
    const QSize designSize = form->size();
    QVERIFY(Show(form.get()));
    QVERIFY(boxes.Texts.isEmpty());
    QCOMPARE(int(form->windowState() & ~Qt::WindowActive), state);
    QCOMPARE(Rows(form.get())->Count(), 2);

    // Back in the normal state, the window has the stored frame rectangle.
    form->showNormal();
    if (normalFrame.isEmpty())
        QCOMPARE(form->size(), designSize);
    else
        QTRY_COMPARE(form->frameGeometry(), normalFrame);
}

void TestFramePos::closeWritesBackWhatWasRestored_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("normal, with minimised and maximised positions kept")
        << QByteArray("10,20,610,420,5,6,7,8,0") << QByteArray("10,20,610,420,5,6,7,8,0");
    QTest::newRow("maximised") << QByteArray("10,20,610,420,-1,-1,-1,-1,2")
                               << QByteArray("10,20,610,420,-1,-1,-1,-1,2");
    QTest::newRow("minimised by an older version: normal")
        << QByteArray("10,20,610,420,-1,-1,-1,-1,1") << QByteArray("10,20,610,420,-1,-1,-1,-1,0");
    QTest::newRow("positions that are no number are written as unknown")
        << QByteArray("10,20,610,420,a,6,b,8,0") << QByteArray("10,20,610,420,-1,6,-1,8,0");
}

void TestFramePos::closeWritesBackWhatWasRestored()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, written);

    FormFixture fx;
    WriteIni(fx, Items + Pos(value));
    for (int run = 0; run < 2; ++run) {
        auto form = fx.Open(Sunday);
        QVERIFY(Show(form.get()));
        QVERIFY(form->close());
        // Run after run, nothing creeps.
        QCOMPARE(Stored(fx, "FormMain"), written);
    }
}

void TestFramePos::malformedWindowStateNeverEmptiesTheSettings()
{
    FormFixture fx;
    const QByteArray before =
        Items + Pos("10,20,610,420,-1,-1,-1,-1,x", "1,0,300,200,250,40,250,40,nil");
    WriteIni(fx, before);
    MessageBoxAnswerer boxes;
    auto form = fx.Open(Sunday);
    QCOMPARE(boxes.Titles, QStringList{AppIdentity::Title()});
    QCOMPARE(boxes.Texts, QStringList{QStringLiteral("'x' は有効な整数値ではありません")});
    // The rectangle came before the failing field; the rest of the start-up did not run.
    QVERIFY(Show(form.get()));
    QTRY_COMPARE(form->frameGeometry(), Frame(10, 20, 610, 420));
    QVERIFY(!Bar(form.get(), "ToolBar1")->isFloating());
    QCOMPARE(Rows(form.get())->Count(), 0);

    QVERIFY(form->close());
    QVERIFY(boxes.Texts.size() == 1);
    // The items and every other setting stay as they were; the placement is whole again.
    QCOMPARE(WithoutPos(fx.ReadSettings()), WithoutPos(before));
    QCOMPARE(Stored(fx, "FormMain"), QByteArray("10,20,610,420,-1,-1,-1,-1,0"));
    auto again = fx.Open(Sunday);
    QCOMPARE(Rows(again.get())->Count(), 2);
}

void TestFramePos::restoresTheBands_data()
{
    QTest::addColumn<QByteArray>("toolBar");
    QTest::addColumn<QByteArray>("panel");
    QTest::addColumn<bool>("toolBarFloats");
    QTest::addColumn<bool>("toolBarShown");
    QTest::addColumn<QRect>("toolBarRect"); // floating: on the screen
    QTest::addColumn<QByteArray>("toolBarWritten");

    QTest::newRow("a floating tool bar comes back at its place and size")
        << QByteArray("1,0,300,200,250,40,250,40,nil") << QByteArray() << true << true
        << QRect(200, 300, 250, 40) << QByteArray("1,0,300,200,250,40,250,40,nil");
    QTest::newRow("a floating tool bar that was closed stays hidden")
        << QByteArray("0,0,300,200,250,40,250,40,nil") << QByteArray() << true << false
        << QRect(200, 300, 250, 40) << QByteArray("0,0,300,200,250,40,250,40,nil");
    QTest::newRow("a band docked, then hidden")
        << QByteArray("0,1,2,11,151,21,151,21,ControlBar1") << QByteArray() << false << false
        << QRect() << QByteArray("0,1,*,151,21,151,21,ControlBar1");
    QTest::newRow("a docked flag that is no number docks")
        << QByteArray("1,x,300,200,250,40,250,40,nil") << QByteArray() << false << true << QRect()
        << QByteArray("1,1,*,ControlBar1");
    QTest::newRow("the date band cannot float")
        << QByteArray() << QByteArray("1,0,300,200,250,40,250,40,nil") << false << true << QRect()
        << QByteArray("1,1,*,ControlBar1");
}

void TestFramePos::restoresTheBands()
{
    QFETCH(QByteArray, toolBar);
    QFETCH(QByteArray, panel);
    QFETCH(bool, toolBarFloats);
    QFETCH(bool, toolBarShown);
    QFETCH(QRect, toolBarRect);
    QFETCH(QByteArray, toolBarWritten);

    FormFixture fx;
    WriteIni(fx, Items + Pos({}, toolBar, panel));
    auto form = fx.Open(Sunday);
    QToolBar *bar = Bar(form.get(), "ToolBar1");
    QToolBar *date = Bar(form.get(), "Panel1");
    // A floating bar waits for its window.
    if (toolBarFloats)
        QVERIFY(bar->isHidden());
    QVERIFY(Show(form.get()));
    QCOMPARE(bar->isFloating(), toolBarFloats);
    QCOMPARE(bar->isVisible(), toolBarShown);
    QVERIFY(date->isVisible());
    QVERIFY(!date->isFloating());
    QCOMPARE(form->toolBarArea(date), Qt::TopToolBarArea);
    if (toolBarFloats)
        QCOMPARE(bar->geometry(), toolBarRect);
    else
        QCOMPARE(form->toolBarArea(bar), Qt::TopToolBarArea);
    // The menu's check mark follows only once the menu opens.
    QVERIFY(Action(form.get(), "MToolBar")->isChecked());

    QVERIFY(form->close());
    const QByteArray written = Stored(fx, "FormMain.ToolBar1");
    const qsizetype star = toolBarWritten.indexOf('*');
    if (star < 0) {
        QCOMPARE(written, toolBarWritten);
    } else {
        QVERIFY2(written.startsWith(toolBarWritten.left(star)) &&
                     written.endsWith(toolBarWritten.mid(star + 1)),
                 written.constData());
    }
}

void TestFramePos::toolBarDraggedOutFloatsAgainAtTheNextStart()
{
    FormFixture fx;
    WriteIni(fx, Items);
    auto form = fx.Open(Sunday);
    form->setGeometry(20, 30, 600, 400);
    QVERIFY(Show(form.get()));
    QToolBar *bar = Bar(form.get(), "ToolBar1");
    DragBar(bar, form->mapToGlobal(QPoint(300, 600)));
    QTRY_VERIFY(bar->isFloating());
    QVERIFY(bar->isVisible());
    const QRect floating = bar->geometry();
    QVERIFY(form->close());
    QCOMPARE(Stored(fx, "FormMain.ToolBar1"),
             FormatBandPos({true, false, floating.y(), floating.x(), floating.width(),
                            floating.height(), floating.width(), floating.height(), "nil"}));

    form = fx.Open(Sunday);
    QVERIFY(Show(form.get()));
    bar = Bar(form.get(), "ToolBar1");
    QVERIFY(bar->isFloating());
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->geometry(), floating);

    // Dragged back onto the window, it docks again and keeps its floating size.
    DragBar(bar, form->mapToGlobal(QPoint(300, 40)));
    QTRY_VERIFY(!bar->isFloating());
    QCOMPARE(form->toolBarArea(bar), Qt::TopToolBarArea);
    QVERIFY(form->close());
    const std::optional<TStoredBandPos> docked = ParseBandPos(Stored(fx, "FormMain.ToolBar1"));
    QVERIFY(docked);
    QVERIFY(docked->Docked());
    QCOMPARE(docked->Container, QByteArray("ControlBar1"));
    QCOMPARE(docked->Fields[4], std::optional<int>(floating.width()));
    QCOMPARE(docked->Fields[5], std::optional<int>(floating.height()));
    QCOMPARE(docked->Fields[7], std::optional<int>(bar->height()));
}

void TestFramePos::bandsKeepTheirRowsAndOrder_data()
{
    QTest::addColumn<QByteArray>("toolBar");
    QTest::addColumn<QByteArray>("panel");
    QTest::addColumn<int>("toolBarRow"); // relative to the date band: -1 above, 0 same, 1 below
    QTest::addColumn<bool>("toolBarFirst");

    QTest::newRow("as designed: the date band, then the tool bar")
        << QByteArray("1,1,0,300,100,30,100,30,ControlBar1")
        << QByteArray("1,1,0,0,200,30,200,30,ControlBar1") << 0 << false;
    QTest::newRow("the tool bar first in the row")
        << QByteArray("1,1,0,0,100,30,100,30,ControlBar1")
        << QByteArray("1,1,0,300,200,30,200,30,ControlBar1") << 0 << true;
    QTest::newRow("the tool bar in a row below")
        << QByteArray("1,1,200,0,100,30,100,30,ControlBar1")
        << QByteArray("1,1,0,0,200,30,200,30,ControlBar1") << 1 << true;
    QTest::newRow("the date band in a row below")
        << QByteArray("1,1,0,0,100,30,100,30,ControlBar1")
        << QByteArray("1,1,200,0,200,30,200,30,ControlBar1") << -1 << true;
}

void TestFramePos::bandsKeepTheirRowsAndOrder()
{
    QFETCH(QByteArray, toolBar);
    QFETCH(QByteArray, panel);
    QFETCH(int, toolBarRow);
    QFETCH(bool, toolBarFirst);

    FormFixture fx;
    WriteIni(fx, Items + Pos({}, toolBar, panel));
    // Twice: as stored by hand, then as this program stored it at close.
    for (int run = 0; run < 2; ++run) {
        auto form = fx.Open(Sunday);
        QVERIFY(Show(form.get()));
        const QToolBar *bar = Bar(form.get(), "ToolBar1");
        const QToolBar *date = Bar(form.get(), "Panel1");
        const int row = bar->y() == date->y() ? 0 : (bar->y() > date->y() ? 1 : -1);
        QCOMPARE(row, toolBarRow);
        QCOMPARE(bar->x() < date->x() || (row != 0 && bar->x() == date->x()), toolBarFirst);
        QVERIFY(!bar->isFloating());
        QVERIFY(form->close());
    }
}

void TestFramePos::readOnlySettingsFileKeepsTheWindowOpen()
{
    FormFixture fx;
    const QByteArray before = Items + Pos("10,20,610,420,-1,-1,-1,-1,0");
    WriteIni(fx, before);
    auto form = fx.Open(Sunday);
    QVERIFY(Show(form.get()));

    const QString path = fx.Paths.SettingsFile;
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Root writes files whatever their mode says; the immutable flag stops it too.
    bool immutable = false;
    if (::access(QFile::encodeName(path).constData(), W_OK) == 0)
        immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    const auto release = qScopeGuard([&] {
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
    });
    if (::access(QFile::encodeName(path).constData(), W_OK) == 0)
        QSKIP("this user can write a read-only file");

    form->move(form->pos() + QPoint(5, 5));
    for (int attempt = 0; attempt < 2; ++attempt) {
        MessageBoxAnswerer boxes;
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        // One box: the placements' write failed, and the settings were not tried.
        QCOMPARE(boxes.Titles, QStringList{AppIdentity::Title()});
        // With the system's reason: the mode or the immutable flag.
        QCOMPARE(boxes.Texts.size(), 1);
        QVERIFY2(boxes.Texts[0].startsWith(QStringLiteral("%1 に書き込めません: ").arg(path)) &&
                     (boxes.Texts[0].contains(QLatin1String("Permission denied")) ||
                      boxes.Texts[0].contains(QLatin1String("Operation not permitted"))),
                 qPrintable(boxes.Texts[0]));
        QCOMPARE(fx.ReadSettings(), before);
    }

    // Once the file can be written, the same close goes through and nothing is lost.
    if (immutable)
        QCOMPARE(QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path}), 0);
    immutable = false;
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    MessageBoxAnswerer boxes;
    QVERIFY(form->close());
    QVERIFY(boxes.Texts.isEmpty());
    QCOMPARE(Stored(fx, "FormMain"), QByteArray("15,25,615,425,-1,-1,-1,-1,0"));
    QVERIFY(fx.ReadSettings().contains("TITLE=Weekly"));
}

QTEST_MAIN(TestFramePos)
#include "tst_FramePos.moc"
