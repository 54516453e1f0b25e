#include "FormFixture.h"
#include "ModalAnswerer.h"
#include "WindowsFixture.h"

#include "app/AppIdentity.h"
#include "app/ApplicationSetUp.h"
#include "app/ItemListView.h"
#include "list/ListRows.h"
#include "list/RowsModel.h"
#include "util/SjisCodec.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTreeView>

namespace {

const QDate Sunday(2000, 5, 14);
const QColor Silver(0xC0, 0xC0, 0xC0);

// Items "I0" ... "I<n-1>", each due every day.
QList<TStoredItem> Numbered(int n)
{
    QList<TStoredItem> items;
    for (int i = 0; i < n; ++i) {
        const QByteArray name = "I" + QByteArray::number(i);
        items.append({name, name + "/F%0D.txt", "1111111"});
    }
    return items;
}

QStringList Names(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list << QString::fromLatin1(name);
    return list;
}

QStringList Strings(std::initializer_list<const char16_t *> texts)
{
    QStringList list;
    for (const char16_t *t : texts)
        list << QString::fromUtf16(t);
    return list;
}

QTreeView *List(QObject *form)
{
    return Child<QTreeView>(form, "ListView1");
}

// Focuses the list and selects row r, as a click would; with r < 0 the focus goes to
// the date picker instead (add works from anywhere while the list is empty).
void Select(QObject *form, int r)
{
    if (r < 0) {
        Child<QDateEdit>(form, "DateTimePicker1")->setFocus();
        return;
    }
    SelectRow(form, r);
}

// The selected row, or -1; the focus mark must sit on it.
int SelectedRow(QObject *form)
{
    const QModelIndexList selected = List(form)->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return -1;
    if (List(form)->currentIndex().row() != selected.first().row())
        return -2;
    return selected.first().row();
}

// Marks the rows as a user and a fetch run would: row 0's tick cleared by hand and a
// result text written. A rebuild undoes both.
void MarkByHand(QObject *form)
{
    Rows(form)->SetChecked(0, false);
    Rows(form)->SetResult(0, "OK");
}

bool MarksKept(QObject *form)
{
    return !Rows(form)->Row(0).Checked && Rows(form)->Row(0).Result == "OK";
}

QString Days(QObject *dialog)
{
    QString s;
    for (int k = 1; k <= 7; ++k) {
        const QByteArray name = "CheckBox" + QByteArray::number(k);
        s += Child<QCheckBox>(dialog, name.constData())->isChecked() ? QLatin1Char('1')
                                                                     : QLatin1Char('0');
    }
    return s;
}

void SetDays(QObject *dialog, const QString &days)
{
    for (int k = 1; k <= 7; ++k) {
        const QByteArray name = "CheckBox" + QByteArray::number(k);
        Child<QCheckBox>(dialog, name.constData())->setChecked(days.at(k - 1) == QLatin1Char('1'));
    }
}

// Pixels unlike the list's background in the middle band of its rows area, where the
// rows of a short list never reach.
int InkInTheMiddle(QTreeView *list)
{
    const QImage shown = list->viewport()->grab().toImage();
    const QRgb background = shown.pixel(shown.width() - 2, shown.height() - 2);
    int ink = 0;
    for (int y = shown.height() / 3; y < shown.height() * 2 / 3; ++y) {
        for (int x = 0; x < shown.width(); ++x)
            ink += shown.pixel(x, y) != background ? 1 : 0;
    }
    return ink;
}

} // namespace

