#include "FormFixture.h"
#include "MessageBoxAnswerer.h"
#include "ModalAnswerer.h"
#include "ScriptedServer.h"
#include "WindowsFixture.h"

#include "app/AppIdentity.h"
#include "app/ApplicationSetUp.h"
#include "settings/PasswordStore.h"
#include "settings/Settings.h"
#include "util/SjisCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

namespace {

const QDate Sunday(2000, 5, 14);

QList<TStoredItem> ThreeItems()
{
    return {{"I0", "i0/%0D.txt", "1111111"},
            {"I1", "i1/%0D.txt", "1111111"},
            {"I2", "i2/%0D.txt", "1111111"}};
}

QStringList Strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *t : texts)
        list << QString::fromUtf8(t);
    return list;
}

// What the settings file holds now, read as a later start would.
struct TOnDisk
{
    TSettings Settings;
    TUrlList Items;

    QStringList Titles() const
    {
        QStringList titles;
        for (const TUrlRec &item : Items)
            titles << SjisCodec::ToUnicode(item.Title);
        return titles;
    }
};

TOnDisk OnDisk(const FormFixture &fx)
{
    TOnDisk disk;
    LoadSettings(fx.Paths.SettingsFile, {}, PasswordStore(fx.Paths.KeyFile), disk.Settings,
                 disk.Items);
    return disk;
}

// Changes the settings file behind the window's back, as a text editor would.
void EditFile(const FormFixture &fx, const QByteArray &from, const QByteArray &to)
{
    QByteArray bytes = fx.ReadSettings();
    QVERIFY2(bytes.contains(from), bytes.constData());
    bytes.replace(from, to);
    QFile file(fx.Paths.SettingsFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Adds lines at the end of the settings file behind the window's back.
void AppendToFile(const FormFixture &fx, const QByteArray &lines)
{
    QFile file(fx.Paths.SettingsFile);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(lines), lines.size());
}

QString StatusHint(QObject *form)
{
    return Child<QLabel>(form, "StatusPanel0")->text();
}

} // namespace

// Every change made in the window reaches the settings file at once, merged with what
// was changed in the file meanwhile.
class TestFormSave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void eachCommandWritesTheFile_data();
    void eachCommandWritesTheFile();
    void siteRootTypedIntoTheFileSurvives();
    void bothChangedTheWindowWinsAndSaysSo();
    void failedSaveKeepsTheChangeForTheNextSave();
    void unreadableFileIsNotWrittenByCommands();
    void itemsFromTheFileWaitForTheRunToEnd();
    void itemsChangedInTheFileSurviveARowMovedInTheWindow();
    void itemEditedOnBothSidesTheWindowWinsAndNamesIt();

private:
    QTemporaryDir m_home;
};

void TestFormSave::initTestCase()
{
    QVERIFY(m_home.isValid());
    IsolateUserFolders(m_home);
    SetUpApplication(*qApp);
}

void TestFormSave::eachCommandWritesTheFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QByteArray>("userName");

    const QByteArray none;
    QTest::newRow("add") << QStringLiteral("ActionItemAdd") << Strings({"I0", "New", "I1", "I2"})
                         << none;
    QTest::newRow("delete") << QStringLiteral("ActionItemDel") << Strings({"I0", "I2"}) << none;
    QTest::newRow("up") << QStringLiteral("ActionItemUp") << Strings({"I1", "I0", "I2"}) << none;
    QTest::newRow("down") << QStringLiteral("ActionItemDown") << Strings({"I0", "I2", "I1"})
                          << none;
    QTest::newRow("property OK") << QStringLiteral("ActionItemProperty")
                                 << Strings({"I0", "New", "I2"}) << none;
    QTest::newRow("access settings OK")
        << QStringLiteral("ActionCfg") << Strings({"I0", "I1", "I2"}) << QByteArray("0012345");
}

