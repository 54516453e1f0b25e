#include "FakeSystemctl.h"
#include "FormFixture.h"
#include "ModalAnswerer.h"
#include "ScriptedServer.h"
#include "TestSystem.h"
#include "WindowsFixture.h"

#include "app/AppIdentity.h"
#include "app/ApplicationSetUp.h"
#include "app/platform/DailyTask.h"
#include "list/ListRows.h"
#include "list/RowsModel.h"
#include "settings/PasswordStore.h"
#include "util/SjisCodec.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

namespace {

const QDate Sunday(2000, 5, 14);
const QColor Silver(0xC0, 0xC0, 0xC0);

QByteArray Sjis(const QString &text)
{
    return SjisCodec::FromUnicode(text).value();
}

// A chooser that records where it was opened and gives `answer`.
struct TChooser
{
    std::optional<QString> answer;
    QStringList starts;

    TFormCfg::FolderChooser Get()
    {
        return [this](QWidget *, const QString &start) {
            starts << start;
            return answer;
        };
    }
};

// Clicks the button of a message box that reads `text`.
void Press(QDialog &box, const QString &text)
{
    const QList<QAbstractButton *> buttons = qobject_cast<QMessageBox *>(&box)->buttons();
    for (QAbstractButton *button : buttons) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button ") + text));
}

QByteArray BasicAuthorization(const QByteArray &user, const QByteArray &password)
{
    return "Authorization: Basic " + (user + ':' + password).toBase64() + "\r\n";
}

} // namespace

// The access settings dialog, on its own and driven from the main window.
class TestFormCfg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void accessDialogLayout();
    void passwordIsNeverShownOrCopied();
    void answers_data();
    void answers();
    void chooserResult_data();
    void chooserResult();
    void chooserStart_data();
    void chooserStart();
    void platformFolderDialog();
    void passwordLength_data();
    void passwordLength();
    void characterThatCannotBeStoredIsRefused_data();
    void characterThatCannotBeStoredIsRefused();
    void untouchedValuesKeepTheirBytes();
    void rowsKeepTheirStatusUntilTheNextRebuild();
    void changesDuringARun();
    void closeWarnsWhenANewPasswordCannotBeStored();
    void plainHttpWarning_data();
    void plainHttpWarning();
    void plainHttpWarningFromTheSettings();
    void plainHttpWarningFollowsTheTyping();
    void urlFields_data();
    void urlFields();
    void siteRootAndProxyReachTheWindow();
    void fullWidthInputBecomesHalfWidth_data();
    void fullWidthInputBecomesHalfWidth();
    void fullWidthConversionIsSaidOnce();
    void fullWidthPasswordIsKeptOnlyWhenConfirmed_data();
    void fullWidthPasswordIsKeptOnlyWhenConfirmed();
    void dailyTaskBoxShowsTheTimer_data();
    void dailyTaskBoxShowsTheTimer();
    void dailyTaskFollowsTheBoxAtOk_data();
    void dailyTaskFollowsTheBoxAtOk();
    void dailyTaskRefusalKeepsTheDialogOpen();

private:
    QTemporaryDir m_home;
};

void TestFormCfg::initTestCase()
{
    QVERIFY(m_home.isValid());
    IsolateUserFolders(m_home);
    SetUpApplication(*qApp);
}

void TestFormCfg::accessDialogLayout()
{
    TFormCfg d;
    QCOMPARE(d.objectName(), QStringLiteral("FormCfg"));
    QCOMPARE(d.windowTitle(), QStringLiteral("環境設定"));
    QCOMPARE(d.size(), QSize(417, 290));
    QCOMPARE(d.minimumSize(), d.maximumSize());
    QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(Button(&d, "BitBtn1")->text(), QStringLiteral("データを保存する\nフォルダの設定"));
    QVERIFY(Button(&d, "Button1")->isDefault());

    // The folder is shown and copied, but typed into only through the chooser.
    QLineEdit *edit3 = Edit(&d, "Edit3");
    QVERIFY(edit3->isReadOnly());
    QCOMPARE(edit3->palette().color(QPalette::Base), Silver);

    // The site root comes first, the proxy and the calendar last; the others keep their
    // order.
    QStringList chain;
    QWidget *widget = Edit(&d, "Edit4");
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != Edit(&d, "Edit4"));
    QCOMPARE(chain,
             QStringList({QStringLiteral("Edit4"), QStringLiteral("Edit1"), QStringLiteral("Edit2"),
                          QStringLiteral("Button1"), QStringLiteral("Button2"),
                          QStringLiteral("Edit3"), QStringLiteral("BitBtn1"),
                          QStringLiteral("Edit5"), QStringLiteral("CheckHolidays"),
                          QStringLiteral("Edit6"), QStringLiteral("CheckDailyTask")}));
    // With no daily fetch to show, its box is hidden.
    QVERIFY(Child<QCheckBox>(&d, "CheckDailyTask")->isHidden());

    // The site root row sits above the member fields, which keep their sizes.
    QCOMPARE(Child<QLabel>(&d, "Label4")->text(), QStringLiteral("接続先 URL"));
    QCOMPARE(Child<QLabel>(&d, "Label5")->text(), QStringLiteral("プロキシ"));
    QVERIFY(Edit(&d, "Edit4")->geometry().bottom() < Edit(&d, "Edit1")->geometry().top());
    for (const char *name : {"Edit1", "Edit2"})
        QCOMPARE(Edit(&d, name)->size(), QSize(121, 20));
    QCOMPARE(Edit(&d, "Edit3")->size(), QSize(289, 20));
    QCOMPARE(Button(&d, "BitBtn1")->size(), QSize(97, 33));
    // Nothing overlaps, and everything stays inside the dialog.
    const QList<QWidget *> controls = d.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (const QWidget *a : controls) {
        QVERIFY2(d.rect().contains(a->geometry()), qPrintable(a->objectName()));
        for (const QWidget *b : controls) {
            QVERIFY2(a == b || !a->geometry().intersects(b->geometry()),
                     qPrintable(a->objectName() + QLatin1Char(' ') + b->objectName()));
        }
    }

    // Filled, the site root has the focus.
    d.Fill("", "", "/tmp/", "https://www.example.jp/");
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(d.focusWidget(), Edit(&d, "Edit4"));
}

void TestFormCfg::passwordIsNeverShownOrCopied()
{
    TFormCfg d;
    d.Fill("member", "se:cret", "/tmp/", "");
    QLineEdit *edit2 = Edit(&d, "Edit2");
    QCOMPARE(edit2->echoMode(), QLineEdit::Password);

    ModalAnswerer answer;
    answer.Then([edit2](QDialog &dialog) {
        QCOMPARE(edit2->displayText(), QStringLiteral("*******"));
        const QImage shown = edit2->grab().toImage();
        QTest::keyClicks(edit2, QStringLiteral("!"));
        QCOMPARE(edit2->displayText(), QStringLiteral("********")); // the last one too
        QVERIFY(edit2->grab().toImage() != shown);

        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        edit2->selectAll();
        QTest::keyClick(edit2, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(edit2->text(), QStringLiteral("se:cret!"));
        dialog.accept();
    });
    QCOMPARE(d.exec(), int(QDialog::Accepted));
    QCOMPARE(d.Password(), QByteArray("se:cret!"));
    // Closed, the box holds the password no more.
    QVERIFY(edit2->text().isEmpty());
}

void TestFormCfg::answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("taken");

    QTest::newRow("OK takes the values") << QStringLiteral("ok") << true;
    QTest::newRow("Enter in the member number answers OK") << QStringLiteral("enter") << true;
    QTest::newRow("Cancel after choosing a folder keeps everything")
        << QStringLiteral("cancel") << false;
    QTest::newRow("Escape after choosing a folder keeps everything")
        << QStringLiteral("escape") << false;
}