// The item commands and the item property dialog, answered as a user would.
class TestFormItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void propertyDialogLayout();
    void addInsertsAtTheSelectedRow_data();
    void addInsertsAtTheSelectedRow();
    void okWithEverythingEmptyAddsAnItemThatIsNeverDue();
    void deleteSelectsTheItemInItsPlace_data();
    void deleteSelectsTheItemInItsPlace();
    void declinedDeleteChangesNothing_data();
    void declinedDeleteChangesNothing();
    void moves_data();
    void moves();
    void propertyDialogAnswers_data();
    void propertyDialogAnswers();
    void everyShowingStartsAfresh();
    void japaneseDataNameSurvivesTheSettingsFile();
    void characterThatCannotBeStoredIsRefused_data();
    void characterThatCannotBeStoredIsRefused();
    void untouchedFieldsKeepTheirBytes();
    void emptyListShowsWhatToDoFirst();
    void templatePreviewFollowsTheTyping_data();
    void templatePreviewFollowsTheTyping();
    void fullWidthTemplateBecomesHalfWidth();

private:
    QTemporaryDir m_home;
};

void TestFormItems::initTestCase()
{
    QVERIFY(m_home.isValid());
    IsolateUserFolders(m_home);
    SetUpApplication(*qApp);
}

void TestFormItems::propertyDialogLayout()
{
    FormFixture fx;
    TWindows w = OpenWindows(fx, Sunday);
    TFormProper *d = w.Proper.get();

    QCOMPARE(d->objectName(), QStringLiteral("FormProper"));
    QVERIFY(d->isHidden()); // until a command shows it
    // The preview line under the template is all it grew by.
    QCOMPARE(d->size(), QSize(377, 264));
    auto *preview = Child<QLabel>(d, "Label11");
    QCOMPARE(preview->geometry(), QRect(64, 62, 297, 14));
    QCOMPARE(preview->textFormat(), Qt::PlainText);
    QVERIFY(preview->geometry().top() > Edit(d, "Edit2")->geometry().bottom());
    QVERIFY(preview->geometry().bottom() < Edit(d, "Edit3")->geometry().top());
    for (const char *code : {"%kD", "%kI", "%kd", "%ki"})
        QVERIFY2(Edit(d, "Edit2")->toolTip().contains(QLatin1String(code)), code);
    QCOMPARE(d->minimumSize(), d->maximumSize());
    QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(d->windowFlags() & Qt::WindowSystemMenuHint));

    // The site root is shown, never typed into, and skipped by Tab.
    QLineEdit *edit3 = Edit(d, "Edit3");
    QVERIFY(edit3->isReadOnly());
    QVERIFY(!(edit3->focusPolicy() & Qt::TabFocus));
    QCOMPARE(edit3->palette().color(QPalette::Base), Silver);

    // Check box k stands above its day label; Monday first, Sunday last.
    const QStringList days = Strings({u"月", u"火", u"水", u"木", u"金", u"土", u"日"});
    for (int k = 1; k <= 7; ++k) {
        const QByteArray n = QByteArray::number(k);
        auto *box = Child<QCheckBox>(d, ("CheckBox" + n).constData());
        auto *label = Child<QLabel>(d, ("Label" + n).constData());
        QCOMPARE(box->parentWidget()->objectName(), QStringLiteral("GroupBox1"));
        QCOMPARE(box->geometry().topLeft(), QPoint(24 + 24 * (k - 1), 24));
        QCOMPARE(label->geometry().topLeft(), QPoint(24 + 24 * (k - 1), 48));
        QCOMPARE(label->text(), days.at(k - 1));
        QVERIFY(box->text().isEmpty());
    }
    QCOMPARE(Child<QGroupBox>(d, "GroupBox1")->title(), QStringLiteral("データが提供される曜日"));

    // Tab order, starting from OK.
    QStringList chain;
    QWidget *widget = Button(d, "Button1");
    do {
        if (widget->focusPolicy() & Qt::TabFocus && widget->isEnabled())
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != Button(d, "Button1"));
    QCOMPARE(chain, Names({"Button1", "Button2", "Edit1", "Edit2", "CheckBox1", "CheckBox2",
                           "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6", "CheckBox7"}));
    QVERIFY(Button(d, "Button1")->isDefault());
}

void TestFormItems::addInsertsAtTheSelectedRow_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("on an empty list the new item becomes row 0") << 0 << -1 << Names({"New"});
    QTest::newRow("with row 2 of five selected the new item takes row 2")
        << 5 << 2 << Names({"I0", "I1", "New", "I2", "I3", "I4"});
    QTest::newRow("with the last row selected the new item goes before it")
        << 3 << 2 << Names({"I0", "I1", "New", "I2"});
}

