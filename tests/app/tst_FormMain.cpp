#include "FakeOpener.h"
#include "FormFixture.h"
#include "MessageBoxAnswerer.h"
#include "ModalAnswerer.h"
#include "WindowsFixture.h"
#include "settings/InPlaceOfFile.h"

#include "app/AppIdentity.h"
#include "app/ApplicationSetUp.h"
#include "app/DesktopOpener.h"
#include "app/TFormMain.h"
#include "app/TImageList.h"
#include "list/ListRows.h"
#include "list/RowsModel.h"
#include "settings/FileMessage.h"

#include <QAction>
#include <QDateEdit>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QTreeView>

namespace {

const QDate Sunday(2000, 5, 14);
const QDate Saturday(2000, 5, 20);

// Entries of a menu or tool bar by object name, "-" for a separator.
QStringList Entries(const QWidget *widget)
{
    QStringList names;
    const QList<QAction *> actions = widget->actions();
    for (const QAction *a : actions) {
        if (a->isSeparator())
            names << QStringLiteral("-");
        else if (a->menu())
            names << a->menu()->objectName();
        else
            names << a->objectName();
    }
    return names;
}

QList<TStoredItem> ThreeItems()
{
    return {{"Daily", "d/A%0D.txt", "1111111"},
            {"Weekly", "w/B%0D.txt", "1000000"},
            {"Other", "o/C%0D.txt", "0000001"}};
}

QStringList Names(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list << QString::fromUtf8(name);
    return list;
}

} // namespace

class TestFormMain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void firstStartWithoutSettingsFile();
    void rowsForTheProvisionDate_data();
    void rowsForTheProvisionDate();
    void dateChangeRebuildsTheRows();
    void enableRule_data();
    void enableRule();
    void commandsFollowTheLayout_data();
    void commandsFollowTheLayout();
    void dateCommandIsShownNowhere();
    void everyPictureIsDrawn();
    void toolBarToggle();
    void hintsGoToTheFirstPanel();
    void longHintKeepsTheWindowSize_data();
    void longHintKeepsTheWindowSize();
    void doubleClickRunsTheProperties();
    void everyDialogIsBuiltAndWired();
    void helpOpensThePageNamedAfterTheExecutable();
    void helpThatCannotBeOpenedSaysSo_data();
    void helpThatCannotBeOpenedSaysSo();
    void closeIsRefusedWhileGetFilesIsDisabled();
    void untouchedColumnWidthsAreWrittenBackAsRead();
    void closeWritesTheSettings_data();
    void closeWritesTheSettings();
    void failedSaveKeepsTheWindowOpen();
    void failedCloseOffersToCloseWithoutSaving_data();
    void failedCloseOffersToCloseWithoutSaving();
    void unreadableSettingsFileIsToldOnceAndLeftAlone_data();
    void unreadableSettingsFileIsToldOnceAndLeftAlone();
    void unchangedSaveFolderIsWrittenBackAsRead();
    void stopDismissesWhatIsOpenAndEndsTheWindow_data();
    void stopDismissesWhatIsOpenAndEndsTheWindow();
    void openingWhatWasFetched();
    void openingThatFailsSaysSo_data();
    void openingThatFailsSaysSo();

private:
    QTemporaryDir m_home;
};

void TestFormMain::initTestCase()
{
    // Nothing may reach the real user's files, whatever reads the environment.
    QVERIFY(m_home.isValid());
    IsolateUserFolders(m_home);
    SetUpApplication(*qApp);
}

void TestFormMain::firstStartWithoutSettingsFile()
{
    FormFixture fx;
    auto form = fx.Open(Sunday);
    QVERIFY(Activate(form.get()));

    QCOMPARE(form->objectName(), QStringLiteral("FormMain"));
    QCOMPARE(form->windowTitle(), AppIdentity::Caption());
    QVERIFY(AppIdentity::Caption().size() > AppIdentity::Title().size());
    QCOMPARE(Child<QDateEdit>(form.get(), "DateTimePicker1")->date(), Sunday);
    QCOMPARE(Rows(form.get())->Count(), 0);
    const QHeaderView *header = Child<QTreeView>(form.get(), "ListView1")->header();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(header->sectionSize(i), 80);

    // With the list empty, add is offered wherever the focus is.
    Child<QTreeView>(form.get(), "ListView1")->setFocus();
    QCOMPARE(ItemCommands(form.get()), QStringLiteral("10000"));
    Child<QDateEdit>(form.get(), "DateTimePicker1")->setFocus();
    QCOMPARE(ItemCommands(form.get()), QStringLiteral("10000"));
    QVERIFY(Action(form.get(), "ActionExecGet")->isEnabled());
    QVERIFY(!Action(form.get(), "ActionCancel")->isEnabled());
    QVERIFY(!QFile::exists(fx.Paths.SettingsFile)); // reading creates nothing

    // Only a close writes the file; tearing the window down does not.
    form.reset();
    QVERIFY(!QFile::exists(fx.Paths.SettingsFile));
}