void TestFormCfg::answers()
{
    QFETCH(QString, answer);
    QFETCH(bool, taken);
    if (answer == QLatin1String("enter") && TestSystem::UnderWine())
        QSKIP("under Wine the Enter key sent to the field does not press the default button");

    FormFixture fx;
    fx.WriteSettings({});
    const QString chosen = fx.Root() + QStringLiteral("/保存先");
    QVERIFY(QDir().mkpath(chosen));
    TChooser chooser{chosen, {}};
    {
        TWindows w = OpenWindows(fx, Sunday);
        w.Cfg->SetFolderChooser(chooser.Get());
        QVERIFY(Activate(w.Main.get()));

        ModalAnswerer answerer;
        answerer.Then([&](QDialog &d) {
            QVERIFY(Edit(&d, "Edit1")->text().isEmpty());
            QVERIFY(Edit(&d, "Edit2")->text().isEmpty());
            QCOMPARE(Edit(&d, "Edit3")->text(), fx.SaveDir());
            QTest::keyClicks(Edit(&d, "Edit1"), QStringLiteral("0012345"));
            Type(Edit(&d, "Edit2"), QStringLiteral("pa:ss 暗号"));
            QTest::mouseClick(Button(&d, "BitBtn1"), Qt::LeftButton);
            QCOMPARE(Edit(&d, "Edit3")->text(), chosen + QLatin1Char('/'));
            if (answer == QLatin1String("ok"))
                QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton);
            else if (answer == QLatin1String("enter"))
                QTest::keyClick(Edit(&d, "Edit1"), Qt::Key_Return);
            else if (answer == QLatin1String("cancel"))
                QTest::mouseClick(Button(&d, "Button2"), Qt::LeftButton);
            else
                QTest::keyClick(Edit(&d, "Edit1"), Qt::Key_Escape);
        });
        // The password holds kanji: OK asks before it is saved.
        if (taken)
            answerer.Then([](QDialog &box) { Press(box, QStringLiteral("はい")); });
        Action(w.Main.get(), "ActionCfg")->trigger();
        QCOMPARE(answerer.Pending(), 0);
        QCOMPARE(answerer.Unexpected, 0);
        QVERIFY(w.Cfg->isHidden());
        QVERIFY(w.Main->close());
    }

    const QByteArray ini = fx.ReadSettings();
    const QByteArray savedDir = "SaveDir=" + Sjis(taken ? chosen + QLatin1Char('/') : fx.SaveDir());
    QVERIFY2(ini.contains(savedDir), ini.constData());
    QCOMPARE(ini.contains("Name=0012345"), taken);
    // Only the sealed form of the password is written.
    QVERIFY(!ini.contains("pa:ss"));
    QVERIFY(!ini.contains(Sjis(QStringLiteral("暗号"))));

    // The next start shows what was kept.
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    ModalAnswerer answerer;
    answerer.Then([&](QDialog &d) {
        QCOMPARE(Edit(&d, "Edit1")->text(), taken ? QStringLiteral("0012345") : QString());
        QCOMPARE(Edit(&d, "Edit2")->text(), taken ? QStringLiteral("pa:ss 暗号") : QString());
        d.reject();
    });
    Action(w.Main.get(), "ActionCfg")->trigger();
    QCOMPARE(answerer.Pending(), 0);
}

void TestFormCfg::chooserResult_data()
{
    QTest::addColumn<std::optional<QString>>("chosen");
    QTest::addColumn<QString>("shown");

    const QString before = QStringLiteral("/before/");
    QTest::newRow("cancelling the chooser leaves the folder") << std::optional<QString>() << before;
    QTest::newRow("a chosen folder gets a slash")
        << std::optional<QString>(QStringLiteral("/data/Daily")) << QStringLiteral("/data/Daily/");
    QTest::newRow("the root keeps its single slash")
        << std::optional<QString>(QStringLiteral("/")) << QStringLiteral("/");
    QTest::newRow("a last character with 0x5C as its second byte still gets a slash")
        << std::optional<QString>(QStringLiteral("/data/ソフト表"))
        << QStringLiteral("/data/ソフト表/");
}

void TestFormCfg::chooserResult()
{
    QFETCH(std::optional<QString>, chosen);
    QFETCH(QString, shown);

    TFormCfg d;
    TChooser chooser{chosen, {}};
    d.SetFolderChooser(chooser.Get());
    d.Fill("", "", "/before/", "");
    ModalAnswerer answer;
    answer.Then([&shown](QDialog &dialog) {
        QTest::mouseClick(Button(&dialog, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(Edit(&dialog, "Edit3")->text(), shown);
        dialog.accept();
    });
    QCOMPARE(d.exec(), int(QDialog::Accepted));
    QCOMPARE(chooser.starts.size(), 1);
    QCOMPARE(d.SaveDir(), Sjis(shown));
}

void TestFormCfg::chooserStart_data()
{
    QTest::addColumn<QString>("saveDir");
    QTest::addColumn<QString>("start");

    QTest::newRow("an existing save folder is where the chooser opens")
        << QStringLiteral("<root>/save/") << QStringLiteral("<root>/save/");
    QTest::newRow("a save folder not made yet opens the folder it will be made in")
        << QStringLiteral("<root>/save/quarvin/") << QStringLiteral("<root>/save");
    QTest::newRow("several levels missing open the nearest folder that is there")
        << QStringLiteral("<root>/save/a/b/c/") << QStringLiteral("<root>/save");
    QTest::newRow("a save folder that is a file opens the folder the file is in")
        << QStringLiteral("<root>/file") << QStringLiteral("<root>");
    QTest::newRow("an empty save folder (bare file names) opens the current folder")
        << QString() << QStringLiteral("<cwd>");
}

void TestFormCfg::chooserStart()
{
    QFETCH(QString, saveDir);
    QFETCH(QString, start);

    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("save")));
    QFile file(root.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    saveDir.replace(QStringLiteral("<root>"), root.path());
    start.replace(QStringLiteral("<root>"), root.path());
    start.replace(QStringLiteral("<cwd>"), QDir::currentPath());

    TFormCfg d;
    TChooser chooser;
    d.SetFolderChooser(chooser.Get());
    d.Fill("", "", Sjis(saveDir), "");
    ModalAnswerer answer;
    answer.Then([](QDialog &dialog) {
        QTest::mouseClick(Button(&dialog, "BitBtn1"), Qt::LeftButton);
        dialog.reject();
    });
    d.exec();
    QCOMPARE(chooser.starts, QStringList{start});
}

void TestFormCfg::platformFolderDialog()
{
    if (TestSystem::UnderWine())
        QSKIP("Wine's folder dialog does not take a selection made through its widgets");
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("start/sub")));
    const QString start = root.path() + QStringLiteral("/start/");

    TFormCfg d;
    d.Fill("", "", Sjis(start), "");
    ModalAnswerer answer;
    answer
        .Then([](QDialog &dialog) {
            QTest::mouseClick(Button(&dialog, "BitBtn1"), Qt::LeftButton);
            QTest::mouseClick(Button(&dialog, "BitBtn1"), Qt::LeftButton);
            dialog.accept();
        })
        .Then([&start](QDialog &chooser) {
            auto *files = qobject_cast<QFileDialog *>(&chooser);
            QVERIFY(files);
            QCOMPARE(files->directory().absolutePath() + QLatin1Char('/'), start);
            files->reject();
        })
        .Then([](QDialog &chooser) {
            auto *files = qobject_cast<QFileDialog *>(&chooser);
            QVERIFY(files);
            files->selectFile(QStringLiteral("sub"));
            chooser.accept(); // QFileDialog::accept, through the base
        });
    QCOMPARE(d.exec(), int(QDialog::Accepted));
    QCOMPARE(answer.Pending(), 0);
    QCOMPARE(d.SaveDir(), Sjis(start + QStringLiteral("sub/")));
}