void TestFormItems::addInsertsAtTheSelectedRow()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(QStringList, titles);
    const int r = selected < 0 ? 0 : selected;

    FormFixture fx;
    fx.WriteSettings(Numbered(count), "http://example.jp/member/");
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    Select(w.Main.get(), selected);

    ModalAnswerer answer;
    answer.Then([](QDialog &d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("アイテムの追加"));
        QVERIFY(Edit(&d, "Edit1")->text().isEmpty());
        QVERIFY(Edit(&d, "Edit2")->text().isEmpty());
        QCOMPARE(Edit(&d, "Edit3")->text(), QStringLiteral("http://example.jp/member/"));
        QCOMPARE(Days(&d), QStringLiteral("0000000"));
        QTest::keyClicks(Edit(&d, "Edit1"), QStringLiteral("New"));
        QTest::keyClicks(Edit(&d, "Edit2"), QStringLiteral("n/N%0D.txt"));
        QTest::mouseClick(Child<QCheckBox>(&d, "CheckBox7"), Qt::LeftButton); // Sunday
        QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton);
    });
    Action(w.Main.get(), "ActionItemAdd")->trigger();
    QCOMPARE(answer.Pending(), 0);
    QCOMPARE(answer.Unexpected, 0);

    QCOMPARE(Titles(w.Main.get()), titles);
    const TListRow &row = Rows(w.Main.get())->Row(r);
    QCOMPARE(row.Expansion, QByteArray("n/N20000514.txt"));
    QCOMPARE(row.Caption, RowCaption::ToFetch());
    QVERIFY(row.Checked);
    // The new row holds the focus mark and the selection, and the next command can
    // follow from the keyboard.
    QCOMPARE(SelectedRow(w.Main.get()), r);
    QTRY_COMPARE(QApplication::focusWidget(), List(w.Main.get()));
    QCOMPARE(ItemCommands(w.Main.get()).left(2), QStringLiteral("11"));
}

void TestFormItems::okWithEverythingEmptyAddsAnItemThatIsNeverDue()
{
    FormFixture fx;
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));

    ModalAnswerer answer;
    answer.Then([](QDialog &d) { QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton); });
    Action(w.Main.get(), "ActionItemAdd")->trigger();
    QCOMPARE(answer.Pending(), 0);

    RowsModel *rows = Rows(w.Main.get());
    QCOMPARE(rows->Count(), 1);
    QVERIFY(rows->Row(0).Title.isEmpty());
    QVERIFY(rows->Row(0).Expansion.isEmpty());
    auto *picker = Child<QDateEdit>(w.Main.get(), "DateTimePicker1");
    for (int day = 0; day < 7; ++day) {
        picker->setDate(Sunday.addDays(day));
        QCOMPARE(rows->Row(0).Caption, RowCaption::NotDue());
        QVERIFY(!rows->Row(0).Checked);
    }

    QVERIFY(w.Main->close());
    const QByteArray ini = fx.ReadSettings().replace("\r\n", "\n");
    QVERIFY2(ini.contains("[URL0]\nTITLE=\nURL=\nSTAT=0000000\n"), ini.constData());
}

void TestFormItems::deleteSelectsTheItemInItsPlace_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("selected");

    QTest::newRow("deleting the last of four selects the new last row")
        << 4 << 3 << Names({"I0", "I1", "I2"}) << 2;
    QTest::newRow("deleting row 1 of four selects the item that moved up")
        << 4 << 1 << Names({"I0", "I2", "I3"}) << 1;
    QTest::newRow("deleting the only row leaves nothing selected") << 1 << 0 << QStringList() << -1;
}