void TestFormMain::rowsForTheProvisionDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QByteArray>("stat");
    QTest::addColumn<QString>("inSaveDir"); // "", "file" or "folder" named like the file
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<bool>("checked");

    const QByteArray toFetch = RowCaption::ToFetch();
    const QByteArray fetched = RowCaption::Fetched();
    const QByteArray notDue = RowCaption::NotDue();
    QTest::newRow("a Sunday item is due on a Sunday and its missing file is ticked")
        << Sunday << QByteArray("1000000") << QString() << toFetch << true;
    QTest::newRow("a Sunday item is not due on a Saturday")
        << Saturday << QByteArray("1000000") << QString() << notDue << false;
    QTest::newRow("a Saturday item is due on a Saturday")
        << Saturday << QByteArray("0000001") << QString() << toFetch << true;
    QTest::newRow("a Saturday item is not due on a Sunday")
        << Sunday << QByteArray("0000001") << QString() << notDue << false;
    QTest::newRow("a due item whose file is already saved is fetched and not ticked")
        << Sunday << QByteArray("1000000") << QStringLiteral("file") << fetched << false;
    QTest::newRow("a folder bearing the file's name does not count as the file")
        << Sunday << QByteArray("1000000") << QStringLiteral("folder") << toFetch << true;
    QTest::newRow("an item that is not due stays so even when its file exists")
        << Saturday << QByteArray("1000000") << QStringLiteral("file") << notDue << false;
}

void TestFormMain::rowsForTheProvisionDate()
{
    QFETCH(QDate, date);
    QFETCH(QByteArray, stat);
    QFETCH(QString, inSaveDir);
    QFETCH(QByteArray, caption);
    QFETCH(bool, checked);

    FormFixture fx;
    fx.WriteSettings({{"Item", "data/A%0D.txt", stat}});
    const QString saved =
        fx.SaveDir() + QStringLiteral("A") + date.toString(u"yyyyMMdd") + QStringLiteral(".txt");
    if (inSaveDir == QLatin1String("file")) {
        QFile f(saved);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (inSaveDir == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(saved));
    }

    auto form = fx.Open(date);
    RowsModel *rows = Rows(form.get());
    QCOMPARE(rows->Count(), 1);
    QCOMPARE(rows->Row(0).Caption, caption);
    QCOMPARE(rows->Row(0).Checked, checked);
    QCOMPARE(rows->Row(0).Title, QByteArray("Item"));
    QCOMPARE(rows->Row(0).Expansion, "data/A" + date.toString(u"yyyyMMdd").toLatin1() + ".txt");
}

void TestFormMain::dateChangeRebuildsTheRows()
{
    FormFixture fx;
    fx.WriteSettings({{"Item", "data/A%0D.txt", "1000000"}});
    auto form = fx.Open(Sunday);
    RowsModel *rows = Rows(form.get());
    auto *picker = Child<QDateEdit>(form.get(), "DateTimePicker1");
    QCOMPARE(rows->Count(), 1);

    // A hand-cleared tick and a result text do not survive a rebuild.
    rows->SetChecked(0, false);
    rows->SetResult(0, "OK");
    picker->setDate(Sunday.addDays(7));
    QCOMPARE(rows->Row(0).Expansion, QByteArray("data/A20000521.txt"));
    QCOMPARE(rows->Row(0).Caption, RowCaption::ToFetch());
    QVERIFY(rows->Row(0).Checked);
    QVERIFY(rows->Row(0).Result.isEmpty());

    picker->setDate(Saturday);
    QCOMPARE(rows->Row(0).Expansion, QByteArray("data/A20000520.txt"));
    QCOMPARE(rows->Row(0).Caption, RowCaption::NotDue());
    QVERIFY(!rows->Row(0).Checked);
}

void TestFormMain::enableRule_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("focus");   // object name of the focused widget
    QTest::addColumn<int>("selectedRow"); // -1: none
    QTest::addColumn<QString>("enabled"); // add, delete, up, down, properties

    const QString list = QStringLiteral("ListView1");
    const QString picker = QStringLiteral("DateTimePicker1");
    QTest::newRow("an empty list offers add with the list focused") << 0 << list << -1 << "10000";
    QTest::newRow("an empty list offers add with the focus elsewhere")
        << 0 << picker << -1 << "10000";
    QTest::newRow("the first of three rows cannot move up") << 3 << list << 0 << "11011";
    QTest::newRow("the middle row can move both ways") << 3 << list << 1 << "11111";
    QTest::newRow("the last row cannot move down") << 3 << list << 2 << "11101";
    QTest::newRow("a single item can move neither way") << 1 << list << 0 << "11001";
    QTest::newRow("a focused list without a selected row offers nothing")
        << 3 << list << -1 << "00000";
    QTest::newRow("with the focus elsewhere nothing is offered, add included")
        << 3 << picker << 1 << "00000";
}