void TestFormCfg::passwordLength_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");

    // The longest password this system's store keeps (an odd number of bytes).
    const int max = int(PasswordStore::MaxPasswordBytes);
    static_assert(PasswordStore::MaxPasswordBytes % 2 == 1);
    const QString a = QStringLiteral("a");
    const QString wide = QStringLiteral("あ"); // two bytes in Shift-JIS
    QTest::newRow("the longest is kept") << a.repeated(max) << true;
    QTest::newRow("one byte more is refused") << a.repeated(max + 1) << false;
    QTest::newRow("double-byte characters and one more byte to the longest are kept")
        << wide.repeated(max / 2) + a << true;
    QTest::newRow("double-byte characters one byte over the longest are refused")
        << wide.repeated(max / 2 + 1) << false;
}

void TestFormCfg::passwordLength()
{
    QFETCH(QString, password);
    QFETCH(bool, accepted);

    FormFixture fx;
    {
        TWindows w = OpenWindows(fx, Sunday);
        QVERIFY(Activate(w.Main.get()));
        QString message;
        ModalAnswerer answer;
        answer.Then([&](QDialog &d) {
            Edit(&d, "Edit1")->setText(QStringLiteral("member"));
            Edit(&d, "Edit2")->setText(password);
            QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton);
            if (accepted)
                return;
            QVERIFY(d.isVisible());
            QCOMPARE(Edit(&d, "Edit2")->text(), password);
            d.reject();
        });
        if (!accepted) {
            answer.Then([&message](QDialog &box) {
                message = qobject_cast<QMessageBox *>(&box)->text();
                box.accept();
            });
        } else if (password.contains(QChar(u'あ'))) {
            // Kana in a password are asked about before it is kept.
            answer.Then([](QDialog &box) { Press(box, QStringLiteral("はい")); });
        }
        Action(w.Main.get(), "ActionCfg")->trigger();
        QCOMPARE(answer.Pending(), 0);
        QCOMPARE(answer.Unexpected, 0);
        if (!accepted)
            QVERIFY2(message.contains(QString::number(PasswordStore::MaxPasswordBytes)),
                     qPrintable(message));
        QVERIFY(w.Main->close());
    }

    // What was kept comes back whole from the settings file.
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    ModalAnswerer answer;
    answer.Then([&](QDialog &d) {
        QCOMPARE(Edit(&d, "Edit1")->text(), accepted ? QStringLiteral("member") : QString());
        QCOMPARE(Edit(&d, "Edit2")->text(), accepted ? password : QString());
        d.reject();
    });
    Action(w.Main.get(), "ActionCfg")->trigger();
    QCOMPARE(answer.Pending(), 0);
}

void TestFormCfg::characterThatCannotBeStoredIsRefused_data()
{
    QTest::addColumn<QByteArray>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("named");

    QTest::newRow("an emoji in the member number")
        << QByteArray("Edit1") << QString::fromUtf16(u"No😀1") << QStringLiteral("会員番号")
        << QString::fromUtf16(u"「😀」(U+1F600)");
    // The message must not show any character of a password.
    QTest::newRow("an emoji in the password is refused without showing it")
        << QByteArray("Edit2") << QString::fromUtf16(u"pw😀x") << QStringLiteral("パスワード")
        << QString();
    QTest::newRow("an accented letter in the chosen folder")
        << QByteArray("Edit3") << QString::fromUtf16(u"/data/café")
        << QStringLiteral("データを保存するフォルダ") << QString::fromUtf16(u"「é」(U+00E9)");
    QTest::newRow("a line break in the member number")
        << QByteArray("Edit1") << QStringLiteral("No\n1") << QStringLiteral("会員番号")
        << QStringLiteral("改行 (CR、LF) と NUL 文字は使えません");
    QTest::newRow("a NUL in the password, not shown either")
        << QByteArray("Edit2") << (QStringLiteral("pw") + QChar(u'\0') + u'x')
        << QStringLiteral("パスワード") << QString();
    QTest::newRow("a CR in the chosen folder's name")
        << QByteArray("Edit3") << QStringLiteral("/data/a\rb")
        << QStringLiteral("データを保存するフォルダ")
        << QStringLiteral("改行 (CR、LF) と NUL 文字は使えません");
}

void TestFormCfg::characterThatCannotBeStoredIsRefused()
{
    QFETCH(QByteArray, edit);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QString, named);

    TFormCfg d;
    TChooser chooser{typed, {}};
    d.SetFolderChooser(chooser.Get());
    d.Fill("member", "secret", "/before/", "");
    QString message;
    ModalAnswerer answer;
    answer
        .Then([&](QDialog &dialog) {
            if (edit == "Edit3")
                QTest::mouseClick(Button(&dialog, "BitBtn1"), Qt::LeftButton);
            else
                Edit(&dialog, edit.constData())->setText(typed);
            const QString shown = Edit(&dialog, edit.constData())->text();
            QTest::mouseClick(Button(&dialog, "Button1"), Qt::LeftButton); // the box below
            QVERIFY(dialog.isVisible());
            QCOMPARE(Edit(&dialog, edit.constData())->text(), shown);
            QCOMPARE(dialog.focusWidget(), Edit(&dialog, edit.constData()));
            dialog.reject();
        })
        .Then([&message](QDialog &box) {
            message = qobject_cast<QMessageBox *>(&box)->text();
            box.accept();
        });
    QCOMPARE(d.exec(), int(QDialog::Rejected));
    QCOMPARE(answer.Pending(), 0);
    QVERIFY2(message.startsWith(field), qPrintable(message));
    if (named.isEmpty()) {
        for (const QChar c : QString::fromUtf16(u"pw😀x"))
            QVERIFY2(!message.contains(c), qPrintable(message));
    } else {
        QVERIFY2(message.contains(named), qPrintable(message));
    }
}