void TestFormItems::deleteSelectsTheItemInItsPlace()
{
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(QStringList, titles);
    QFETCH(int, selected);

    FormFixture fx;
    fx.WriteSettings(Numbered(count));
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    Select(w.Main.get(), row);
    MarkByHand(w.Main.get());

    ModalAnswerer answer;
    answer.Then([row](QDialog &d) {
        auto *box = qobject_cast<QMessageBox *>(&d);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("確認"));
        QCOMPARE(box->text(), QStringLiteral("I%1を削除してよろしいか？").arg(row));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
        QTest::keyClick(box, Qt::Key_Return); // the default answers
    });
    Action(w.Main.get(), "ActionItemDel")->trigger();
    QCOMPARE(answer.Pending(), 0);

    QCOMPARE(Titles(w.Main.get()), titles);
    QCOMPARE(SelectedRow(w.Main.get()), selected);
    if (!titles.isEmpty())
        QVERIFY(Rows(w.Main.get())->Row(0).Checked); // rebuilt
}

void TestFormItems::declinedDeleteChangesNothing_data()
{
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("an empty data name gives the bare question")
        << QByteArray() << QStringLiteral("を削除してよろしいか？");
    QTest::newRow("a Japanese data name leads the question")
        << SjisCodec::FromUnicode(QStringLiteral("株価")).value()
        << QStringLiteral("株価を削除してよろしいか？");
    QTest::newRow("a data name that looks like markup is shown as typed")
        << QByteArray("<b>A</b>") << QStringLiteral("<b>A</b>を削除してよろしいか？");
}

void TestFormItems::declinedDeleteChangesNothing()
{
    QFETCH(QByteArray, title);
    QFETCH(QString, text);

    FormFixture fx;
    fx.WriteSettings({{title, "a/A%0D.txt", "1111111"}, {"Other", "b/B%0D.txt", "1111111"}});
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    Select(w.Main.get(), 0);
    MarkByHand(w.Main.get());

    ModalAnswerer answer;
    answer.Then([&text](QDialog &d) {
        auto *box = qobject_cast<QMessageBox *>(&d);
        QVERIFY(box);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    Action(w.Main.get(), "ActionItemDel")->trigger();
    QCOMPARE(answer.Pending(), 0);

    QCOMPARE(Rows(w.Main.get())->Count(), 2);
    QCOMPARE(Rows(w.Main.get())->Row(0).Title, title);
    QVERIFY(MarksKept(w.Main.get())); // not rebuilt
}

void TestFormItems::moves_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("selected");

    const QString up = QStringLiteral("ActionItemUp");
    const QString down = QStringLiteral("ActionItemDown");
    const QStringList unchanged = Names({"I0", "I1", "I2"});
    QTest::newRow("up on row 0 does nothing") << up << 0 << unchanged << 0;
    QTest::newRow("down on the last row does nothing") << down << 2 << unchanged << 2;
    QTest::newRow("up on row 2 swaps it with row 1") << up << 2 << Names({"I0", "I2", "I1"}) << 1;
    QTest::newRow("down on row 0 swaps it with row 1")
        << down << 0 << Names({"I1", "I0", "I2"}) << 1;
}

void TestFormItems::moves()
{
    QFETCH(QString, action);
    QFETCH(int, row);
    QFETCH(QStringList, titles);
    QFETCH(int, selected);

    FormFixture fx;
    fx.WriteSettings(Numbered(3));
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    Select(w.Main.get(), row);
    MarkByHand(w.Main.get());

    Action(w.Main.get(), action.toLatin1().constData())->trigger();
    QCOMPARE(Titles(w.Main.get()), titles);
    QCOMPARE(SelectedRow(w.Main.get()), selected);
    const bool moved = titles != Names({"I0", "I1", "I2"});
    QCOMPARE(MarksKept(w.Main.get()), !moved);
    QCOMPARE(QApplication::focusWidget(), List(w.Main.get()));
}

void TestFormItems::propertyDialogAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("taken");

    QTest::newRow("OK takes the fields") << QStringLiteral("ok") << true;
    QTest::newRow("Enter in the data name answers OK") << QStringLiteral("enter") << true;
    QTest::newRow("Cancel after edits keeps the item") << QStringLiteral("cancel") << false;
    QTest::newRow("Escape after edits keeps the item") << QStringLiteral("escape") << false;
}