void TestFormMain::enableRule()
{
    QFETCH(int, items);
    QFETCH(QString, focus);
    QFETCH(int, selectedRow);
    QFETCH(QString, enabled);

    FormFixture fx;
    fx.WriteSettings(ThreeItems().mid(0, items));
    auto form = fx.Open(Sunday);
    QVERIFY(Activate(form.get()));
    auto *list = Child<QTreeView>(form.get(), "ListView1");
    QCOMPARE(Rows(form.get())->Count(), items);

    list->setFocus();
    if (selectedRow >= 0)
        list->setCurrentIndex(list->model()->index(selectedRow, 0));
    else
        list->selectionModel()->clearSelection();
    form->findChild<QWidget *>(focus)->setFocus();
    QCOMPARE(ItemCommands(form.get()), enabled);

    // Opening a menu from the list does not count as leaving it.
    if (focus == QLatin1String("ListView1")) {
        auto *menu = Child<QMenu>(form.get(), "MItem");
        menu->popup(form->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QCOMPARE(ItemCommands(form.get()), enabled);
        menu->close();
    }
}

void TestFormMain::commandsFollowTheLayout_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("the menu bar shows the five menus")
        << "MenuBar1"
        << "" << Names({"MFile", "MExec", "MItem", "MOption", "MHelp"});
    QTest::newRow("the file menu")
        << "MFile"
        << "ファイル(&F)" << Names({"ActionOpenSaveDir", "ActionHistory", "-", "ActionExit"});
    QTest::newRow("the run menu") << "MExec"
                                  << "実行(&X)"
                                  << Names({"ActionExecGet", "ActionCancel", "-", "ActionPrevDay",
                                            "ActionNextDay", "ActionToday", "ActionRefresh"});
    QTest::newRow("the item menu") << "MItem"
                                   << "アイテム(&I)"
                                   << Names({"ActionItemAdd", "ActionItemDel", "-", "ActionItemUp",
                                             "ActionItemDown", "-", "ActionItemProperty"});
    QTest::newRow("the option menu")
        << "MOption"
        << "オプション(&O)" << Names({"ActionCfg", "-", "MToolBar", "ActionDate"});
    QTest::newRow("the help menu") << "MHelp"
                                   << "ヘルプ(&H)" << Names({"ActionContent", "ActionAbout"});
    QTest::newRow("the list's pop-up menu")
        << "PopupMenu1"
        << ""
        << Names({"ActionOpenFile", "ActionOpenFolder", "-", "ActionItemAdd", "ActionItemDel", "-",
                  "ActionItemUp", "ActionItemDown", "-", "ActionItemProperty"});
    QTest::newRow("the tool bar") << "ToolBar1"
                                  << "ツールバー"
                                  << Names({"ActionExecGet", "ActionCancel", "-", "ActionItemAdd",
                                            "ActionItemDel", "ActionItemUp", "ActionItemDown",
                                            "ActionItemProperty", "-", "ActionAbout",
                                            "ActionExit"});
}

void TestFormMain::commandsFollowTheLayout()
{
    QFETCH(QString, container);
    QFETCH(QString, title);
    QFETCH(QStringList, entries);

    FormFixture fx;
    auto form = fx.Open(Sunday);
    auto *widget = form->findChild<QWidget *>(container);
    QVERIFY(widget);
    QCOMPARE(Entries(widget), entries);
    if (auto *menu = qobject_cast<QMenu *>(widget))
        QCOMPARE(menu->title(), title);
    if (auto *bar = qobject_cast<QToolBar *>(widget)) {
        QCOMPARE(bar->windowTitle(), title);
        QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QVERIFY(bar->isMovable() && bar->isFloatable());
        // Every button shows its picture.
        for (QAction *a : bar->actions())
            QVERIFY(a->isSeparator() || !a->icon().isNull());
    }
}

void TestFormMain::dateCommandIsShownNowhere()
{
    FormFixture fx;
    auto form = fx.Open(Sunday);
    QVERIFY(Activate(form.get()));
    QAction *date = Action(form.get(), "ActionDate");
    QVERIFY(!date->isVisible());
    QVERIFY(!Child<QToolBar>(form.get(), "ToolBar1")->actions().contains(date));
    QVERIFY(!Child<QMenu>(form.get(), "PopupMenu1")->actions().contains(date));

    auto *option = Child<QMenu>(form.get(), "MOption");
    option->popup(form->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(option));
    QVERIFY(option->actionGeometry(date).isEmpty());
    QVERIFY(!option->actionGeometry(Action(form.get(), "MToolBar")).isEmpty());
    option->close();
}

void TestFormMain::everyPictureIsDrawn()
{
    FormFixture fx;
    auto form = fx.Open(Sunday);
    auto *images = form->findChild<TImageList *>(QStringLiteral("ImageList1"));
    QVERIFY(images);
    QCOMPARE(images->Count(), 14);
    for (int i = 0; i < images->Count(); ++i) {
        const QImage image = images->Icon(i).pixmap(16, 16).toImage();
        QCOMPARE(image.size(), QSize(16, 16));
        int painted = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                painted += qAlpha(image.pixel(x, y)) > 0;
        QVERIFY2(painted > 16, qPrintable(QString::number(i)));
    }
    // Each command shows the picture its index names.
    const QImage add = Action(form.get(), "ActionItemAdd")->icon().pixmap(16, 16).toImage();
    QCOMPARE(add, images->Icon(12).pixmap(16, 16).toImage());
}

void TestFormMain::toolBarToggle()
{
    FormFixture fx;
    auto form = fx.Open(Sunday);
    QVERIFY(Activate(form.get()));
    auto *bar = Child<QToolBar>(form.get(), "ToolBar1");
    QAction *toggle = Action(form.get(), "MToolBar");
    auto *option = Child<QMenu>(form.get(), "MOption");
    QVERIFY(toggle->isChecked());
    QVERIFY(bar->isVisible());

    // Hidden by other means (restored placement, closed floating bar): the mark stays
    // until the menu is opened.
    bar->hide();
    QVERIFY(toggle->isChecked());
    option->popup(form->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(option));
    QVERIFY(!toggle->isChecked());
    option->close();

    toggle->trigger();
    QVERIFY(toggle->isChecked());
    QVERIFY(bar->isVisible());

    toggle->trigger();
    QVERIFY(!toggle->isChecked());
    QVERIFY(bar->isHidden());

    // Opening the menu while the bar is shown leaves the mark alone.
    toggle->trigger();
    option->popup(form->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(option));
    QVERIFY(toggle->isChecked());
    option->close();
}