void TestFormCfg::untouchedValuesKeepTheirBytes()
{
    // Bytes without a character, and a character with two Shift-JIS codes.
    const QByteArray user = "No\x85\x40";
    const QByteArray password = "\xff\x80pw";
    const QByteArray saveDir = "/data/\xed\x40/";

    TFormCfg d;
    d.Fill(user, password, saveDir, "");
    ModalAnswerer answer;
    answer.Then([](QDialog &dialog) { dialog.accept(); });
    QCOMPARE(d.exec(), int(QDialog::Accepted));
    QCOMPARE(d.UserName(), user);
    QCOMPARE(d.Password(), password);
    QCOMPARE(d.SaveDir(), saveDir);
}

void TestFormCfg::rowsKeepTheirStatusUntilTheNextRebuild()
{
    FormFixture fx;
    fx.WriteSettings({{"Daily", "d/A%0D.txt", "1111111"}});
    const QString other = fx.Root() + QStringLiteral("/other");
    QVERIFY(QDir().mkpath(other));
    QFile file(other + QStringLiteral("/A20000514.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    TWindows w = OpenWindows(fx, Sunday);
    TChooser chooser{other, {}};
    w.Cfg->SetFolderChooser(chooser.Get());
    QVERIFY(Activate(w.Main.get()));
    RowsModel *rows = Rows(w.Main.get());
    QCOMPARE(rows->Row(0).Caption, RowCaption::ToFetch());

    ModalAnswerer answer;
    answer.Then([](QDialog &d) {
        QTest::mouseClick(Button(&d, "BitBtn1"), Qt::LeftButton);
        d.accept();
    });
    Action(w.Main.get(), "ActionCfg")->trigger();
    QCOMPARE(answer.Pending(), 0);
    QCOMPARE(rows->Row(0).Caption, RowCaption::ToFetch());
    QVERIFY(rows->Row(0).Checked);

    auto *picker = Child<QDateEdit>(w.Main.get(), "DateTimePicker1");
    picker->setDate(Sunday.addDays(7));
    picker->setDate(Sunday);
    QCOMPARE(rows->Row(0).Caption, RowCaption::Fetched());
}

void TestFormCfg::changesDuringARun()
{
    // The first file waits at the server until the dialog has been answered.
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(
        ServerScript().Send("HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\n").Hold().Send("A"));
    server.AddReply(ServerScript().Send("HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nB"));
    FormFixture fx;
    fx.WriteSettings({{"A", "a/A%0D.txt", "1111111"}, {"B", "b/B%0D.txt", "1111111"}},
                     server.Url("/"));
    const QString newDir = fx.Root() + QStringLiteral("/new");
    QVERIFY(QDir().mkpath(newDir));

    TWindows w = OpenWindows(fx, Sunday);
    TChooser chooser{newDir, {}};
    w.Cfg->SetFolderChooser(chooser.Get());
    QVERIFY(Activate(w.Main.get()));
    QAction *cfg = Action(w.Main.get(), "ActionCfg");
    QAction *execGet = Action(w.Main.get(), "ActionExecGet");

    ModalAnswerer answer;
    answer.Then([](QDialog &d) {
        Edit(&d, "Edit1")->setText(QStringLiteral("old"));
        Edit(&d, "Edit2")->setText(QStringLiteral("oldpass"));
        d.accept();
    });
    cfg->trigger();

    execGet->trigger();
    QTRY_COMPARE(server.Requests().size(), 1);
    QVERIFY(server.Requests().at(0).contains(BasicAuthorization("old", "oldpass")));

    // Open during the run: new credentials and a new folder.
    QVERIFY(cfg->isEnabled());
    answer.Then([](QDialog &d) {
        Edit(&d, "Edit1")->setText(QStringLiteral("new"));
        Edit(&d, "Edit2")->setText(QStringLiteral("newpass"));
        QTest::mouseClick(Button(&d, "BitBtn1"), Qt::LeftButton);
        d.accept();
    });
    cfg->trigger();
    QCOMPARE(answer.Pending(), 0);
    QVERIFY(!execGet->isEnabled()); // still running

    // Both files are moved after the dialog closed: into the new folder. The run goes on
    // with the credentials it started with.
    server.Release();
    QTRY_VERIFY(execGet->isEnabled());
    RowsModel *rows = Rows(w.Main.get());
    QCOMPARE(rows->Row(0).Result, QByteArray("OK"));
    QCOMPARE(rows->Row(1).Result, QByteArray("OK"));
    for (const char *name : {"A20000514.txt", "B20000514.txt"}) {
        QVERIFY2(QFile::exists(newDir + QLatin1Char('/') + QLatin1String(name)), name);
        QVERIFY2(!QFile::exists(fx.SaveDir() + QLatin1String(name)), name);
    }
    QCOMPARE(server.Requests().size(), 2);
    QVERIFY(server.Requests().at(1).contains(BasicAuthorization("old", "oldpass")));

    // The next run sends the new ones.
    rows->SetChecked(1, true);
    execGet->trigger();
    QTRY_VERIFY(execGet->isEnabled());
    QCOMPARE(server.Requests().size(), 3);
    QVERIFY(server.Requests().at(2).contains(BasicAuthorization("new", "newpass")));
    QCOMPARE(answer.Unexpected, 0);
}

void TestFormCfg::closeWarnsWhenANewPasswordCannotBeStored()
{
    FormFixture fx;
    fx.WriteSettings({});
    const QByteArray older = "V1cxV2JXSXpTbXdo"; // the older form of "before"
    {
        QFile file(fx.Paths.SettingsFile);
        QVERIFY(file.open(QIODevice::Append));
        file.write("[User]\nName=M1\nPass=" + older + "\n");
    }
    if (fx.Paths.KeyFile.isEmpty())
        QSKIP("this system's password store has no key file that could fail");
    // A folder where the key file goes: the key can be neither read nor made.
    QVERIFY(QDir().mkpath(fx.Paths.KeyFile));

    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    QStringList warnings;
    const auto warned = [&](QDialog &d) {
        warnings << static_cast<QMessageBox &>(d).text();
        d.accept();
    };
    ModalAnswerer answerer;
    answerer.Then([&](QDialog &d) {
        QCOMPARE(Edit(&d, "Edit2")->text(), QStringLiteral("before"));
        Edit(&d, "Edit2")->setText(QStringLiteral("after"));
        QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton);
    });
    // OK saves at once and tells; the saves of later commands do not tell again.
    answerer.Then(warned);
    Action(w.Main.get(), "ActionCfg")->trigger();
    QCOMPARE(answerer.Pending(), 0);
    answerer.Then([](QDialog &d) { QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton); });
    Action(w.Main.get(), "ActionItemAdd")->trigger();
    QCOMPARE(answerer.Pending(), 0);
    QCOMPARE(answerer.Unexpected, 0);

    answerer.Then(warned);
    // The window closes: everything else is kept, and the user is told again.
    QVERIFY(w.Main->close());
    QCOMPARE(answerer.Pending(), 0);
    QCOMPARE(warnings.size(), 2);
    for (const QString &warning : warnings) {
        QVERIFY2(warning.contains(fx.Paths.KeyFile), qPrintable(warning));
        QVERIFY2(warning.contains(QStringLiteral("変更したパスワードは保存されていません")),
                 qPrintable(warning));
        QVERIFY(!warning.contains(QLatin1String("after")));
    }
    QVERIFY(fx.ReadSettings().contains("Pass=" + older + "\n"));
}