void TestFormSave::eachCommandWritesTheFile()
{
    QFETCH(QString, command);
    QFETCH(QStringList, titles);
    QFETCH(QByteArray, userName);

    FormFixture fx;
    fx.WriteSettings(ThreeItems());
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    SelectRow(w.Main.get(), 1);

    ModalAnswerer answer;
    answer.Then([](QDialog &d) {
        if (auto *box = qobject_cast<QMessageBox *>(&d)) {
            box->button(QMessageBox::Ok)->click();
            return;
        }
        QLineEdit *first = Edit(&d, "Edit1"); // the data name, or the member number
        first->clear();
        QTest::keyClicks(first, d.objectName() == QLatin1String("FormCfg")
                                    ? QStringLiteral("0012345")
                                    : QStringLiteral("New"));
        QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton);
    });
    const QByteArray name = command.toLatin1();
    Action(w.Main.get(), name.constData())->trigger();
    QCOMPARE(answer.Unexpected, 0);
    QVERIFY(w.Main->isVisible());

    // Written while the window is still open.
    const TOnDisk disk = OnDisk(fx);
    QCOMPARE(disk.Titles(), titles);
    QCOMPARE(disk.Settings.UserName, userName);
    QCOMPARE(Titles(w.Main.get()), titles);
}

void TestFormSave::siteRootTypedIntoTheFileSurvives()
{
    FormFixture fx;
    fx.WriteSettings(ThreeItems(), "http://127.0.0.1/");
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    EditFile(fx, "URL=http://127.0.0.1/", "URL=https://new.example/");

    // A save the window makes for its own change takes the new site root in.
    SelectRow(w.Main.get(), 0);
    Action(w.Main.get(), "ActionItemDown")->trigger();
    QCOMPARE(OnDisk(fx).Settings.HomeUrl, QByteArray("https://new.example/"));
    ModalAnswerer answer;
    answer.Then([](QDialog &d) {
        QCOMPARE(Edit(&d, "Edit3")->text(), QStringLiteral("https://new.example/"));
        d.reject();
    });
    Action(w.Main.get(), "ActionItemProperty")->trigger();
    QCOMPARE(answer.Pending(), 0);

    // Typed again, and nothing changes in the window before it closes.
    EditFile(fx, "URL=https://new.example/", "URL=https://newer.example/");
    QVERIFY(w.Main->close());
    const TOnDisk disk = OnDisk(fx);
    QCOMPARE(disk.Settings.HomeUrl, QByteArray("https://newer.example/"));
    QCOMPARE(disk.Titles(), Strings({"I1", "I0", "I2"}));
    QVERIFY(StatusHint(w.Main.get()).isEmpty());
}

void TestFormSave::bothChangedTheWindowWinsAndSaysSo()
{
    FormFixture fx;
    fx.WriteSettings(ThreeItems());
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    // The file gains a member number and a fourth item while the window is open.
    EditFile(fx, "[HP]\n", "[User]\nName=FROMFILE\n[HP]\n");
    EditFile(fx, "[URL2]\n", "[URL3]\nTITLE=I3\nURL=i3/%0D.txt\nSTAT=1111111\n[URL2]\n");

    ModalAnswerer answer;
    answer.Then([](QDialog &d) {
        QCOMPARE(Edit(&d, "Edit1")->text(), QString()); // as the window last read it
        QTest::keyClicks(Edit(&d, "Edit1"), QStringLiteral("0012345"));
        QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton);
    });
    Action(w.Main.get(), "ActionCfg")->trigger();
    QCOMPARE(answer.Pending(), 0);

    const TOnDisk disk = OnDisk(fx);
    QCOMPARE(disk.Settings.UserName, QByteArray("0012345"));
    QCOMPARE(StatusHint(w.Main.get()),
             QStringLiteral("設定ファイルで変更された会員番号をこの画面の値で上書きしました"));
    // The item the window did not touch comes in from the file and shows.
    QCOMPARE(disk.Titles(), Strings({"I0", "I1", "I2", "I3"}));
    QCOMPARE(Titles(w.Main.get()), disk.Titles());

    // Said once: a later save that overwrites nothing leaves the panel alone.
    Child<QLabel>(w.Main.get(), "StatusPanel0")->clear();
    QVERIFY(w.Main->close());
    QVERIFY(StatusHint(w.Main.get()).isEmpty());
}