void TestFormMain::hintsGoToTheFirstPanel()
{
    FormFixture fx;
    auto form = fx.Open(Sunday);
    QVERIFY(Activate(form.get()));
    auto *panel0 = Child<QLabel>(form.get(), "StatusPanel0");
    auto *bar = Child<QToolBar>(form.get(), "ToolBar1");
    QCOMPARE(panel0->width(), 200);
    QCOMPARE(Child<QLabel>(form.get(), "StatusPanel1")->width(), 150);

    // Pointing at a tool button shows its command's hint; leaving it clears the panel.
    QWidget *button = bar->widgetForAction(Action(form.get(), "ActionExecGet"));
    QTest::mouseMove(button);
    QTRY_COMPARE(panel0->text(), QStringLiteral("ファイルを取得します"));
    QTest::mouseMove(Child<QTreeView>(form.get(), "ListView1")->viewport());
    QTRY_COMPARE(panel0->text(), QString());

    // A highlighted menu command reports its hint the same way.
    Action(form.get(), "MToolBar")->showStatusText(Child<QMenuBar>(form.get(), "MenuBar1"));
    QCOMPARE(panel0->text(), QStringLiteral("ﾂｰﾙﾊﾞｰの表示･非表示を切り換えます"));
    QVERIFY(form->statusBar()->currentMessage().isEmpty());
}

void TestFormMain::longHintKeepsTheWindowSize_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("cut");

    QTest::newRow("the settings merge's line is cut short")
        << QStringLiteral("設定ファイルで変更された会員番号をこの画面の値で上書きしました") << true;
    QTest::newRow("the line of a close refused during a run is cut short")
        << QStringLiteral("取得中は終了できません。中止してから終了してください。") << true;
    QTest::newRow("a command's hint fits") << QStringLiteral("ファイルを取得します") << false;
}

// Panel 0 keeps its width whatever it shows, and so the window keeps its size, its
// smallest size and the rectangle it stores; the progress panel keeps its room.
void TestFormMain::longHintKeepsTheWindowSize()
{
    QFETCH(QString, hint);
    QFETCH(bool, cut);

    FormFixture fx;
    auto form = fx.Open(Sunday);
    QVERIFY(Activate(form.get()));
    auto *panel0 = Child<QLabel>(form.get(), "StatusPanel0");
    auto *panel2 = Child<QWidget>(form.get(), "StatusPanel2");
    // The window takes its smallest size from its layout once its posted events are through.
    QCoreApplication::processEvents();
    const QSize minimum = form->minimumSize();
    const QRect frame = form->frameGeometry();
    const int progressWidth = panel2->width();

    QStatusTipEvent shown(hint);
    QApplication::sendEvent(form.get(), &shown);
    // Layouts follow through posted events.
    QCoreApplication::processEvents();
    QCOMPARE(panel0->text(), hint);
    QCOMPARE(panel0->width(), 200);
    QCOMPARE(form->minimumSize(), minimum);
    QCOMPARE(form->frameGeometry(), frame);
    QCOMPARE(panel2->width(), progressWidth);

    // A line cut short can still be read whole, in the panel's tool tip.
    const QPoint inside(5, panel0->height() / 2);
    QHelpEvent help(QEvent::ToolTip, inside, panel0->mapToGlobal(inside));
    QApplication::sendEvent(panel0, &help);
    if (cut)
        QTRY_COMPARE(QToolTip::text(), hint);
    else
        QVERIFY(!QToolTip::isVisible());
    QToolTip::hideText();

    QStatusTipEvent cleared{QString()};
    QApplication::sendEvent(form.get(), &cleared);
    QCoreApplication::processEvents();
    QCOMPARE(form->minimumSize(), minimum);
    QVERIFY(form->close());
    const QByteArray stored = QByteArray::number(frame.left()) + ',' +
                              QByteArray::number(frame.top()) + ',' +
                              QByteArray::number(frame.left() + frame.width()) + ',' +
                              QByteArray::number(frame.top() + frame.height()) + ",-1,-1,-1,-1,0";
    QVERIFY2(fx.ReadSettings().contains("FormMain=" + stored), fx.ReadSettings().constData());
}

void TestFormMain::doubleClickRunsTheProperties()
{
    FormFixture fx;
    fx.WriteSettings(ThreeItems());
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    auto *list = Child<QTreeView>(w.Main.get(), "ListView1");
    ModalAnswerer answer;

    // Below the last row, with nothing selected: nothing happens.
    const QPoint empty(10, list->viewport()->height() - 5);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, empty);
    QCoreApplication::processEvents();
    QVERIFY(answer.Shown.isEmpty());

    // On a row: the properties of that row.
    answer.Then([](QDialog &d) {
        QCOMPARE(Edit(&d, "Edit1")->text(), QStringLiteral("Weekly"));
        d.reject();
    });
    const QRect row1 = list->visualRect(list->model()->index(1, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row1.center());
    QCOMPARE(answer.Shown, QStringList{QStringLiteral("FormProper")});
    QCOMPARE(answer.Pending(), 0);
    QCOMPARE(list->currentIndex().row(), 1);
}

