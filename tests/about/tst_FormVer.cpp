#include "app/FormFixture.h"

#include "about/TFormVer.h"
#include "about/TURLLabel.h"
#include "app/AppIdentity.h"
#include "app/TFormMain.h"
#include "app/platform/TVerInf.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

const QString Quarvin = QStringLiteral(QUARVIN_EXE);

QString LabelText(const QWidget *form, const char *name)
{
    return Child<QLabel>(const_cast<QWidget *>(form), name)->text();
}

// Whether the label is wide enough for its whole text.
bool ShowsAllOf(const QLabel *label)
{
    return label->width() >= label->fontMetrics().horizontalAdvance(label->text());
}

} // namespace

class TestFormVer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fixedBoxInTheMiddleOfTheScreen();
    void versionTexts_data();
    void versionTexts();
    void versionIsTheBuildsOne();
    void textsAreReadOnceAtCreation();
    void iconIsTheApplications();
    void linksAreSetUp_data();
    void linksAreSetUp();
    void leftPressOpensTheLink_data();
    void leftPressOpensTheLink();
    void rightClickCopiesTheCaption_data();
    void rightClickCopiesTheCaption();
    void hintsAreDetachedWhileShown_data();
    void hintsAreDetachedWhileShown();

private:
    QTemporaryDir m_home;
};

void TestFormVer::initTestCase()
{
    QVERIFY(m_home.isValid());
    IsolateUserFolders(m_home);
    QVERIFY(TVerInf(Quarvin).Valid());
}

void TestFormVer::fixedBoxInTheMiddleOfTheScreen()
{
    TFormVer form(Quarvin);
    QCOMPARE(form.objectName(), QStringLiteral("FormVer"));
    QCOMPARE(form.windowTitle(), QStringLiteral("バージョン情報"));
    QCOMPARE(form.minimumSize(), QSize(300, 224));
    QCOMPARE(form.maximumSize(), QSize(300, 224));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
    QCOMPARE(Child<QPushButton>(&form, "Button1")->text(), QStringLiteral("OK"));

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QPoint middle = form.screen()->availableGeometry().center();
    const QPoint centre = form.frameGeometry().center();
    QVERIFY2((centre - middle).manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2 %3,%4")
                                                                      .arg(centre.x())
                                                                      .arg(centre.y())
                                                                      .arg(middle.x())
                                                                      .arg(middle.y())));
    form.done(QDialog::Accepted);
}

void TestFormVer::versionTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("the program's version block")
        << Quarvin
        << QStringList{QStringLiteral("Quorvin"), QStringLiteral("Version 1.0.0.27"),
                       QStringLiteral("Copyright (C) 2026 ZEL")};
    // The design copyright line is the program's own.
    QTest::newRow("no version block: the design texts stay")
        << QStringLiteral(QUARVIN_EXE ".missing")
        << QStringList{QStringLiteral("12345678.exe"), QStringLiteral("Version 1.0.0.0"),
                       TVerInf(Quarvin).Values(4)};
}

void TestFormVer::versionTexts()
{
    QFETCH(QString, file);
    QFETCH(QStringList, texts);
    TFormVer form(file);
    QCOMPARE((QStringList{LabelText(&form, "Label1"), LabelText(&form, "Label2"),
                          LabelText(&form, "Label3")}),
             texts);
    for (const char *name : {"Label1", "Label2", "Label3", "Label4", "Label5"}) {
        const QLabel *label = Child<QLabel>(&form, name);
        QVERIFY2(ShowsAllOf(label), name);
        QCOMPARE(label->font().pixelSize(), qstrcmp(name, "Label4") < 0 ? 13 : 12);
    }
}

void TestFormVer::versionIsTheBuildsOne()
{
    // The program's version block and the application object take the same number.
    const TVerInf info(Quarvin);
    QCOMPARE(info.Values(2), AppIdentity::Version());
    QVERIFY(AppIdentity::Version().startsWith(info.Values(8) + QLatin1Char('.')));
}

void TestFormVer::textsAreReadOnceAtCreation()
{
    // The file changes after creation; showing the box again shows the first texts.
    const QString copy = m_home.filePath(QStringLiteral("quarvin"));
    QVERIFY(QFile::copy(Quarvin, copy));
    TFormVer form(copy);
    QFile file(copy);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    for (int showing = 0; showing < 2; ++showing) {
        form.show();
        QCOMPARE(LabelText(&form, "Label1"), QStringLiteral("Quorvin"));
        QCOMPARE(LabelText(&form, "Label2"), QStringLiteral("Version 1.0.0.27"));
        form.done(QDialog::Accepted);
    }
}

void TestFormVer::iconIsTheApplications()
{
    const TFormVer form(Quarvin);
    const auto *image = Child<QLabel>(const_cast<TFormVer *>(&form), "Image1");
    QCOMPARE(image->geometry(), QRect(24, 16, 32, 32));
    const QImage shown = image->pixmap().toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, AppIdentity::Icon().pixmap(32, 32).toImage());
}

void TestFormVer::linksAreSetUp_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::newRow("home page") << QStringLiteral("URLLabel1") << 1
                               << QStringLiteral("https://www.example.jp/quorvin/")
                               << QStringLiteral("作者のホームページです");
    QTest::newRow("mail address") << QStringLiteral("URLLabel2") << 2
                                  << QStringLiteral("support@example.jp")
                                  << QStringLiteral("作者のメールアドレスです");
}