void TestFormItems::propertyDialogAnswers()
{
    QFETCH(QString, answer);
    QFETCH(bool, taken);

    FormFixture fx;
    // Row 1 is published on Saturdays and Sundays.
    fx.WriteSettings({{"Daily", "d/A%0D.txt", "1111111"}, {"Weekend", "w/B%0D.txt", "1000001"}});
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    Select(w.Main.get(), 1);
    MarkByHand(w.Main.get());

    ModalAnswerer answerer;
    answerer.Then([&answer](QDialog &d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("プロパティの変更"));
        QCOMPARE(Edit(&d, "Edit1")->text(), QStringLiteral("Weekend"));
        QCOMPARE(Edit(&d, "Edit2")->text(), QStringLiteral("w/B%0D.txt"));
        QCOMPARE(Edit(&d, "Edit3")->text(), QStringLiteral("http://127.0.0.1/"));
        QCOMPARE(Days(&d), QStringLiteral("0000011")); // Saturday, Sunday

        Edit(&d, "Edit1")->setText(QStringLiteral("Monday"));
        Edit(&d, "Edit2")->setText(QStringLiteral("m/M%0D.txt"));
        SetDays(&d, QStringLiteral("1000000"));
        if (answer == QLatin1String("ok"))
            QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton);
        else if (answer == QLatin1String("enter"))
            QTest::keyClick(Edit(&d, "Edit1"), Qt::Key_Return);
        else if (answer == QLatin1String("cancel"))
            QTest::mouseClick(Button(&d, "Button2"), Qt::LeftButton);
        else
            QTest::keyClick(Edit(&d, "Edit1"), Qt::Key_Escape);
    });
    Action(w.Main.get(), "ActionItemProperty")->trigger();
    QCOMPARE(answerer.Pending(), 0);
    QVERIFY(w.Proper->isHidden());

    const TListRow &row = Rows(w.Main.get())->Row(1);
    if (taken) {
        // Monday only: no longer due on the Sunday shown, at once.
        QCOMPARE(row.Title, QByteArray("Monday"));
        QCOMPARE(row.Expansion, QByteArray("m/M20000514.txt"));
        QCOMPARE(row.Caption, RowCaption::NotDue());
        QVERIFY(!MarksKept(w.Main.get()));
    } else {
        QCOMPARE(row.Title, QByteArray("Weekend"));
        QCOMPARE(row.Expansion, QByteArray("w/B20000514.txt"));
        QCOMPARE(row.Caption, RowCaption::ToFetch());
        QVERIFY(MarksKept(w.Main.get()));
    }
    QCOMPARE(SelectedRow(w.Main.get()), 1);

    QVERIFY(w.Main->close());
    const QByteArray ini = fx.ReadSettings().replace("\r\n", "\n");
    QCOMPARE(ini.contains("TITLE=Monday\nURL=m/M%0D.txt\nSTAT=0100000"), taken);
}

void TestFormItems::everyShowingStartsAfresh()
{
    FormFixture fx;
    fx.WriteSettings({{"Daily", "d/A%0D.txt", "1111111"}});
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    Select(w.Main.get(), 0);

    ModalAnswerer answer;
    answer
        .Then([](QDialog &d) {
            QCOMPARE(Edit(&d, "Edit1")->text(), QStringLiteral("Daily"));
            Edit(&d, "Edit2")->setText(QStringLiteral("typed"));
            d.reject();
        })
        .Then([](QDialog &d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("アイテムの追加"));
            QVERIFY(Edit(&d, "Edit1")->text().isEmpty());
            QVERIFY(Edit(&d, "Edit2")->text().isEmpty());
            QCOMPARE(Days(&d), QStringLiteral("0000000"));
            // Typing starts in the data name.
            QCOMPARE(d.focusWidget(), Edit(&d, "Edit1"));
            d.reject();
        });
    Action(w.Main.get(), "ActionItemProperty")->trigger();
    Select(w.Main.get(), 0);
    Action(w.Main.get(), "ActionItemAdd")->trigger();
    QCOMPARE(answer.Pending(), 0);
    QCOMPARE(answer.Shown, Names({"FormProper", "FormProper"}));
    QCOMPARE(Titles(w.Main.get()), Names({"Daily"}));
}