// Start-up builds the three dialogs after the window, in the order about box, access
// settings, item properties, and each command shows its own.
void TestFormMain::everyDialogIsBuiltAndWired()
{
    FormFixture fx;
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    QStringList dialogs;
    for (const QDialog *d : w.Main->findChildren<QDialog *>(Qt::FindDirectChildrenOnly))
        dialogs << d->objectName();
    const QStringList built = Names({"FormVer", "FormCfg", "FormProper"});
    QCOMPARE(dialogs, built);

    ModalAnswerer answer;
    for (int i = 0; i < 3; ++i)
        answer.Then([](QDialog &d) { d.reject(); });
    for (const char *command : {"ActionAbout", "ActionCfg", "ActionItemAdd"}) {
        QVERIFY2(Action(w.Main.get(), command)->isEnabled(), command);
        Action(w.Main.get(), command)->trigger();
    }
    QCOMPARE(answer.Shown, built);
    QCOMPARE(answer.Unexpected, 0);
}

void TestFormMain::helpOpensThePageNamedAfterTheExecutable()
{
    // The build puts the page beside the executables.
    QVERIFY(
        QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/quarvin.html")));

    FormFixture fx;
    QFile page(fx.Root() + QStringLiteral("/bin/quarvin.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    auto form = fx.Open(Sunday);
    FakeOpener opener;
    MessageBoxAnswerer boxes;
    Action(form.get(), "ActionContent")->trigger();
    QTRY_COMPARE(opener.Opened(), QStringList{fx.Root() + QStringLiteral("/bin/quarvin.html")});
    QTRY_VERIFY(Child<DesktopOpener>(form.get(), "DesktopOpener1")->children().isEmpty());
    QVERIFY(boxes.Texts.isEmpty());
}

void TestFormMain::helpThatCannotBeOpenedSaysSo_data()
{
    QTest::addColumn<bool>("pagePresent");
    QTest::addColumn<int>("opener"); // -1: no xdg-open; else how it ends
    QTest::addColumn<QString>("why");
    QTest::newRow("page missing") << false << 0 << QStringLiteral("が見つかりません");
    QTest::newRow("the desktop has no program for HTML")
        << true << 3 << QStringLiteral("を開けません。HTML を開くプログラムがありません");
    QTest::newRow("no opener at all")
        << true << -1 << QStringLiteral("を開けません。HTML を開くプログラムがありません");
}

void TestFormMain::helpThatCannotBeOpenedSaysSo()
{
    QFETCH(bool, pagePresent);
    QFETCH(int, opener);
    QFETCH(QString, why);
    FormFixture fx;
    const QString path = fx.Root() + QStringLiteral("/bin/quarvin.html");
    if (pagePresent) {
        QFile page(path);
        QVERIFY(page.open(QIODevice::WriteOnly));
    }
    auto form = fx.Open(Sunday);
    const QByteArray searchPath = qgetenv("PATH");
    std::unique_ptr<FakeOpener> fake;
    if (opener >= 0)
        fake = std::make_unique<FakeOpener>(opener);
    else // no opener on the search path, and no browser either
        qputenv("PATH", QFile::encodeName(fx.Root() + QStringLiteral("/home")));
    MessageBoxAnswerer boxes;
    Action(form.get(), "ActionContent")->trigger();
    QTRY_COMPARE(boxes.Titles, QStringList{AppIdentity::Title()});
    fake.reset();
    qputenv("PATH", searchPath);
    QVERIFY2(boxes.Texts[0].contains(path) && boxes.Texts[0].contains(why),
             qPrintable(boxes.Texts[0]));
}

// ファイル → 保存フォルダを開く, and on a row whose file is in the save folder the pop-up
// menu's ファイルを開く and フォルダを開く, open them with the desktop's program.
void TestFormMain::openingWhatWasFetched()
{
    FormFixture fx;
    fx.WriteSettings({{"Fetched", "a/A%0D.txt", "1111111"}, {"Missing", "b/B%0D.txt", "1111111"}});
    QFile fetched(fx.SaveDir() + QStringLiteral("A20000514.txt"));
    QVERIFY(fetched.open(QIODevice::WriteOnly));
    fetched.close();
    const QString saveDir = QDir(fx.SaveDir()).absolutePath();
    auto form = fx.Open(Sunday);
    QVERIFY(Activate(form.get()));
    FakeOpener opener;
    MessageBoxAnswerer boxes;

    // Chosen in the pop-up menu, as the user does.
    auto *list = Child<QTreeView>(form.get(), "ListView1");
    auto *popup = Child<QMenu>(form.get(), "PopupMenu1");
    // 1 when the entry was enabled and clicked, 0 when it was disabled, -1 without a menu.
    const auto choose = [&](int row, const char *name) -> int {
        SelectRow(form.get(), row);
        const QPoint at = list->visualRect(Rows(form.get())->index(row, 1)).center();
        Q_EMIT list->customContextMenuRequested(at);
        if (!QTest::qWaitFor([&] { return popup->isVisible(); }))
            return -1;
        QAction *action = Action(form.get(), name);
        const bool enabled = action->isEnabled();
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(action).center());
        popup->hide();
        return enabled ? 1 : 0;
    };
    QCOMPARE(choose(0, "ActionOpenFile"), 1);
    QTRY_COMPARE(opener.Opened(), QStringList{saveDir + QStringLiteral("/A20000514.txt")});
    QCOMPARE(choose(0, "ActionOpenFolder"), 1);
    QTRY_COMPARE(opener.Opened().size(), 2);
    QCOMPARE(opener.Opened().at(1), saveDir);
    // A row whose file is not there offers neither.
    QCOMPARE(choose(1, "ActionOpenFile"), 0);
    QCOMPARE(choose(1, "ActionOpenFolder"), 0);

    Action(form.get(), "ActionOpenSaveDir")->trigger();
    QTRY_COMPARE(opener.Opened().size(), 3);
    QCOMPARE(opener.Opened().at(2), saveDir);
    QTRY_VERIFY(Child<DesktopOpener>(form.get(), "DesktopOpener1")->children().isEmpty());
    QCOMPARE(opener.Opened().size(), 3);
    QVERIFY(boxes.Texts.isEmpty());
}

void TestFormMain::openingThatFailsSaysSo_data()
{
    QTest::addColumn<QString>("saveDir"); // under the fixture's root; "" for the default one
    QTest::addColumn<int>("opener");
    QTest::addColumn<QString>("opened"); // what the opener was asked for; "" for nothing
    QTest::addColumn<QString>("said");   // the box; "" for none

    QTest::newRow("the desktop has no program for folders")
        << QStringLiteral("/save/") << 3 << QStringLiteral("/save")
        << QStringLiteral("<root>/save を開けません。開くプログラムがありません");
    QTest::newRow("a save folder that is not there")
        << QStringLiteral("/gone/") << 0 << QString()
        << QStringLiteral("保存フォルダ <root>/gone/ がありません");
    QTest::newRow("the default save folder is made, as a fetch makes it")
        << QString() << 0 << QStringLiteral("/home/Downloads/quarvin") << QString();
}

void TestFormMain::openingThatFailsSaysSo()
{
    QFETCH(QString, saveDir);
    QFETCH(int, opener);
    QFETCH(QString, opened);
    QFETCH(QString, said);

    // Without a settings file, the save folder is ~/Downloads/quarvin/ in the fixture's home.
    FormFixture fx;
    if (!saveDir.isEmpty()) {
        fx.WriteSettings({}, "http://127.0.0.1/");
        QByteArray ini = fx.ReadSettings();
        ini.replace(QFile::encodeName(fx.SaveDir()), QFile::encodeName(fx.Root() + saveDir));
        QFile file(fx.Paths.SettingsFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }
    auto form = fx.Open(Sunday);
    FakeOpener fake(opener);
    MessageBoxAnswerer boxes;
    Action(form.get(), "ActionOpenSaveDir")->trigger();
    said.replace(QStringLiteral("<root>"), fx.Root());
    if (!said.isEmpty())
        QTRY_COMPARE(boxes.Texts, QStringList{said});
    if (!opened.isEmpty())
        QTRY_COMPARE(fake.Opened(), QStringList{fx.Root() + opened});
    QTRY_VERIFY(Child<DesktopOpener>(form.get(), "DesktopOpener1")->children().isEmpty());
    if (opened.isEmpty())
        QVERIFY(fake.Opened().isEmpty());
    if (said.isEmpty())
        QVERIFY(boxes.Texts.isEmpty());
}

void TestFormMain::closeIsRefusedWhileGetFilesIsDisabled()
{
    FormFixture fx;
    auto form = fx.Open(Sunday);
    form->show();
    Action(form.get(), "ActionExecGet")->setEnabled(false);
    {
        // The question's default keeps the window open and writes nothing.
        MessageBoxAnswerer boxes;
        QVERIFY(!form->close());
        Action(form.get(), "ActionExit")->trigger();
        QVERIFY(form->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(boxes.Texts, QStringList(2, QStringLiteral("取得中です。中止して終了しますか？")));
        QCOMPARE(boxes.DefaultButtons, QStringList(2, QStringLiteral("いいえ")));
        QVERIFY(!QFile::exists(fx.Paths.SettingsFile));
    }
    {
        MessageBoxAnswerer boxes(QStringLiteral("いいえ"));
        QVERIFY(!form->close());
        QCOMPARE(boxes.Texts.size(), 1);
        QVERIFY(!QFile::exists(fx.Paths.SettingsFile));
    }

    Action(form.get(), "ActionExecGet")->setEnabled(true);
    QVERIFY(form->close());
    QVERIFY(QFile::exists(fx.Paths.SettingsFile));
}

void TestFormMain::closeWritesTheSettings_data()
{
    QTest::addColumn<bool>("byExitCommand");
    QTest::newRow("closing the window writes the settings") << false;
    QTest::newRow("the exit command writes the settings") << true;
}

void TestFormMain::closeWritesTheSettings()
{
    QFETCH(bool, byExitCommand);

    FormFixture fx;
    fx.WriteSettings(ThreeItems());
    auto form = fx.Open(Sunday);
    form->show();
    auto *header = Child<QTreeView>(form.get(), "ListView1")->header();
    header->resizeSection(1, 123);
    header->resizeSection(3, 45);

    if (byExitCommand)
        Action(form.get(), "ActionExit")->trigger();
    else
        QVERIFY(form->close());
    QVERIFY(!form->isVisible());

    const QByteArray ini = fx.ReadSettings();
    QVERIFY(ini.contains("Col1=123"));
    QVERIFY(ini.contains("Col3=45"));
    QVERIFY(ini.contains("Col0=80"));
    for (const TStoredItem &item : ThreeItems()) {
        QVERIFY(ini.contains("TITLE=" + item.Title));
        QVERIFY(ini.contains("URL=" + item.Url));
    }

    // What was written opens again as it was.
    auto again = fx.Open(Sunday);
    QCOMPARE(Rows(again.get())->Count(), 3);
    QCOMPARE(Child<QTreeView>(again.get(), "ListView1")->header()->sectionSize(1), 123);
}

void TestFormMain::untouchedColumnWidthsAreWrittenBackAsRead()
{
    FormFixture fx;
    fx.WriteSettings(ThreeItems());
    const QByteArray columns = "[Columns]\nCol0=5\nCol1=-3\nCol2=0\nCol3=100000\n";
    {
        QFile file(fx.Paths.SettingsFile);
        QVERIFY(file.open(QIODevice::Append));
        file.write(columns);
    }
    auto form = fx.Open(Sunday);
    form->show();
    auto *header = Child<QTreeView>(form.get(), "ListView1")->header();
    // Narrow widths apply as read; a negative one cannot be shown and shows as 0.
    QCOMPARE(header->sectionSize(0), 5);
    QCOMPARE(header->sectionSize(1), 0);
    QCOMPARE(header->sectionSize(3), 100000);
    QVERIFY(form->close());
    QVERIFY(fx.ReadSettings().contains(columns));

    // A column the user resizes is written as it now is.
    auto again = fx.Open(Sunday);
    again->show();
    Child<QTreeView>(again.get(), "ListView1")->header()->resizeSection(1, 40);
    QVERIFY(again->close());
    QVERIFY(fx.ReadSettings().contains("[Columns]\nCol0=5\nCol1=40\nCol2=0\nCol3=100000\n"));
}

void TestFormMain::failedSaveKeepsTheWindowOpen()
{
    FormFixture fx;
    // The settings file's folder is a regular file: no write can succeed, even as root.
    const QString blocker = fx.Root() + QStringLiteral("/blocker");
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    fx.Paths.SettingsFile = blocker + QStringLiteral("/quarvin.INI");
    auto form = fx.Open(Sunday);
    form->show();

    for (int attempt = 0; attempt < 2; ++attempt) {
        MessageBoxAnswerer boxes;
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        QCOMPARE(boxes.Titles, QStringList{AppIdentity::Title()});
        QVERIFY2(boxes.Texts.value(0).contains(fx.Paths.SettingsFile),
                 qPrintable(boxes.Texts.value(0)));
    }

    // Once the folder can be made, the same close goes through.
    QVERIFY(QFile::remove(blocker));
    QVERIFY(QDir().mkpath(blocker));
    MessageBoxAnswerer boxes;
    QVERIFY(form->close());
    QVERIFY(boxes.Texts.isEmpty());
    QVERIFY(QFile::exists(fx.Paths.SettingsFile));
}

void TestFormMain::failedCloseOffersToCloseWithoutSaving_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QStringList>("reasons"); // the box says one of these

    QTest::newRow("the settings file's folder is a regular file")
        << QStringLiteral("file-for-folder") << QStringList{QStringLiteral("Not a directory")};
    QTest::newRow("a UTF-16 file that would not come back exactly")
        << QStringLiteral("utf16")
        << QStringList{QStringLiteral("UTF-16 として正しくない部分があるため、上書きしません")};
    QTest::newRow("a read-only file (or an immutable one, for root)")
        << QStringLiteral("read-only")
        << QStringList{QStringLiteral("Permission denied"),
                       QStringLiteral("Operation not permitted")};
    QTest::newRow("a folder that cannot be written")
        << QStringLiteral("read-only-folder") << QStringList{QStringLiteral("Permission denied")};
}

void TestFormMain::failedCloseOffersToCloseWithoutSaving()
{
    QFETCH(QString, blocker);
    QFETCH(QStringList, reasons);

    FormFixture fx;
    fx.WriteSettings(ThreeItems());
    QString guarded = fx.Paths.SettingsFile; // what must stay as it was
    const QString folder = QFileInfo(fx.Paths.SettingsFile).absolutePath();
    bool immutable = false;
    const auto release = qScopeGuard([&] {
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), guarded});
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (blocker == QLatin1String("file-for-folder")) {
        guarded = fx.Root() + QStringLiteral("/blocker");
        QVERIFY(MakeInPlaceOfFile(QStringLiteral("file"), guarded, "plain"));
        fx.Paths.SettingsFile = guarded + QStringLiteral("/quarvin.INI");
    } else if (blocker == QLatin1String("utf16")) {
        // A lone high surrogate (D800) in a value.
        QVERIFY(
            MakeInPlaceOfFile(QStringLiteral("file"), guarded,
                              QByteArray("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0\x00\xD8\r\0\n\0", 22)));
    } else if (blocker == QLatin1String("read-only")) {
        QVERIFY(QFile::setPermissions(guarded, QFile::ReadOwner));
        // Root writes files whatever their mode says; the immutable flag stops it too.
        if (geteuid() == 0)
            immutable =
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), guarded}) == 0;
    } else {
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    if (blocker.startsWith(QLatin1String("read-only")) &&
        ::access(
            QFile::encodeName(blocker == QLatin1String("read-only") ? guarded : folder).constData(),
            W_OK) == 0)
        QSKIP("this user can write there");
    const QByteArray before = Describe(guarded);
    auto form = fx.Open(Sunday);
    form->show();
    form->move(form->pos() + QPoint(5, 5));

    // The default answer keeps the window open, as a failed write always did.
    {
        MessageBoxAnswerer boxes;
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        QCOMPARE(boxes.Titles, QStringList{AppIdentity::Title()});
        const QString text = boxes.Texts.value(0);
        QVERIFY2(text.startsWith(FileMessage::CannotWrite(fx.Paths.SettingsFile) + u':'),
                 qPrintable(text));
        QVERIFY2(std::any_of(reasons.begin(), reasons.end(),
                             [&](const QString &reason) { return text.contains(reason); }),
                 qPrintable(text));
        QCOMPARE(boxes.Buttons.value(0).size(), 2);
        QVERIFY(boxes.Buttons.value(0).contains(QStringLiteral("保存せずに終了")));
        QVERIFY(boxes.DefaultButtons.value(0) != QStringLiteral("保存せずに終了"));
    }
    // The second button closes it, and nothing is written.
    MessageBoxAnswerer boxes(QStringLiteral("保存せずに終了"));
    QVERIFY(form->close());
    QVERIFY(!form->isVisible());
    QCOMPARE(boxes.Texts.size(), 1);
    QCOMPARE(Describe(guarded), before);
}

