#include "MessageBoxAnswerer.h"

#include "app/AppIdentity.h"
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
    void initTestCase() { QApplication::setApplicationDisplayName(AppIdentity::Title()); }
    void handlerErrors_data();
    void handlerErrors();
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
}

QTEST_MAIN(TestGuardedCall)
#include "tst_GuardedCall.moc"