void TestFormSave::failedSaveKeepsTheChangeForTheNextSave()
{
    FormFixture fx;
    fx.WriteSettings(ThreeItems());
    const QString folder = QFileInfo(fx.Paths.SettingsFile).absolutePath();
    const QString away = folder + QStringLiteral(".away");
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));

    // The settings file's folder is a regular file for a while: no write can succeed,
    // even as root.
    QVERIFY(QDir().rename(folder, away));
    {
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    {
        MessageBoxAnswerer boxes;
        SelectRow(w.Main.get(), 0);
        Action(w.Main.get(), "ActionItemDown")->trigger();
        QCOMPARE(boxes.Titles, QStringList{AppIdentity::Title()});
        QVERIFY2(boxes.Texts.value(0).contains(fx.Paths.SettingsFile),
                 qPrintable(boxes.Texts.value(0)));
    }
    QCOMPARE(Titles(w.Main.get()), Strings({"I1", "I0", "I2"}));
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().rename(away, folder));
    QCOMPARE(OnDisk(fx).Titles(), Strings({"I0", "I1", "I2"}));

    // The next save that can write takes the kept change with its own.
    MessageBoxAnswerer boxes;
    QVERIFY(Activate(w.Main.get())); // the box took the activation
    SelectRow(w.Main.get(), 1);
    Action(w.Main.get(), "ActionItemDown")->trigger();
    QVERIFY(boxes.Texts.isEmpty());
    QCOMPARE(Titles(w.Main.get()), Strings({"I1", "I2", "I0"}));
    QCOMPARE(OnDisk(fx).Titles(), Strings({"I1", "I2", "I0"}));
}

void TestFormSave::unreadableFileIsNotWrittenByCommands()
{
    FormFixture fx;
    // A folder where the settings file should be cannot be read as one.
    QVERIFY(QDir().mkpath(fx.Paths.SettingsFile));
    MessageBoxAnswerer boxes;
    TWindows w = OpenWindows(fx, Sunday);
    w.Main->show();
    QTRY_COMPARE(boxes.Texts.size(), 1); // the start says that nothing is written
    QVERIFY(Activate(w.Main.get()));

    AddItemThroughTheDialog(w.Main.get(), QStringLiteral("New"));
    QCOMPARE(Titles(w.Main.get()), Strings({"New"}));
    QCoreApplication::processEvents();
    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY(QFileInfo(fx.Paths.SettingsFile).isDir());
    QVERIFY(QDir(fx.Paths.SettingsFile).isEmpty());
}