void TestFormItems::japaneseDataNameSurvivesTheSettingsFile()
{
    const QString title = QStringLiteral("株価 日足（表）");
    const QByteArray sjis = SjisCodec::FromUnicode(title).value();

    FormFixture fx;
    {
        TWindows w = OpenWindows(fx, Sunday);
        QVERIFY(Activate(w.Main.get()));
        ModalAnswerer answer;
        answer.Then([&title](QDialog &d) {
            Type(Edit(&d, "Edit1"), title);
            Edit(&d, "Edit2")->setText(QStringLiteral("kabu/K%0D.csv"));
            d.accept();
        });
        Action(w.Main.get(), "ActionItemAdd")->trigger();
        QCOMPARE(Rows(w.Main.get())->Row(0).Title, sjis);
        QVERIFY(w.Main->close());
    }
    QVERIFY(fx.ReadSettings().replace("\r\n", "\n").contains("TITLE=" + sjis + "\n"));

    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    QCOMPARE(Rows(w.Main.get())->Row(0).Title, sjis);
    Select(w.Main.get(), 0);
    ModalAnswerer answer;
    answer.Then([&title](QDialog &d) {
        QCOMPARE(Edit(&d, "Edit1")->text(), title);
        d.reject();
    });
    Action(w.Main.get(), "ActionItemProperty")->trigger();
    QCOMPARE(answer.Pending(), 0);
}

void TestFormItems::characterThatCannotBeStoredIsRefused_data()
{
    QTest::addColumn<QByteArray>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("named");

    QTest::newRow("an emoji in the data name")
        << QByteArray("Edit1") << QString::fromUtf16(u"株価😀") << QStringLiteral("データ名")
        << QString::fromUtf16(u"「😀」(U+1F600)");
    QTest::newRow("a euro sign in the template")
        << QByteArray("Edit2") << QString::fromUtf16(u"€/E%0D.txt") << QStringLiteral("URL")
        << QString::fromUtf16(u"「€」(U+20AC)");
    QTest::newRow("a line break in the data name")
        << QByteArray("Edit1") << QStringLiteral("株価\r\n[User]") << QStringLiteral("データ名")
        << QStringLiteral("改行 (CR、LF) と NUL 文字は使えません");
    QTest::newRow("a NUL in the template")
        << QByteArray("Edit2") << (QStringLiteral("a/") + QChar(u'\0') + QStringLiteral("%0D.txt"))
        << QStringLiteral("URL") << QStringLiteral("改行 (CR、LF) と NUL 文字は使えません");
}

void TestFormItems::characterThatCannotBeStoredIsRefused()
{
    QFETCH(QByteArray, edit);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QString, named);

    FormFixture fx;
    fx.WriteSettings({{"Daily", "d/A%0D.txt", "1111111"}});
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    Select(w.Main.get(), 0);

    QString message;
    ModalAnswerer answer;
    answer
        .Then([&](QDialog &d) {
            Edit(&d, edit.constData())->setText(typed);
            QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton); // the box below
            // Still open, with what was typed.
            QVERIFY(d.isVisible());
            QCOMPARE(Edit(&d, edit.constData())->text(), typed);
            QCOMPARE(d.focusWidget(), Edit(&d, edit.constData()));
            d.reject();
        })
        .Then([&message](QDialog &box) {
            message = qobject_cast<QMessageBox *>(&box)->text();
            box.accept();
        });
    Action(w.Main.get(), "ActionItemProperty")->trigger();
    QCOMPARE(answer.Pending(), 0);
    QVERIFY2(message.startsWith(field), qPrintable(message));
    QVERIFY2(message.contains(named), qPrintable(message));

    const TListRow &row = Rows(w.Main.get())->Row(0);
    QCOMPARE(row.Title, QByteArray("Daily"));
    QCOMPARE(row.Expansion, QByteArray("d/A20000514.txt"));
}

