#include "FormFixture.h"

#include "app/ApplicationSetUp.h"
#include "app/TFormMain.h"
#include "list/RowsModel.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTreeView>

namespace {

// The clock of the tests' windows.
const QDate Today(2026, 12, 17);

QDateEdit *Picker(QObject *form)
{
    return Child<QDateEdit>(form, "DateTimePicker1");
}

// The date the rows were built for, from the expansion of the one item's template.
QString RowsDate(QObject *form)
{
    return QString::fromLatin1(Rows(form)->Row(0).Expansion.mid(2, 8));
}

} // namespace

// The provision date from the keyboard and as the picker shows it: the weekday after the
// date, typing into it, its calendar, and the commands that step it.
class TestFormMainDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pickerShowsTheWeekday_data();
    void pickerShowsTheWeekday();
    void typingIntoThePicker_data();
    void typingIntoThePicker();
    void calendarPicksADate();
    void dateCommandsAreInTheRunMenu();
    void keysStepTheDate_data();
    void keysStepTheDate();
    void todayIsReadWhenAsked();
    void labelKeyFocusesThePicker();

private:
    QTemporaryDir m_home;
    FormFixture m_fx;
};

void TestFormMainDate::initTestCase()
{
    QVERIFY(m_home.isValid());
    IsolateUserFolders(m_home);
    SetUpApplication(*qApp);
    m_fx.WriteSettings({{"Daily", "d/%0D.txt", "1111111"}});
}

void TestFormMainDate::pickerShowsTheWeekday_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a Thursday in December") << Today << QStringLiteral("2026年12月17日(木)");
    QTest::newRow("a Sunday") << QDate(2000, 5, 14) << QStringLiteral("2000年5月14日(日)");
    QTest::newRow("a one-digit month and day")
        << QDate(2027, 1, 3) << QStringLiteral("2027年1月3日(日)");
    QTest::newRow("a Saturday") << QDate(2026, 10, 10) << QStringLiteral("2026年10月10日(土)");
    QTest::newRow("a leap day") << QDate(2028, 2, 29) << QStringLiteral("2028年2月29日(火)");
}

// In Japanese whatever the process locale (here one with English day names); only the
// display: the date and the rows are those of the date.
void TestFormMainDate::pickerShowsTheWeekday()
{
    QFETCH(QDate, date);
    QFETCH(QString, shown);
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });

    auto form = m_fx.Open(date);
    QCOMPARE(Picker(form.get())->text(), shown);
    QCOMPARE(Picker(form.get())->date(), date);
    QCOMPARE(RowsDate(form.get()), date.toString(u"yyyyMMdd"));
}

void TestFormMainDate::typingIntoThePicker_data()
{
    // Sections by position: 0 the year, 1 the month, 2 the day, 3 the weekday.
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("typed"); // "Up": the arrow key
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a year") << 0 << QStringLiteral("2027") << QDate(2027, 12, 17)
                            << QStringLiteral("2027年12月17日(金)");
    QTest::newRow("a one-digit month")
        << 1 << QStringLiteral("3") << QDate(2026, 3, 17) << QStringLiteral("2026年3月17日(火)");
    QTest::newRow("a two-digit day")
        << 2 << QStringLiteral("24") << QDate(2026, 12, 24) << QStringLiteral("2026年12月24日(木)");
    QTest::newRow("a one-digit day")
        << 2 << QStringLiteral("5") << QDate(2026, 12, 5) << QStringLiteral("2026年12月5日(土)");
    QTest::newRow("the day stepped by the arrow key")
        << 2 << QStringLiteral("Up") << QDate(2026, 12, 18) << QStringLiteral("2026年12月18日(金)");
    QTest::newRow("the weekday stepped by the arrow key")
        << 3 << QStringLiteral("Up") << QDate(2026, 12, 18) << QStringLiteral("2026年12月18日(金)");
}

// Digits typed into a section make the date, and the weekday follows; the rows follow as
// for a date picked.
void TestFormMainDate::typingIntoThePicker()
{
    QFETCH(int, section);
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QFETCH(QString, shown);

    auto form = m_fx.Open(Today);
    QVERIFY(Activate(form.get()));
    QDateEdit *picker = Picker(form.get());
    picker->setFocus();
    QCOMPARE(picker->sectionCount(), 4);
    picker->setCurrentSectionIndex(section);
    picker->setSelectedSection(picker->currentSection());
    if (typed == QLatin1String("Up"))
        QTest::keyClick(picker, Qt::Key_Up);
    else
        QTest::keyClicks(picker, typed);
    QTest::keyClick(picker, Qt::Key_Return);
    QCOMPARE(picker->date(), date);
    QCOMPARE(picker->text(), shown);
    QCOMPARE(RowsDate(form.get()), date.toString(u"yyyyMMdd"));
}