void TestFormMain::unreadableSettingsFileIsToldOnceAndLeftAlone_data()
{
    AddUnreadableRows();
}

void TestFormMain::unreadableSettingsFileIsToldOnceAndLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    if (!StopsThisUser(kind))
        QSKIP("file permissions do not stop root");

    FormFixture fx;
    const QString path = fx.Paths.SettingsFile;
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(MakeInPlaceOfFile(kind, path, "[URL0]\r\nTITLE=A\r\nURL=a/%0D.txt\r\n"));
    const QByteArray before = Describe(path);
    std::optional<FifoUnblocker> unblocker;
    if (kind == QLatin1String("fifo"))
        unblocker.emplace(path);

    MessageBoxAnswerer boxes;
    auto form = fx.Open(Sunday);
    form->show();
    // Said once, once the window shows: the file, the reason, and that it stays as it is.
    QTRY_COMPARE(boxes.Texts.size(), 1);
    QVERIFY2(boxes.Texts[0].startsWith(FileMessage::CannotRead(path, reason)),
             qPrintable(boxes.Texts[0]));
    QVERIFY2(boxes.Texts[0].contains(QStringLiteral("何も書き込みません")),
             qPrintable(boxes.Texts[0]));
    QCOMPARE(Rows(form.get())->Count(), 0);

    form->move(form->pos() + QPoint(5, 5));
    QVERIFY(form->close());
    QCoreApplication::processEvents();
    QCOMPARE(boxes.Texts.size(), 1);
    QCOMPARE(Describe(path), before);
}