void TestFormItems::untouchedFieldsKeepTheirBytes()
{
    // 0x85 0x40 is no character; 0xED 0x40 is one that Shift-JIS also codes as 0xFA 0x5C.
    const QByteArray title = "A\x85\x40";
    const QByteArray url = "\xed\x40/%0D.txt";
    FormFixture fx;
    fx.WriteSettings({{title, url, "1111111"}});
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    Select(w.Main.get(), 0);

    ModalAnswerer answer;
    answer.Then([](QDialog &d) {
        SetDays(&d, QStringLiteral("0000001")); // Sunday only
        d.accept();
    });
    Action(w.Main.get(), "ActionItemProperty")->trigger();
    QCOMPARE(answer.Pending(), 0);
    QVERIFY(w.Proper->isHidden());

    QVERIFY(w.Main->close());
    const QByteArray ini = fx.ReadSettings().replace("\r\n", "\n");
    QVERIFY(ini.contains("TITLE=" + title + "\nURL=" + url + "\nSTAT=1000000\n"));
}

void TestFormItems::emptyListShowsWhatToDoFirst()
{
    FormFixture fx;
    fx.WriteSettings({});
    TWindows w = OpenWindows(fx, Sunday);
    w.Main->resize(600, 400);
    QVERIFY(Activate(w.Main.get()));
    auto *list = qobject_cast<ItemListView *>(List(w.Main.get()));
    QVERIFY(list);
    QVERIFY(ItemListView::EmptyHint().contains(QStringLiteral("環境設定")));
    QVERIFY(ItemListView::EmptyHint().contains(QStringLiteral("接続先 URL")));
    QVERIFY(ItemListView::EmptyHint().contains(QStringLiteral("追加")));
    QVERIFY(list->ShowsEmptyHint());
    QVERIFY(InkInTheMiddle(list) > 0);

    // The first item takes the hint away, without a row of its own for it.
    AddItemThroughTheDialog(w.Main.get(), QStringLiteral("New"));
    QCOMPARE(Rows(w.Main.get())->Count(), 1);
    QCOMPARE(list->model()->rowCount(), 1);
    QVERIFY(!list->ShowsEmptyHint());
    QCOMPARE(InkInTheMiddle(list), 0);

    // Deleting the last item brings it back.
    ModalAnswerer answer;
    answer.Then([](QDialog &d) { QTest::keyClick(&d, Qt::Key_Return); });
    Action(w.Main.get(), "ActionItemDel")->trigger();
    QCOMPARE(answer.Pending(), 0);
    QCOMPARE(list->model()->rowCount(), 0);
    QVERIFY(list->ShowsEmptyHint());
    QVERIFY(InkInTheMiddle(list) > 0);
    QCOMPARE(answer.Unexpected, 0);
}

void TestFormItems::templatePreviewFollowsTheTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("preview");

    QTest::newRow("one escape") << QStringLiteral("kabu/K%0D.csv")
                                << QStringLiteral("例: 2000年5月14日 → kabu/K20000514.csv");
    QTest::newRow("shifts back and forward, long and short")
        << QStringLiteral("a/%1D-%2i.txt")
        << QStringLiteral("例: 2000年5月14日 → a/20000513-000515.txt");
    QTest::newRow("no escape") << QStringLiteral("fixed.csv")
                               << QStringLiteral("例: 2000年5月14日 → fixed.csv");
    QTest::newRow("a template without a file name says so")
        << QStringLiteral("kabu/%0D/")
        << QStringLiteral("例: 2000年5月14日 → kabu/20000514/（ファイル名なし）");
    QTest::newRow("a long one keeps its start and its file name")
        << QStringLiteral("data/daily/stock-prices/tokyo/prime/all-issues/K%0D.csv")
        << QStringLiteral("例: 2000年5月14日 → data/daily/stock-prices/tokyo/prime/all-issues/"
                          "K20000514.csv");
    QTest::newRow("an empty template shows nothing") << QString() << QString();
}