void TestFormCfg::plainHttpWarning_data()
{
    QTest::addColumn<QByteArray>("homeUrl");
    QTest::addColumn<bool>("shown");

    QTest::newRow("http to another machine") << QByteArray("http://www.example.jp/data/") << true;
    QTest::newRow("a URL without a scheme goes over plain http too")
        << QByteArray("www.example.jp/data/") << true;
    QTest::newRow("https") << QByteArray("https://www.example.jp/data/") << false;
    QTest::newRow("http on this machine") << QByteArray("http://127.0.0.1:8080/") << false;
}

void TestFormCfg::plainHttpWarning()
{
    QFETCH(QByteArray, homeUrl);
    QFETCH(bool, shown);

    TFormCfg d;
    auto *warning = Child<QLabel>(&d, "Label3");
    QVERIFY(warning);
    // Each showing decides afresh.
    d.Fill("member", "secret", "/tmp/",
           shown ? QByteArray("https://www.example.jp/") : QByteArray("http://www.example.jp/"));
    QCOMPARE(!warning->isHidden(), !shown);
    d.Fill("member", "secret", "/tmp/", homeUrl);
    QCOMPARE(!warning->isHidden(), shown);

    // One line between the member fields and the folder button, its text whole.
    const QRect line = warning->geometry();
    QVERIFY(line.top() >= Edit(&d, "Edit1")->geometry().bottom());
    QVERIFY(line.bottom() < Button(&d, "BitBtn1")->geometry().top());
    QVERIFY(line.right() < d.width());
    QVERIFY2(warning->fontMetrics().horizontalAdvance(warning->text()) <= line.width(),
             qPrintable(warning->text()));
    // It says what travels unencrypted, not that the stored password is.
    QCOMPARE(warning->text(),
             QStringLiteral("http:// では会員番号とパスワードが暗号化されずに送信されます"));
    QVERIFY(warning->toolTip().contains(QStringLiteral("https://")));
}

void TestFormCfg::plainHttpWarningFromTheSettings()
{
    FormFixture fx;
    fx.WriteSettings({}, "http://www.example.jp/data/");
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    bool shown = false;
    ModalAnswerer answer;
    answer.Then([&shown](QDialog &d) {
        shown = Child<QLabel>(&d, "Label3")->isVisible();
        d.reject();
    });
    Action(w.Main.get(), "ActionCfg")->trigger();
    QCOMPARE(answer.Pending(), 0);
    QVERIFY(shown);
}

void TestFormCfg::plainHttpWarningFollowsTheTyping()
{
    TFormCfg d;
    d.Fill("member", "secret", "/tmp/", "https://www.example.jp/");
    auto *warning = Child<QLabel>(&d, "Label3");
    QLineEdit *edit4 = Edit(&d, "Edit4");
    ModalAnswerer answer;
    answer.Then([&](QDialog &dialog) {
        QVERIFY(!warning->isVisible());
        edit4->selectAll();
        QTest::keyClicks(edit4, QStringLiteral("http://www.example.jp/"));
        QVERIFY(warning->isVisible());
        // One letter more, and the URL is https again.
        edit4->setCursorPosition(4);
        QTest::keyClicks(edit4, QStringLiteral("s"));
        QCOMPARE(edit4->text(), QStringLiteral("https://www.example.jp/"));
        QVERIFY(!warning->isVisible());
        edit4->setText(QStringLiteral(" www.example.jp "));
        QVERIFY(warning->isVisible());
        edit4->setText(QStringLiteral("http://localhost:8080/"));
        QVERIFY(!warning->isVisible());
        // Text the fetch could not use sends nothing anywhere.
        edit4->setText(QStringLiteral("ftp://www.example.jp/"));
        QVERIFY(!warning->isVisible());
        dialog.reject();
    });
    QCOMPARE(d.exec(), int(QDialog::Rejected));
    QCOMPARE(answer.Pending(), 0);
}

void TestFormCfg::urlFields_data()
{
    QTest::addColumn<QByteArray>("edit");
    QTest::addColumn<QByteArray>("filled");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("taken"); // when the dialog closes with OK
    QTest::addColumn<QString>("message");  // when it refuses

    const QByteArray site = "http://www.example.jp/";
    auto ok = [](const char *tag, const char *edit, const QByteArray &filled, const QString &typed,
                 const QByteArray &taken) {
        QTest::newRow(tag) << QByteArray(edit) << filled << typed << taken << QString();
    };
    auto refused = [](const char *tag, const char *edit, const QByteArray &filled,
                      const QString &typed, const QString &message) {
        QTest::newRow(tag) << QByteArray(edit) << filled << typed << QByteArray() << message;
    };

    ok("site root: https kept", "Edit4", site, QStringLiteral("https://data.example.jp/d/"),
       "https://data.example.jp/d/");
    ok("site root: a final slash added", "Edit4", site, QStringLiteral("https://data.example.jp/d"),
       "https://data.example.jp/d/");
    ok("site root: no scheme means http", "Edit4", site, QStringLiteral(" data.example.jp:8080 "),
       "http://data.example.jp:8080/");
    ok("site root: a Japanese folder", "Edit4", site,
       QStringLiteral("https://data.example.jp/日次"),
       Sjis(QStringLiteral("https://data.example.jp/日次/")));
    // A value the user did not touch is kept byte for byte, even one the check would change.
    ok("site root: left as filled", "Edit4", "http://www.example.jp/prefix_",
       QStringLiteral("http://www.example.jp/prefix_"), "http://www.example.jp/prefix_");
    refused("site root: empty", "Edit4", site, QString(),
            QStringLiteral("接続先 URL が正しくありません。URL が入っていません"));
    refused("site root: another scheme", "Edit4", site, QStringLiteral("ftp://data.example.jp/"),
            QStringLiteral("接続先 URL が正しくありません。「ftp://」の URL は使えません"));
    refused("site root: no host", "Edit4", site, QStringLiteral("https:///d/"),
            QStringLiteral("ホスト名がありません"));
    refused("site root: a bad port", "Edit4", site, QStringLiteral("http://data.example.jp:80a/"),
            QStringLiteral("ポート番号「80a」が正しくありません"));
    refused("site root: member credentials", "Edit4", site,
            QStringLiteral("https://0012345:pw@data.example.jp/"),
            QStringLiteral("会員番号とパスワードの欄に入れてください"));
    refused(
        "site root: a character Shift-JIS cannot hold", "Edit4", site,
        QString::fromUtf16(u"https://data.example.jp/😀/"),
        QString::fromUtf16(
            u"接続先 URLに使えない文字があります。Shift-JIS で表せない文字は使えません: 「😀」"));
    refused("site root: a line break", "Edit4", site, QStringLiteral("https://a.jp/\nx"),
            QStringLiteral("改行 (CR、LF) と NUL 文字は使えません"));

    ok("proxy: empty takes the environment", "Edit5", "http://old.example.jp:3128", QString(), "");
    ok("proxy: a dash means none", "Edit5", "", QStringLiteral("-"), "-");
    ok("proxy: host and port", "Edit5", "", QStringLiteral("proxy.example.jp:3128"),
       "http://proxy.example.jp:3128");
    ok("proxy: a final slash is kept", "Edit5", "", QStringLiteral("http://proxy.example.jp:3128/"),
       "http://proxy.example.jp:3128/");
    refused("proxy: https", "Edit5", "", QStringLiteral("https://proxy.example.jp:3128"),
            QStringLiteral("プロキシの設定が正しくありません。プロキシには http:// の URL だけ"));
    refused(
        "proxy: credentials", "Edit5", "", QStringLiteral("http://u:pw@proxy.example.jp:3128"),
        QStringLiteral("プロキシのパスワードは環境変数 https_proxy (http_proxy) にだけ書けます"));
    refused("proxy: a path", "Edit5", "", QStringLiteral("http://proxy.example.jp:3128/p"),
            QStringLiteral("ホスト名とポート番号だけ"));
    refused("proxy: a character Shift-JIS cannot hold", "Edit5", "",
            QString::fromUtf16(u"http://prox😀y:3128"),
            QString::fromUtf16(
                u"プロキシに使えない文字があります。Shift-JIS で表せない文字は使えません: 「😀」"));
}