void TestFormMain::unchangedSaveFolderIsWrittenBackAsRead()
{
    FormFixture fx;
    QVERIFY(QDir().mkpath(QFileInfo(fx.Paths.SettingsFile).absolutePath()));
    // A folder name with a CR: the window works with "/x/a<CR>b/" and must keep the line.
    const QByteArray line = "SaveDir=" + QFile::encodeName(fx.SaveDir()) + "a\rb/tail\r\n";
    QVERIFY(MakeInPlaceOfFile(QStringLiteral("file"), fx.Paths.SettingsFile,
                              "[HP]\r\nURL=http://127.0.0.1/\r\n" + line));
    auto form = fx.Open(Sunday);
    form->show();
    QVERIFY(form->close());
    QVERIFY2(fx.ReadSettings().contains("\r\n" + line), fx.ReadSettings().constData());
}

void TestFormMain::stopDismissesWhatIsOpenAndEndsTheWindow_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("the access settings dialog") << QStringLiteral("FormCfg") << true << 0;
    QTest::newRow("the box of a close that cannot write")
        << QStringLiteral("QMessageBox") << false << 1;
}

void TestFormMain::stopDismissesWhatIsOpenAndEndsTheWindow()
{
    QFETCH(QString, open);
    QFETCH(bool, writable);
    QFETCH(int, exitCode);

    FormFixture fx;
    fx.WriteSettings(ThreeItems());
    const QString blocker = fx.Root() + QStringLiteral("/blocker");
    if (!writable) {
        QVERIFY(MakeInPlaceOfFile(QStringLiteral("file"), blocker, "plain"));
        fx.Paths.SettingsFile = blocker + QStringLiteral("/quarvin.INI");
    }
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    const QByteArray before = fx.ReadSettings();

    // The stop comes while the dialog or box waits for an answer that never comes.
    QString dismissed;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll.stop();
        dismissed = modal->objectName().isEmpty()
                        ? QString::fromLatin1(modal->metaObject()->className())
                        : modal->objectName();
        w.Main->EndOnStop();
    });
    poll.start(0);
    if (writable)
        Action(w.Main.get(), "ActionCfg")->trigger();
    else
        w.Main->close();
    QTRY_VERIFY(!w.Main->isVisible());
    QCOMPARE(dismissed, open);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(w.Main->ExitCode(), exitCode);
    if (writable) {
        QVERIFY(fx.ReadSettings().contains("[Pos]"));
        QVERIFY(fx.ReadSettings().contains("TITLE=Weekly"));
    } else {
        QCOMPARE(fx.ReadSettings(), before);
    }
}

QTEST_MAIN(TestFormMain)
#include "tst_FormMain.moc"