void TestFormVer::linksAreSetUp()
{
    QFETCH(QString, name);
    QFETCH(int, tag);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    TFormVer form(Quarvin);
    const TURLLabel *link = form.findChild<TURLLabel *>(name);
    QVERIFY(link);
    QCOMPARE(link->text(), caption);
    QCOMPARE(link->toolTip(), hint);
    QCOMPARE(link->property("Tag").toInt(), tag);
    QVERIFY(link->Executable());
    QVERIFY(link->HotTrack());
    QCOMPARE(link->FontColor(), QColor(0, 0, 255));
    QCOMPARE(link->HotColor(), QColor(255, 0, 0));
    QCOMPARE(link->PushedColor(), QColor(255, 0, 255));
    QVERIFY(link->font().underline());
    QCOMPARE(link->font().pixelSize(), 12);
    QVERIFY(ShowsAllOf(link));
    // Nothing in the form's description may have missed a property of the label.
    const QList<QByteArray> dynamic = link->dynamicPropertyNames();
    QCOMPARE(dynamic, QList<QByteArray>{"Tag"});
}

void TestFormVer::leftPressOpensTheLink_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("opened");
    QTest::newRow("home page") << QStringLiteral("URLLabel1")
                               << QStringLiteral("https://www.example.jp/quorvin/");
    QTest::newRow("mail address starts a new message")
        << QStringLiteral("URLLabel2") << QStringLiteral("mailto:support@example.jp");
}

void TestFormVer::leftPressOpensTheLink()
{
    QFETCH(QString, name);
    QFETCH(QString, opened);
    TFormVer form(Quarvin);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *link = form.findChild<TURLLabel *>(name);
    QStringList texts;
    link->SetOpener([&texts](const QString &text) { texts << text; });
    QTest::mousePress(link, Qt::LeftButton, {}, link->rect().center());
    QCOMPARE(texts, QStringList{opened});
    QCOMPARE(link->FontColor(), QColor(255, 0, 255));
    QVERIFY(!form.findChild<QMenu *>(QStringLiteral("PopupMenu1"))->isVisible());
    QTest::mouseRelease(link, Qt::LeftButton, {}, link->rect().center());
    form.done(QDialog::Accepted);
}

void TestFormVer::rightClickCopiesTheCaption_data()
{
    QTest::addColumn<QStringList>("clicked");
    QTest::addColumn<QString>("copied");
    QTest::newRow("home page") << QStringList{QStringLiteral("URLLabel1")}
                               << QStringLiteral("https://www.example.jp/quorvin/");
    QTest::newRow("mail address, without mailto:")
        << QStringList{QStringLiteral("URLLabel2")} << QStringLiteral("support@example.jp");
    QTest::newRow("the last link right-clicked")
        << QStringList{QStringLiteral("URLLabel2"), QStringLiteral("URLLabel1")}
        << QStringLiteral("https://www.example.jp/quorvin/");
}

void TestFormVer::rightClickCopiesTheCaption()
{
    QFETCH(QStringList, clicked);
    QFETCH(QString, copied);
    TFormVer form(Quarvin);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    auto *menu = form.findChild<QMenu *>(QStringLiteral("PopupMenu1"));
    QStringList texts;
    for (const QString &name : clicked) {
        auto *link = form.findChild<TURLLabel *>(name);
        link->SetOpener([&texts](const QString &text) { texts << text; });
        QTest::mousePress(link, Qt::RightButton, {}, link->rect().center());
        QTest::mouseRelease(link, Qt::RightButton, {}, link->rect().center());
        QCOMPARE(link->FontColor(), QColor(0, 0, 255));
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
    }
    QCOMPARE(menu->actions().size(), 1);
    QAction *copy = menu->actions().first();
    QCOMPARE(copy->objectName(), QStringLiteral("MCopy"));
    QCOMPARE(copy->text(), QStringLiteral("コピー"));
    QVERIFY(!copy->icon().isNull());
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    QVERIFY(texts.isEmpty());
    form.done(QDialog::Accepted);
}

void TestFormVer::hintsAreDetachedWhileShown_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("closed with OK") << false;
    QTest::newRow("closed with Escape") << true;
}

void TestFormVer::hintsAreDetachedWhileShown()
{
    QFETCH(bool, escape);
    FormFixture fx;
    auto main = fx.Open(QDate(2000, 5, 14));
    TFormVer about(fx.Paths.ExePath, main.get());
    main->SetFormVer(&about);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    auto *panel0 = Child<QLabel>(main.get(), "StatusPanel0");
    QAction *hinted = Action(main.get(), "ActionExecGet");

    QString whileShown = QStringLiteral("not shown");
    QTimer::singleShot(0, &about, [&] {
        if (QApplication::activeModalWidget() != &about || !about.isVisible()) {
            whileShown = QStringLiteral("not the modal window");
            about.done(QDialog::Rejected);
            return;
        }
        panel0->clear();
        hinted->showStatusText(main.get());
        whileShown = panel0->text();
        if (escape)
            QTest::keyClick(&about, Qt::Key_Escape);
        else
            QTest::mouseClick(Child<QPushButton>(&about, "Button1"), Qt::LeftButton);
    });
    Action(main.get(), "ActionAbout")->trigger();
    QVERIFY(!about.isVisible());
    QCOMPARE(whileShown, QString());

    hinted->showStatusText(main.get());
    QCOMPARE(panel0->text(), QStringLiteral("ファイルを取得します"));
}

QTEST_MAIN(TestFormVer)
#include "tst_FormVer.moc"