void TestFormCfg::urlFields()
{
    QFETCH(QByteArray, edit);
    QFETCH(QByteArray, filled);
    QFETCH(QString, typed);
    QFETCH(QByteArray, taken);
    QFETCH(QString, message);

    const bool site = edit == "Edit4";
    const QByteArray homeUrl = site ? filled : QByteArray("https://www.example.jp/");
    const QByteArray proxyUrl = site ? QByteArray() : filled;
    TFormCfg d;
    d.Fill("member", "secret", "/tmp/", homeUrl, proxyUrl);
    QString shown;
    ModalAnswerer answer;
    answer.Then([&](QDialog &dialog) {
        QLineEdit *box = Edit(&dialog, edit.constData());
        if (typed != box->text())
            box->setText(typed);
        QTest::mouseClick(Button(&dialog, "Button1"), Qt::LeftButton);
        if (message.isEmpty())
            return;
        // Refused: the dialog stays open with the text as typed, the focus on the box.
        QVERIFY(dialog.isVisible());
        QCOMPARE(box->text(), typed);
        QCOMPARE(dialog.focusWidget(), box);
        dialog.reject();
    });
    if (!message.isEmpty()) {
        answer.Then([&shown](QDialog &box) {
            shown = qobject_cast<QMessageBox *>(&box)->text();
            box.accept();
        });
    }
    const int result = d.exec();
    QCOMPARE(answer.Pending(), 0);
    QCOMPARE(answer.Unexpected, 0);
    if (!message.isEmpty()) {
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY2(shown.contains(message), qPrintable(shown));
        QVERIFY2(!shown.contains(QLatin1String("pw")), qPrintable(shown));
        return;
    }
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(site ? d.HomeUrl() : d.ProxyUrl(), taken);
    // The other URL is kept as it was filled.
    QCOMPARE(site ? d.ProxyUrl() : d.HomeUrl(), site ? proxyUrl : homeUrl);
}

void TestFormCfg::siteRootAndProxyReachTheWindow()
{
    FormFixture fx;
    fx.WriteSettings({{"Daily", "d/A%0D.txt", "1111111"}}, "http://www.example.jp/");
    {
        TWindows w = OpenWindows(fx, Sunday);
        QVERIFY(Activate(w.Main.get()));
        ModalAnswerer answer;
        answer.Then([](QDialog &d) {
            QCOMPARE(Edit(&d, "Edit4")->text(), QStringLiteral("http://www.example.jp/"));
            QVERIFY(Edit(&d, "Edit5")->text().isEmpty());
            Edit(&d, "Edit4")->setText(QStringLiteral("https://data.example.jp/member"));
            Edit(&d, "Edit5")->setText(QStringLiteral("-"));
            QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton);
        });
        Action(w.Main.get(), "ActionCfg")->trigger();
        QCOMPARE(answer.Pending(), 0);

        // The property dialog shows the new site root at once.
        SelectRow(w.Main.get(), 0);
        QString shownRoot;
        answer.Then([&shownRoot](QDialog &d) {
            shownRoot = Edit(&d, "Edit3")->text();
            d.reject();
        });
        Action(w.Main.get(), "ActionItemProperty")->trigger();
        QCOMPARE(answer.Pending(), 0);
        QCOMPARE(shownRoot, QStringLiteral("https://data.example.jp/member/"));
        QCOMPARE(answer.Unexpected, 0);
        QVERIFY(w.Main->close());
    }
    const QByteArray ini = fx.ReadSettings();
    QVERIFY2(ini.contains("[HP]\nURL=https://data.example.jp/member/\n"), ini.constData());
    QVERIFY2(ini.contains("[Proxy]\nURL=-\n"), ini.constData());

    // The next start fills the dialog with them.
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    ModalAnswerer answer;
    answer.Then([](QDialog &d) {
        QCOMPARE(Edit(&d, "Edit4")->text(), QStringLiteral("https://data.example.jp/member/"));
        QCOMPARE(Edit(&d, "Edit5")->text(), QStringLiteral("-"));
        QVERIFY(!Child<QLabel>(&d, "Label3")->isVisible());
        d.reject();
    });
    Action(w.Main.get(), "ActionCfg")->trigger();
    QCOMPARE(answer.Pending(), 0);
}

