#include "FormFixture.h"
#include "ModalAnswerer.h"
#include "WindowsFixture.h"

#include "ScriptedServer.h"

#include "app/ApplicationSetUp.h"
#include "app/HolidayCalendarMarks.h"
#include "list/ListRows.h"
#include "list/RowsModel.h"
#include "settings/CompletedDates.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"
#include "util/SjisCodec.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QTextCharFormat>

namespace {

// 成人の日 2027 is a Monday; the next day a working Tuesday.
const QDate SeijinNoHi(2027, 1, 11);

// The settings file with a [Calendar] section added.
void WriteSettingsWithCalendar(const FormFixture &fx, const QList<TStoredItem> &items,
                               const QByteArray &calendar)
{
    fx.WriteSettings(items);
    QFile file(fx.Paths.SettingsFile);
    QVERIFY(file.open(QIODevice::Append));
    file.write("[Calendar]\n" + calendar);
}

QStringList Results(QObject *form)
{
    QStringList results;
    const RowsModel *rows = Rows(form);
    for (int i = 0; i < rows->Count(); ++i)
        results << SjisCodec::ToUnicode(rows->Row(i).Result);
    return results;
}

QList<QByteArray> Captions(QObject *form)
{
    QList<QByteArray> captions;
    const RowsModel *rows = Rows(form);
    for (int i = 0; i < rows->Count(); ++i)
        captions << rows->Row(i).Caption;
    return captions;
}

// The tool tip the calendar's view gives for the cell that shows `day` of the month shown.
QString ViewToolTip(const QCalendarWidget &calendar, int day)
{
    const auto *view = calendar.findChild<QTableView *>();
    const QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            // A day of the month shown is drawn in the text colour, the days around it grey.
            if (model->data(index).toInt() == day && r > 0 && !(r == 1 && day > 20) &&
                !(r >= 5 && day < 15))
                return model->data(index, Qt::ToolTipRole).toString();
        }
    }
    return QStringLiteral("<no cell>");
}

} // namespace