void TestFormSave::itemsFromTheFileWaitForTheRunToEnd()
{
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(
        ServerScript().Send("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc").Stall());
    FormFixture fx;
    fx.WriteSettings(ThreeItems(), server.Url("/"));
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    Action(w.Main.get(), "ActionExecGet")->trigger();
    QTRY_COMPARE(server.Requests().size(), 1);
    EditFile(fx, "[URL2]\n", "[URL3]\nTITLE=I3\nURL=i3/%0D.txt\nSTAT=1111111\n[URL2]\n");

    // The access settings can change during the run: that save keeps the file's new item
    // but does not rebuild the rows under the run.
    ModalAnswerer answer;
    const auto member = [](const QString &number) {
        return [number](QDialog &d) {
            Edit(&d, "Edit1")->setText(number);
            QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton);
        };
    };
    answer.Then(member(QStringLiteral("0012345")));
    Action(w.Main.get(), "ActionCfg")->trigger();
    QCOMPARE(answer.Pending(), 0);
    TOnDisk disk = OnDisk(fx);
    QCOMPARE(disk.Settings.UserName, QByteArray("0012345"));
    QCOMPARE(disk.Titles(), Strings({"I0", "I1", "I2", "I3"}));
    QCOMPARE(Titles(w.Main.get()), Strings({"I0", "I1", "I2"}));

    Action(w.Main.get(), "ActionCancel")->trigger();
    QTRY_VERIFY(Action(w.Main.get(), "ActionExecGet")->isEnabled());
    // The next save, after the run, takes the item in.
    answer.Then(member(QStringLiteral("0054321")));
    Action(w.Main.get(), "ActionCfg")->trigger();
    QCOMPARE(answer.Pending(), 0);
    disk = OnDisk(fx);
    QCOMPARE(disk.Settings.UserName, QByteArray("0054321"));
    QCOMPARE(disk.Titles(), Strings({"I0", "I1", "I2", "I3"}));
    QCOMPARE(Titles(w.Main.get()), disk.Titles());
    QCOMPARE(answer.Unexpected, 0);
}

void TestFormSave::itemsChangedInTheFileSurviveARowMovedInTheWindow()
{
    FormFixture fx;
    fx.WriteSettings(ThreeItems());
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    // While the window is open, the file gains a fourth item and item 2 a new data name.
    AppendToFile(fx, "[URL3]\nTITLE=I3\nURL=i3/%0D.txt\nSTAT=1111111\n");
    EditFile(fx, "TITLE=I2\n", "TITLE=I2 renamed\n");

    SelectRow(w.Main.get(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);

    // The move and both changes in the file are kept, shown at once, and nothing was
    // overwritten.
    const QStringList merged = Strings({"I1", "I0", "I2 renamed", "I3"});
    QCOMPARE(OnDisk(fx).Titles(), merged);
    QCOMPARE(Titles(w.Main.get()), merged);
    QVERIFY2(StatusHint(w.Main.get()).isEmpty(), qPrintable(StatusHint(w.Main.get())));
    // The selection stays on the moved item: the next move takes it on down.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(Titles(w.Main.get()), Strings({"I1", "I2 renamed", "I0", "I3"}));
    QCOMPARE(OnDisk(fx).Titles(), Titles(w.Main.get()));
}

void TestFormSave::itemEditedOnBothSidesTheWindowWinsAndNamesIt()
{
    FormFixture fx;
    fx.WriteSettings(ThreeItems());
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    // The file gives item 1 other days and item 2 a new data name.
    EditFile(fx, "URL=i1/%0D.txt\nSTAT=1111111\n", "URL=i1/%0D.txt\nSTAT=0111110\n");
    EditFile(fx, "TITLE=I2\n", "TITLE=I2 renamed\n");

    // The window gives item 1 a new data name.
    ModalAnswerer answer;
    answer.Then([](QDialog &d) {
        Edit(&d, "Edit1")->setText(QStringLiteral("I1 mine"));
        QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton);
    });
    SelectRow(w.Main.get(), 1);
    Action(w.Main.get(), "ActionItemProperty")->trigger();
    QCOMPARE(answer.Pending(), 0);

    const TOnDisk disk = OnDisk(fx);
    QCOMPARE(disk.Titles(), Strings({"I0", "I1 mine", "I2 renamed"}));
    QCOMPARE(disk.Items[1].DayFlags,
             (std::array<bool, 7>{true, true, true, true, true, true, true}));
    QCOMPARE(Titles(w.Main.get()), disk.Titles());
    QCOMPARE(StatusHint(w.Main.get()),
             QStringLiteral(
                 "設定ファイルで変更されたアイテム「I1 mine」をこの画面の値で上書きしました"));
}

QTEST_MAIN(TestFormSave)
#include "tst_FormSave.moc"