void TestFormCfg::fullWidthInputBecomesHalfWidth_data()
{
    QTest::addColumn<QByteArray>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("said"); // the box's text, empty for none

    const QString number = QStringLiteral("「会員番号」の全角英数字を半角に直しました。");
    QTest::newRow("a member number typed with the input method on")
        << QByteArray("Edit1") << QStringLiteral("００１２３４５") << QStringLiteral("0012345")
        << number;
    QTest::newRow("a site root typed full-width is not taken for a host name")
        << QByteArray("Edit4") << QStringLiteral("ｈｔｔｐｓ：／／ｗｗｗ．ｅｘａｍｐｌｅ．ｊｐ／")
        << QStringLiteral("https://www.example.jp/")
        << QStringLiteral("「接続先 URL」の全角英数字を半角に直しました。");
    QTest::newRow("a proxy") << QByteArray("Edit5")
                             << QStringLiteral("ｈｔｔｐ：／／ｐｒｏｘｙ．ｅｘａｍｐｌｅ：３１２８")
                             << QStringLiteral("http://proxy.example:3128")
                             << QStringLiteral("「プロキシ」の全角英数字を半角に直しました。");
    QTest::newRow("the ends of the range, ！ and ～, and the ideographic space")
        << QByteArray("Edit1") << QStringLiteral("！　～") << QStringLiteral("! ~") << number;
    QTest::newRow("a half-width member number is taken with nothing said")
        << QByteArray("Edit1") << QStringLiteral("0012345") << QStringLiteral("0012345")
        << QString();
    QTest::newRow("kana, kanji and half-width katakana are not ASCII and stay")
        << QByteArray("Edit1") << QStringLiteral("会員ｶｲｲﾝ１") << QStringLiteral("会員ｶｲｲﾝ1")
        << number;
    QTest::newRow("just past the range: the half-width ideographic full stop stays")
        << QByteArray("Edit1") << QStringLiteral("｡12") << QStringLiteral("｡12") << QString();
}

void TestFormCfg::fullWidthInputBecomesHalfWidth()
{
    QFETCH(QByteArray, edit);
    QFETCH(QString, typed);
    QFETCH(QString, taken);
    QFETCH(QString, said);

    TFormCfg d;
    d.Fill("member", "secret", "/tmp/", "http://127.0.0.1/");
    QStringList boxes;
    ModalAnswerer answer;
    answer.Then([&](QDialog &dialog) {
        Edit(&dialog, edit.constData())->clear();
        Type(Edit(&dialog, edit.constData()), typed);
        QTest::mouseClick(Button(&dialog, "Button1"), Qt::LeftButton);
    });
    if (!said.isEmpty()) {
        answer.Then([&boxes](QDialog &box) {
            boxes << qobject_cast<QMessageBox *>(&box)->text();
            box.accept();
        });
    }
    QCOMPARE(d.exec(), int(QDialog::Accepted));
    QCOMPARE(answer.Pending(), 0);
    QCOMPARE(answer.Unexpected, 0);
    QCOMPARE(boxes, said.isEmpty() ? QStringList() : QStringList{said});
    QCOMPARE(Edit(&d, edit.constData())->text(), taken);
    const QByteArray value = edit == "Edit1"   ? d.UserName()
                             : edit == "Edit4" ? d.HomeUrl()
                                               : d.ProxyUrl();
    QCOMPARE(value, Sjis(taken));
}

// Converted fields are named in one box, and only once: an OK refused for another reason and
// pressed again says nothing more. The password stays as typed.
void TestFormCfg::fullWidthConversionIsSaidOnce()
{
    TFormCfg d;
    d.Fill("", "", "/tmp/", "http://127.0.0.1/");
    QStringList boxes;
    const auto record = [&boxes](QDialog &box) {
        boxes << qobject_cast<QMessageBox *>(&box)->text();
        box.accept();
    };
    ModalAnswerer answer;
    answer
        .Then([](QDialog &dialog) {
            Edit(&dialog, "Edit1")->setText(QStringLiteral("００１"));
            Edit(&dialog, "Edit4")->setText(QStringLiteral("ｈｔｔｐ：／／１２７．０．０．１／"));
            Edit(&dialog, "Edit5")->setText(QStringLiteral("ｓｏｃｋｓ５：／／ｐｒｏｘｙ"));
            Edit(&dialog, "Edit2")->setText(QStringLiteral("pass"));
            QTest::mouseClick(Button(&dialog, "Button1"), Qt::LeftButton); // two boxes
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.focusWidget(), Edit(&dialog, "Edit5"));
            Edit(&dialog, "Edit5")->setText(QStringLiteral("-"));
            QTest::mouseClick(Button(&dialog, "Button1"), Qt::LeftButton);
        })
        .Then(record)
        .Then(record);
    QCOMPARE(d.exec(), int(QDialog::Accepted));
    QCOMPARE(answer.Pending(), 0);
    QCOMPARE(answer.Unexpected, 0);
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(
        boxes[0],
        QStringLiteral("「接続先 URL」「会員番号」「プロキシ」の全角英数字を半角に直しました。"));
    QVERIFY2(boxes[1].startsWith(QStringLiteral("プロキシの設定が正しくありません。")),
             qPrintable(boxes[1]));
    QCOMPARE(d.UserName(), QByteArray("001"));
    QCOMPARE(d.HomeUrl(), QByteArray("http://127.0.0.1/"));
    QCOMPARE(d.ProxyUrl(), QByteArray("-"));
    QCOMPARE(d.Password(), QByteArray("pass"));
}

void TestFormCfg::fullWidthPasswordIsKeptOnlyWhenConfirmed_data()
{
    QTest::addColumn<QByteArray>("filled");
    QTest::addColumn<QString>("typed"); // empty: left as filled
    QTest::addColumn<QString>("press"); // the answer to the question; empty: no question
    QTest::addColumn<bool>("accepted");

    QTest::newRow("full-width letters, saved as typed after はい")
        << QByteArray("old") << QStringLiteral("ｐａｓｓ") << QStringLiteral("はい") << true;
    QTest::newRow("いいえ keeps the dialog open at the password")
        << QByteArray("old") << QStringLiteral("ｐａｓｓ") << QStringLiteral("いいえ") << false;
    QTest::newRow("kana are full-width too")
        << QByteArray("old") << QStringLiteral("ぱすわーど") << QStringLiteral("はい") << true;
    QTest::newRow("an ideographic space alone asks")
        << QByteArray("old") << QStringLiteral("pa　ss") << QStringLiteral("はい") << true;
    QTest::newRow("a half-width password asks nothing")
        << QByteArray("old") << QStringLiteral("pa ss!~") << QString() << true;
    QTest::newRow("half-width katakana ask nothing")
        << QByteArray("old") << QStringLiteral("ﾊﾟｽ") << QString() << true;
    QTest::newRow("a stored password left as it is asks nothing")
        << Sjis(QStringLiteral("ｐｗ")) << QString() << QString() << true;
}

