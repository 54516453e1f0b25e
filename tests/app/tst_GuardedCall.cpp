#include "MessageBoxAnswerer.h"

#include "app/AppIdentity.h"
#include "app/ApplicationSetUp.h"
#include "app/GuardedCall.h"

#include <QTest>

#include <functional>
#include <stdexcept>

// Whatever a handler throws is shown in a box captioned with the application title,
// and the program goes on.
class TestGuardedCall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SetUpApplication(*qApp); }
    void handlerErrors_data();
    void handlerErrors();
    void boxesShowTextAsPlainText_data();
    void boxesShowTextAsPlainText();
    void yesNoQuestionDefaultsToNo_data();
    void yesNoQuestionDefaultsToNo();
};

void TestGuardedCall::handlerErrors_data()
{
    QTest::addColumn<std::function<void()>>("handler");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("a handler that returns shows nothing")
        << std::function<void()>([] {}) << true << QStringList();
    QTest::newRow("a standard exception shows its message")
        << std::function<void()>([] { throw std::runtime_error("ディスクがいっぱいです"); })
        << false << QStringList{QStringLiteral("ディスクがいっぱいです")};
    QTest::newRow("anything else thrown still gets a box")
        << std::function<void()>([] { throw 42; }) << false
        << QStringList{QStringLiteral("予期しないエラーが発生しました")};
}

void TestGuardedCall::handlerErrors()
{
    QFETCH(std::function<void()>, handler);
    QFETCH(bool, completed);
    QFETCH(QStringList, shown);

    MessageBoxAnswerer boxes;
    QCOMPARE(GuardedCall(nullptr, handler), completed);
    QCOMPARE(boxes.Texts, shown);
    for (const QString &title : boxes.Titles)
        QCOMPARE(title, AppIdentity::Title());
    for (const Qt::TextFormat format : boxes.Formats)
        QCOMPARE(format, Qt::PlainText);
}

void TestGuardedCall::boxesShowTextAsPlainText_data()
{
    QTest::addColumn<std::function<void(const QString &)>>("show");

    using Show = std::function<void(const QString &)>;
    QTest::newRow("an error that escapes a handler") << Show([](const QString &text) {
        GuardedCall(nullptr, [&] { throw std::runtime_error(text.toStdString()); });
    });
    QTest::newRow("the error box")
        << Show([](const QString &text) { ShowErrorBox(nullptr, text); });
    QTest::newRow("a warning") << Show([](const QString &text) { ShowWarningBox(nullptr, text); });
    QTest::newRow("a question") << Show(
        [](const QString &text) { AskOkCancel(nullptr, QStringLiteral("確認"), text); });
    QTest::newRow("the box of a close that cannot write")
        << Show([](const QString &text) { AskToCloseWithoutSaving(nullptr, text); });
    QTest::newRow("a yes-or-no question")
        << Show([](const QString &text) { AskYesNo(nullptr, text); });
}

void TestGuardedCall::boxesShowTextAsPlainText()
{
    QFETCH(std::function<void(const QString &)>, show);
    // What a server may send as a reason phrase or a redirect's location.
    const QString text =
        QStringLiteral("Invalid URL (<font size=7 color=red>Your membership is suspended "
                       "<a href=\"mailto:x@example.jp\">click here</a>)");

    MessageBoxAnswerer boxes;
    show(text);
    QCOMPARE(boxes.Formats, QList<Qt::TextFormat>{Qt::PlainText});
    QVERIFY2(boxes.Texts.value(0).startsWith(text), qPrintable(boxes.Texts.value(0)));
}

void TestGuardedCall::yesNoQuestionDefaultsToNo_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("yes");
    QTest::newRow("はい") << QStringLiteral("はい") << true;
    QTest::newRow("いいえ") << QStringLiteral("いいえ") << false;
    QTest::newRow("the box closed otherwise") << QString() << false;
}

void TestGuardedCall::yesNoQuestionDefaultsToNo()
{
    QFETCH(QString, press);
    QFETCH(bool, yes);

    MessageBoxAnswerer boxes(press);
    QCOMPARE(AskYesNo(nullptr, QStringLiteral("取得中です。中止して終了しますか？")), yes);
    const QList<QStringList> buttons{{QStringLiteral("はい"), QStringLiteral("いいえ")}};
    QCOMPARE(boxes.Buttons, buttons);
    QCOMPARE(boxes.DefaultButtons, QStringList{QStringLiteral("いいえ")});
    QCOMPARE(boxes.Titles, QStringList{AppIdentity::Title()});
}

QTEST_MAIN(TestGuardedCall)
#include "tst_GuardedCall.moc"
