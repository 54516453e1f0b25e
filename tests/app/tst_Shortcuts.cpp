#include "FakeOpener.h"
#include "FormFixture.h"
#include "ModalAnswerer.h"
#include "WindowsFixture.h"

#include "app/ApplicationSetUp.h"
#include "app/DesktopOpener.h"
#include "util/SjisCodec.h"

#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QTreeView>

namespace {

const QDate Sunday(2000, 5, 14);

} // namespace

// The keyboard's way to the commands: each key runs its command through the action, so
// a disabled command does nothing.
class TestShortcuts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keys_data();
    void keys();
    void everyShortcutShowsInAMenu();

private:
    QTemporaryDir m_home;
};

void TestShortcuts::initTestCase()
{
    QVERIFY(m_home.isValid());
    IsolateUserFolders(m_home);
    SetUpApplication(*qApp);
}

void TestShortcuts::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Disabled by the enable rule (no row selected) or, for the commands no rule
    // switches, by hand.
    QTest::addColumn<bool>("enabled");
    // What happened: dialogs shown | the items' order | closed | help opened | the row
    // marks survived (no rebuild).
    QTest::addColumn<QString>("effect");

    const QString nothing = QStringLiteral("|I0,I1,I2|0|0|1");
    struct Key
    {
        const char *name;
        int key;
        int modifiers;
        const char *effect;
    };
    const Key keys[] = {
        {"F1 help", Qt::Key_F1, 0, "|I0,I1,I2|0|1|1"},
        {"Ctrl+Q exit", Qt::Key_Q, Qt::ControlModifier, "|I0,I1,I2|1|0|1"},
        {"F5 rebuild", Qt::Key_F5, 0, "|I0,I1,I2|0|0|0"},
        {"Ctrl+Left the day before", Qt::Key_Left, Qt::ControlModifier, "|I0,I1,I2|0|0|0"},
        {"Ctrl+Right the day after", Qt::Key_Right, Qt::ControlModifier, "|I0,I1,I2|0|0|0"},
        {"Insert add", Qt::Key_Insert, 0, "FormProper|I0,I1,I2|0|0|1"},
        {"Delete delete", Qt::Key_Delete, 0, "QMessageBox|I0,I1,I2|0|0|1"},
        {"Alt+Enter properties", Qt::Key_Return, Qt::AltModifier, "FormProper|I0,I1,I2|0|0|1"},
        {"F2 properties", Qt::Key_F2, 0, "FormProper|I0,I1,I2|0|0|1"},
        {"Ctrl+Up up", Qt::Key_Up, Qt::ControlModifier, "|I1,I0,I2|0|0|0"},
        {"Ctrl+Down down", Qt::Key_Down, Qt::ControlModifier, "|I0,I2,I1|0|0|0"},
    };
    for (const Key &k : keys) {
        QTest::addRow("%s enabled", k.name)
            << k.key << k.modifiers << true << QString::fromUtf8(k.effect);
        QTest::addRow("%s disabled", k.name) << k.key << k.modifiers << false << nothing;
    }
}

void TestShortcuts::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, enabled);
    QFETCH(QString, effect);

    FormFixture fx;
    fx.WriteSettings({{"I0", "I0/F.txt", "1111111"},
                      {"I1", "I1/F.txt", "1111111"},
                      {"I2", "I2/F.txt", "1111111"}});
    QFile page(fx.Root() + QStringLiteral("/bin/quarvin.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    TWindows w = OpenWindows(fx, Sunday);
    TFormMain *form = w.Main.get();
    QVERIFY(Activate(form));
    SelectRow(form, 1);
    QCOMPARE(ItemCommands(form), QStringLiteral("11111"));
    if (!enabled) {
        // With no row selected, the item commands are disabled; the others by hand.
        Child<QTreeView>(form, "ListView1")->selectionModel()->clearSelection();
        for (const char *name :
             {"ActionContent", "ActionExit", "ActionRefresh", "ActionPrevDay", "ActionNextDay"})
            Action(form, name)->setEnabled(false);
    }
    Rows(form)->SetResult(0, "mark");

    FakeOpener opener;
    ModalAnswerer answer;
    answer.Then([](QDialog &d) { d.reject(); });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The help page's opener has ended.
    QTRY_VERIFY(Child<DesktopOpener>(form, "DesktopOpener1")->children().isEmpty());

    QStringList titles;
    for (const TListRow &row : Rows(form)->Rows())
        titles << SjisCodec::ToUnicode(row.Title);
    const QString happened = QStringLiteral("%1|%2|%3|%4|%5")
                                 .arg(answer.Shown.join(u','), titles.join(u','))
                                 .arg(int(!form->isVisible()))
                                 .arg(opener.Opened().size())
                                 .arg(int(Rows(form)->Row(0).Result == "mark"));
    QCOMPARE(happened, effect);
}

// A key nobody can find is no help: each action with a shortcut is in a menu of the bar.
void TestShortcuts::everyShortcutShowsInAMenu()
{
    FormFixture fx;
    TWindows w = OpenWindows(fx, Sunday);
    TFormMain *form = w.Main.get();
    QSet<QAction *> shown;
    for (QAction *menu : form->menuBar()->actions()) {
        if (menu->menu())
            for (QAction *action : menu->menu()->actions())
                shown.insert(action);
    }
    const QList<QAction *> actions = form->findChildren<QAction *>();
    int withKeys = 0;
    for (QAction *action : actions) {
        if (action->shortcuts().isEmpty())
            continue;
        ++withKeys;
        QVERIFY2(shown.contains(action), qPrintable(action->objectName()));
    }
    QVERIFY(withKeys >= 8);
}

QTEST_MAIN(TestShortcuts)
#include "tst_Shortcuts.moc"