void TestFormCfg::fullWidthPasswordIsKeptOnlyWhenConfirmed()
{
    QFETCH(QByteArray, filled);
    QFETCH(QString, typed);
    QFETCH(QString, press);
    QFETCH(bool, accepted);

    TFormCfg d;
    d.Fill("member", filled, "/tmp/", "http://127.0.0.1/");
    QString question;
    ModalAnswerer answer;
    answer.Then([&](QDialog &dialog) {
        if (!typed.isEmpty()) {
            Edit(&dialog, "Edit2")->clear();
            Type(Edit(&dialog, "Edit2"), typed);
        }
        QTest::mouseClick(Button(&dialog, "Button1"), Qt::LeftButton);
        if (!accepted) {
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.focusWidget(), Edit(&dialog, "Edit2"));
            QCOMPARE(Edit(&dialog, "Edit2")->text(), typed);
            dialog.reject();
        }
    });
    if (!press.isEmpty()) {
        answer.Then([&](QDialog &box) {
            question = qobject_cast<QMessageBox *>(&box)->text();
            Press(box, press);
        });
    }
    QCOMPARE(d.exec(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(answer.Pending(), 0);
    QCOMPARE(answer.Unexpected, 0);
    if (!press.isEmpty())
        QCOMPARE(question,
                 QStringLiteral("パスワードに全角文字が含まれています。このまま保存しますか？"));
    if (accepted)
        QCOMPARE(d.Password(), typed.isEmpty() ? filled : Sjis(typed));
}

Q_DECLARE_METATYPE(FakeSystemctl::TState)

// The box 「毎日自動で取得する」 shows what the system says of the daily fetch each time the
// dialog is filled; when that cannot be told, it is disabled and its tool tip says why.
void TestFormCfg::dailyTaskBoxShowsTheTimer_data()
{
    QTest::addColumn<FakeSystemctl::TState>("state");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("tip");

    using S = FakeSystemctl::TState;
    QTest::newRow("an enabled timer ticks the box")
        << S::Enabled << true << true << QStringLiteral("自動で取得します");
    QTest::newRow("a disabled one leaves it unticked")
        << S::Disabled << true << false << QStringLiteral("自動で取得します");
    QTest::newRow("a timer that is not installed disables the box and says so")
        << S::NotInstalled << false << false
        << QStringLiteral("quarvin-fetch.timer が入っていないため");
    QTest::newRow("a masked timer disables it with systemd's word")
        << S::Masked << false << false << QStringLiteral("masked");
    QTest::newRow("without systemctl the box is disabled and says why")
        << S::Absent << false << false << QStringLiteral("systemctl がないため");
}

void TestFormCfg::dailyTaskBoxShowsTheTimer()
{
#ifdef Q_OS_WIN
    QSKIP("the systemd timer is Linux's; the scheduled task is tested in platform_daily_task");
#endif
    QFETCH(FakeSystemctl::TState, state);
    QFETCH(bool, enabled);
    QFETCH(bool, checked);
    QFETCH(QString, tip);

    FakeSystemctl systemctl(state);
    TFormCfg d;
    d.UseDailyTask(std::make_unique<DailyTask>(QString()));
    d.Fill("", "", "/tmp/", "");
    QCheckBox *box = Child<QCheckBox>(&d, "CheckDailyTask");
    QVERIFY(!box->isHidden());
    QCOMPARE(box->text(), QStringLiteral("毎日自動で取得する"));
    QCOMPARE(box->isEnabled(), enabled);
    QCOMPARE(box->isChecked(), checked);
    QVERIFY2(box->toolTip().contains(tip), qPrintable(box->toolTip()));
    if (state != FakeSystemctl::TState::Absent)
        QCOMPARE(systemctl.Calls(),
                 QStringList{QStringLiteral("--user is-enabled quarvin-fetch.timer")});
}

// OK turns the daily fetch on or off when the box was changed, and only then.
void TestFormCfg::dailyTaskFollowsTheBoxAtOk_data()
{
    QTest::addColumn<FakeSystemctl::TState>("state");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("after");

    using S = FakeSystemctl::TState;
    QTest::newRow("ticking it enables the timer at OK")
        << S::Disabled << true << true << QStringLiteral("--user enable --now quarvin-fetch.timer")
        << QByteArray("enabled");
    QTest::newRow("unticking it disables the timer at OK")
        << S::Enabled << false << true << QStringLiteral("--user disable --now quarvin-fetch.timer")
        << QByteArray("disabled");
    QTest::newRow("Cancel leaves the timer as it was")
        << S::Disabled << true << false << QString() << QByteArray("disabled");
    QTest::newRow("a box left as it was only asks")
        << S::Enabled << true << true << QString() << QByteArray("enabled");
}

void TestFormCfg::dailyTaskFollowsTheBoxAtOk()
{
#ifdef Q_OS_WIN
    QSKIP("the systemd timer is Linux's; the scheduled task is tested in platform_daily_task");
#endif
    QFETCH(FakeSystemctl::TState, state);
    QFETCH(bool, tick);
    QFETCH(bool, ok);
    QFETCH(QString, change);
    QFETCH(QByteArray, after);

    FakeSystemctl systemctl(state);
    TFormCfg d;
    d.UseDailyTask(std::make_unique<DailyTask>(QString()));
    d.Fill("", "", "/tmp/", "");
    ModalAnswerer answer;
    answer.Then([&](QDialog &dialog) {
        QCheckBox *box = Child<QCheckBox>(&dialog, "CheckDailyTask");
        if (box->isChecked() != tick)
            QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(box->isChecked(), tick);
        QTest::mouseClick(Button(&dialog, ok ? "Button1" : "Button2"), Qt::LeftButton);
    });
    QCOMPARE(d.exec(), int(ok ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(answer.Unexpected, 0);

    QStringList calls{QStringLiteral("--user is-enabled quarvin-fetch.timer")};
    if (!change.isEmpty())
        calls << change;
    QCOMPARE(systemctl.Calls(), calls);
    QCOMPARE(systemctl.State(), after);
    // The next showing asks again.
    d.Fill("", "", "/tmp/", "");
    QCOMPARE(Child<QCheckBox>(&d, "CheckDailyTask")->isChecked(), after == "enabled");
}

// From the main window: the settings dialog has the daily fetch, and when systemd refuses
// the change, a box says why and the dialog stays open with the box as the user left it.
void TestFormCfg::dailyTaskRefusalKeepsTheDialogOpen()
{
#ifdef Q_OS_WIN
    QSKIP("the systemd timer is Linux's; the scheduled task is tested in platform_daily_task");
#endif
    FakeSystemctl systemctl(FakeSystemctl::TState::Disabled);
    systemctl.Refuse("Failed to enable unit: Access denied");
    FormFixture fx;
    fx.WriteSettings({});
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    QString message;
    ModalAnswerer answer;
    answer.Then([&](QDialog &d) {
        QCheckBox *box = Child<QCheckBox>(&d, "CheckDailyTask");
        QVERIFY(box->isEnabled());
        QVERIFY(!box->isChecked());
        QTest::keyClick(box, Qt::Key_Space);
        QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton);
        QVERIFY(d.isVisible());
        QVERIFY(box->isChecked());
        QCOMPARE(d.focusWidget(), box);
        // Left unticked again, OK closes it.
        QTest::keyClick(box, Qt::Key_Space);
        QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton);
        QVERIFY(!d.isVisible());
    });
    answer.Then([&](QDialog &box) {
        message = qobject_cast<QMessageBox *>(&box)->text();
        box.accept();
    });
    Action(w.Main.get(), "ActionCfg")->trigger();
    QCOMPARE(answer.Pending(), 0);
    QCOMPARE(answer.Unexpected, 0);
    QVERIFY2(message.startsWith(QStringLiteral("毎日の自動取得を始められませんでした。")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Access denied")), qPrintable(message));
    QCOMPARE(systemctl.State(), QByteArray("disabled"));
    QVERIFY(w.Main->close());
}

QTEST_MAIN(TestFormCfg)
#include "tst_FormCfg.moc"