// The days the provider publishes nothing, in the window: the rows of such a day, the line
// of closed days in the settings dialog, and the holidays in the date picker's calendar.
class TestCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        IsolateUserFolders(m_home);
        SetUpApplication(*qApp);
    }

    void rowsOfADayThatPublishesNothing_data()
    {
        QTest::addColumn<QByteArray>("calendar");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("reason"); // empty: the rows of any day
        QTest::newRow("成人の日 with holidays on")
            << QByteArray("Holidays=1\n") << SeijinNoHi << QStringLiteral("祝日（成人の日）");
        QTest::newRow("成人の日 with holidays off")
            << QByteArray("Holidays=0\n") << SeijinNoHi << QString();
        QTest::newRow("a closed day, holidays off")
            << QByteArray("Closed=12/31\n") << QDate(2026, 12, 31) << QStringLiteral("休業日");
        QTest::newRow("a substitute holiday by its readable name")
            << QByteArray("Holidays=1\n") << QDate(2026, 5, 6)
            << QStringLiteral("祝日（振替休日）");
    }

    // Every row 取得しない with the reason as its result; a fetch asks for nothing and
    // leaves the reasons in place.
    void rowsOfADayThatPublishesNothing()
    {
        QFETCH(QByteArray, calendar);
        QFETCH(QDate, date);
        QFETCH(QString, reason);
        FormFixture fx;
        WriteSettingsWithCalendar(fx,
                                  {{"Daily", "d/A%0D.txt", "1111111"},
                                   {"Weekdays", "w/B%0D.txt", "0111110"},
                                   {"Sundays", "s/C%0D.txt", "1000000"}},
                                  calendar);
        auto form = fx.Open(date.addDays(1));
        Child<QDateEdit>(form.get(), "DateTimePicker1")->setDate(date);
        if (reason.isEmpty()) {
            QCOMPARE(Captions(form.get()).first(), RowCaption::ToFetch());
            QCOMPARE(Results(form.get()), QStringList(3));
            return;
        }
        QCOMPARE(Captions(form.get()), QList<QByteArray>(3, RowCaption::NotDue()));
        QCOMPARE(Results(form.get()), QStringList(3, reason));
        for (int i = 0; i < 3; ++i)
            QVERIFY(!Rows(form.get())->Row(i).Checked);

        Action(form.get(), "ActionExecGet")->trigger();
        QTRY_VERIFY(Action(form.get(), "ActionExecGet")->isEnabled());
        QCOMPARE(Results(form.get()), QStringList(3, reason));
    }

    // The check box and the one line of closed days reach the settings file, and the rows
    // follow at once.
    void theDialogTurnsTheCalendarOn()
    {
        FormFixture fx;
        fx.WriteSettings({{"Daily", "d/A%0D.txt", "1111111"}});
        {
            TWindows w = OpenWindows(fx, SeijinNoHi);
            QVERIFY(Activate(w.Main.get()));
            QCOMPARE(Captions(w.Main.get()), QList<QByteArray>{RowCaption::ToFetch()});
            ModalAnswerer answerer;
            answerer.Then([&](QDialog &d) {
                auto *check = Child<QCheckBox>(&d, "CheckHolidays");
                QVERIFY(!check->isChecked());
                QCOMPARE(check->text(), QStringLiteral("祝日・休業日は取得しない"));
                QCOMPARE(Edit(&d, "Edit6")->text(), QString());
                check->setChecked(true);
                Edit(&d, "Edit6")->setText(QStringLiteral("2027-05-06, 12/31,1/2"));
                QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton);
            });
            Action(w.Main.get(), "ActionCfg")->trigger();
            QCOMPARE(answerer.Pending(), 0);
            QCOMPARE(Results(w.Main.get()), QStringList{QStringLiteral("祝日（成人の日）")});
            QVERIFY(w.Main->close());
        }
        const IniFile ini = IniFile::FromBytes(fx.ReadSettings());
        QCOMPARE(ini.Value("Calendar", "Holidays"), std::optional(QByteArray("1")));
        QCOMPARE(ini.Value("Calendar", "Closed"), std::optional(QByteArray("01/02,12/31")));
        QCOMPARE(ini.Value("Calendar", "ClosedDates"), std::optional(QByteArray("2027-05-06")));

        // The next start shows them in one line.
        TWindows w = OpenWindows(fx, SeijinNoHi);
        QVERIFY(Activate(w.Main.get()));
        ModalAnswerer answerer;
        answerer.Then([&](QDialog &d) {
            QVERIFY(Child<QCheckBox>(&d, "CheckHolidays")->isChecked());
            QCOMPARE(Edit(&d, "Edit6")->text(), QStringLiteral("01/02,12/31,2027-05-06"));
            d.reject();
        });
        Action(w.Main.get(), "ActionCfg")->trigger();
        QCOMPARE(answerer.Pending(), 0);
    }

    void aFaultyClosedDayIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("named");
        QTest::newRow("a day no year has")
            << QStringLiteral("12/31,02/30") << QStringLiteral("「02/30」という日はありません");
        QTest::newRow("neither form") << QStringLiteral("1231") << QStringLiteral("「1231」は");
        QTest::newRow("a date the calendar lacks")
            << QStringLiteral("2027-02-29") << QStringLiteral("「2027-02-29」という日はありません");
        QTest::newRow("an empty entry")
            << QStringLiteral("12/31,,01/02") << QStringLiteral("日付のない項目");
    }

    // A clear message over the dialog, which stays open with the line as typed and the focus
    // in it.
    void aFaultyClosedDayIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, named);
        TFormCfg d;
        TSettings settings;
        settings.Closed.Yearly = {TMonthDay{1, 3}};
        d.Fill(settings);
        QString message;
        ModalAnswerer answer;
        answer
            .Then([&](QDialog &dialog) {
                Edit(&dialog, "Edit6")->setText(typed);
                QTest::mouseClick(Button(&dialog, "Button1"), Qt::LeftButton); // the box below
                QVERIFY(dialog.isVisible());
                QCOMPARE(Edit(&dialog, "Edit6")->text(), typed);
                QCOMPARE(dialog.focusWidget(), Edit(&dialog, "Edit6"));
                dialog.reject();
            })
            .Then([&message](QDialog &box) {
                message = qobject_cast<QMessageBox *>(&box)->text();
                box.accept();
            });
        QCOMPARE(d.exec(), int(QDialog::Rejected));
        QCOMPARE(answer.Pending(), 0);
        QVERIFY2(message.startsWith(QStringLiteral("休業日の書き方が正しくありません。")),
                 qPrintable(message));
        QVERIFY2(message.contains(named), qPrintable(message));
        // Nothing was taken.
        d.TakeInto(settings);
        QCOMPARE(settings.Closed.Yearly, (QList<TMonthDay>{TMonthDay{1, 3}}));
    }

    // The date picker's calendar: the holidays of the month shown in the colour of its
    // Sundays, with their names as the tool tips of their days, whatever the settings; marked
    // afresh as the month changes.
    void thePickersCalendarMarksTheHolidays()
    {
        FormFixture fx;
        fx.WriteSettings({{"Daily", "d/A%0D.txt", "1111111"}});
        auto form = fx.Open(SeijinNoHi);
        auto *picker = Child<QDateEdit>(form.get(), "DateTimePicker1");
        QCalendarWidget *calendar = picker->calendarWidget();
        QVERIFY(calendar);
        const QBrush sunday = calendar->weekdayTextFormat(Qt::Sunday).foreground();

        calendar->setCurrentPage(2027, 1);
        QTextCharFormat seijin = calendar->dateTextFormat(SeijinNoHi);
        QCOMPARE(seijin.foreground(), sunday);
        QCOMPARE(seijin.toolTip(), QStringLiteral("成人の日"));
        QCOMPARE(calendar->dateTextFormat(QDate(2027, 1, 1)).toolTip(), QStringLiteral("元日"));
        QVERIFY(!calendar->dateTextFormat(QDate(2027, 1, 12))
                     .hasProperty(QTextFormat::ForegroundBrush));
        QCOMPARE(ViewToolTip(*calendar, 11), QStringLiteral("成人の日"));
        QCOMPARE(ViewToolTip(*calendar, 12), QString());

        calendar->setCurrentPage(2019, 5);
        QCOMPARE(calendar->dateTextFormat(QDate(2019, 5, 1)).toolTip(),
                 QStringLiteral("天皇の即位の日"));
        QCOMPARE(calendar->dateTextFormat(QDate(2019, 5, 6)).toolTip(), QStringLiteral("振替休日"));
        QCOMPARE(ViewToolTip(*calendar, 6), QStringLiteral("振替休日"));
        // The month left behind is unmarked.
        QVERIFY(calendar->dateTextFormat(SeijinNoHi).toolTip().isEmpty());
    }

    // The window's fetch of today: "Not Found" shows the server's reason in the row, and
    // counts for the catch-up as a file not found today, which leaves the date open.
    void theWindowsFetchCountsAFileNotFound()
    {
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Send("HTTP/1.0 404 Not Found\r\n\r\n"));
        FormFixture fx;
        fx.WriteSettings({{"Daily", "d/A%0D.txt", "1111111"}}, server.Url("/"));
        // The window takes the clock's today for what it records.
        const QDate today = QDate::currentDate();
        auto form = fx.Open(today);
        QVERIFY(Rows(form.get())->Row(0).Checked);
        Action(form.get(), "ActionExecGet")->trigger();
        QTRY_VERIFY(Action(form.get(), "ActionExecGet")->isEnabled());
        QCOMPARE(Results(form.get()), QStringList{QStringLiteral("Not Found")});

        const Result<std::optional<CatchUp::TCompleted>> state =
            CompletedDates(fx.Paths.StateDir).Read(fx.Paths.SettingsFile);
        QVERIFY2(state, qPrintable(state.error()));
        QVERIFY(*state);
        QVERIFY(!CatchUp::IsCompleted(**state, today));
        QCOMPARE((*state)->NotFound.size(), 1);
        QCOMPARE((*state)->NotFound.first().Expansion, Rows(form.get())->Row(0).Expansion);
        QCOMPARE((*state)->NotFound.first().Days, 1);
    }

private:
    QTemporaryDir m_home;
};

QTEST_MAIN(TestCalendar)
#include "tst_Calendar.moc"