// The grey line under the template expands it for the window's provision date as it is
// typed, in the add dialog as in the property dialog.
void TestFormItems::templatePreviewFollowsTheTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, preview);

    FormFixture fx;
    fx.WriteSettings({{"Daily", "d/A%0D.txt", "1111111"}});
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    Select(w.Main.get(), 0);

    QStringList shown;
    ModalAnswerer answer;
    answer.Then([&](QDialog &d) {
        auto *line = Child<QLabel>(&d, "Label11");
        shown << line->text();
        Edit(&d, "Edit2")->clear();
        QTest::keyClicks(Edit(&d, "Edit2"), typed);
        // A line too long for the dialog is cut in its middle; its tool tip has it whole.
        shown << (line->text().contains(u'…') ? line->toolTip() : line->text());
        QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->width());
        if (!typed.isEmpty()) {
            QVERIFY(line->isVisible());
            QVERIFY2(line->text().endsWith(preview.right(8)), qPrintable(line->text()));
        }
        d.reject();
    });
    Action(w.Main.get(), "ActionItemProperty")->trigger();
    QCOMPARE(answer.Pending(), 0);
    QCOMPARE(shown, QStringList({QStringLiteral("例: 2000年5月14日 → d/A20000514.txt"), preview}));

    // Another provision date, in the add dialog.
    Child<QDateEdit>(w.Main.get(), "DateTimePicker1")->setDate(QDate(2026, 12, 17));
    Select(w.Main.get(), 0);
    answer.Then([&](QDialog &d) {
        QVERIFY(Child<QLabel>(&d, "Label11")->text().isEmpty()); // a new item has no template
        QTest::keyClicks(Edit(&d, "Edit2"), QStringLiteral("kabu/K%0D.csv"));
        shown << Child<QLabel>(&d, "Label11")->text();
        d.reject();
    });
    Action(w.Main.get(), "ActionItemAdd")->trigger();
    QCOMPARE(answer.Pending(), 0);
    QCOMPARE(shown.last(), QStringLiteral("例: 2026年12月17日 → kabu/K20261217.csv"));
}

// A template typed with the input method on is taken half-width, and the dialog says so; the
// data name keeps its full-width characters.
void TestFormItems::fullWidthTemplateBecomesHalfWidth()
{
    FormFixture fx;
    fx.WriteSettings({{"Daily", "d/A%0D.txt", "1111111"}});
    TWindows w = OpenWindows(fx, Sunday);
    QVERIFY(Activate(w.Main.get()));
    Select(w.Main.get(), 0);

    QStringList boxes;
    ModalAnswerer answer;
    answer
        .Then([](QDialog &d) {
            Edit(&d, "Edit1")->setText(QStringLiteral("株価ＴＯＰＩＸ"));
            Edit(&d, "Edit2")->setText(QStringLiteral("ｋａｂｕ／Ｋ％０Ｄ．ｃｓｖ"));
            QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton);
        })
        .Then([&boxes](QDialog &box) {
            boxes << qobject_cast<QMessageBox *>(&box)->text();
            box.accept();
        });
    Action(w.Main.get(), "ActionItemProperty")->trigger();
    QCOMPARE(answer.Pending(), 0);
    QCOMPARE(answer.Unexpected, 0);
    QCOMPARE(boxes, QStringList{QStringLiteral("「URL」の全角英数字を半角に直しました。")});
    const TListRow &row = Rows(w.Main.get())->Row(0);
    QCOMPARE(SjisCodec::ToUnicode(row.Title), QStringLiteral("株価ＴＯＰＩＸ"));
    QCOMPARE(row.Expansion, QByteArray("kabu/K20000514.csv"));
}

QTEST_MAIN(TestFormItems)
#include "tst_FormItems.moc"