// A day picked in the drop-down calendar becomes the date, shown with its weekday.
void TestFormMainDate::calendarPicksADate()
{
    auto form = m_fx.Open(Today);
    QVERIFY(Activate(form.get()));
    QDateEdit *picker = Picker(form.get());
    QTest::mouseClick(picker, Qt::LeftButton, {},
                      QPoint(picker->width() - 5, picker->height() / 2));
    QCalendarWidget *calendar = picker->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    QCOMPARE(calendar->selectedDate(), Today);

    const QDate picked(2027, 1, 3);
    calendar->setSelectedDate(picked);
    auto *days = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    QTest::keyClick(days, Qt::Key_Return);
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(picker->date(), picked);
    QCOMPARE(picker->text(), QStringLiteral("2027年1月3日(日)"));
    QCOMPARE(RowsDate(form.get()), QStringLiteral("20270103"));
}

void TestFormMainDate::dateCommandsAreInTheRunMenu()
{
    auto form = m_fx.Open(Today);
    const QList<QAction *> inMenu = Child<QMenu>(form.get(), "MExec")->actions();
    const struct
    {
        const char *name;
        const char *text;
        QKeySequence key;
    } commands[] = {
        {"ActionPrevDay", "前日", QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {"ActionNextDay", "翌日", QKeySequence(Qt::CTRL | Qt::Key_Right)},
        {"ActionToday", "今日", QKeySequence(Qt::CTRL | Qt::Key_Home)},
    };
    for (const auto &c : commands) {
        QAction *action = Action(form.get(), c.name);
        QVERIFY2(action && inMenu.contains(action), c.name);
        QCOMPARE(action->text(), QString::fromUtf8(c.text));
        QCOMPARE(action->shortcut(), c.key);
        QVERIFY2(action->statusTip().startsWith(QStringLiteral("提供日を")), c.name);
    }
}

void TestFormMainDate::keysStepTheDate_data()
{
    QTest::addColumn<QString>("focus"); // "list", or "picker" with the day section selected
    QTest::addColumn<int>("key");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    for (const char *focus : {"list", "picker"}) {
        const QString f = QString::fromLatin1(focus);
        QTest::addRow("Ctrl+Left in the %s: the day before, across a year", focus)
            << f << int(Qt::Key_Left) << QDate(2027, 1, 1) << QDate(2026, 12, 31);
        QTest::addRow("Ctrl+Right in the %s: the day after, across a year", focus)
            << f << int(Qt::Key_Right) << QDate(2026, 12, 31) << QDate(2027, 1, 1);
        QTest::addRow("Ctrl+Home in the %s: today", focus)
            << f << int(Qt::Key_Home) << QDate(2027, 3, 1) << Today;
        QTest::addRow("Ctrl+Home in the %s on today: nothing changes", focus)
            << f << int(Qt::Key_Home) << Today << Today;
    }
}

// The keys set the date as the picker does, so the rows are rebuilt for it; the focus stays
// where it was.
void TestFormMainDate::keysStepTheDate()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QDate, from);
    QFETCH(QDate, to);

    auto form = m_fx.Open(Today);
    QVERIFY(Activate(form.get()));
    QDateEdit *picker = Picker(form.get());
    picker->setDate(from);
    if (focus == QLatin1String("list")) {
        SelectRow(form.get(), 0);
    } else {
        picker->setFocus();
        picker->setSelectedSection(QDateTimeEdit::DaySection);
    }
    QWidget *focused = QApplication::focusWidget();
    Rows(form.get())->SetResult(0, "mark"); // gone when the rows are rebuilt

    QTest::keyClick(focused, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(picker->date(), to);
    QCOMPARE(RowsDate(form.get()), to.toString(u"yyyyMMdd"));
    QCOMPARE(Rows(form.get())->Row(0).Result.isEmpty(), from != to);
    QCOMPARE(QApplication::focusWidget(), focused);
}

// 今日 reads the clock when it is asked: a window left open overnight goes to the new day.
void TestFormMainDate::todayIsReadWhenAsked()
{
    QDate now = Today;
    TFormMain form(m_fx.Paths, [&now] { return now; });
    QVERIFY(Activate(&form));
    QCOMPARE(Picker(&form)->date(), Today);
    now = Today.addDays(1);
    QCOMPARE(Picker(&form)->date(), Today);
    Action(&form, "ActionToday")->trigger();
    QCOMPARE(Picker(&form)->date(), Today.addDays(1));
    QCOMPARE(RowsDate(&form), QStringLiteral("20261218"));
}

// Alt+D, the label's access key, takes the focus from the list to the picker, where the
// date can be typed or stepped.
void TestFormMainDate::labelKeyFocusesThePicker()
{
    auto form = m_fx.Open(Today);
    QVERIFY(Activate(form.get()));
    auto *label = Child<QLabel>(form.get(), "Label1");
    QCOMPARE(label->text(), QStringLiteral("提供日(&D)"));
    QCOMPARE(label->buddy(), Picker(form.get()));
    SelectRow(form.get(), 0);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    QVERIFY(Picker(form.get())->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(Picker(form.get())->date(), Today.addDays(1));
}

QTEST_MAIN(TestFormMainDate)
#include "tst_FormMainDate.moc"
