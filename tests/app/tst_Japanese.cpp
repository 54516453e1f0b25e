#include "FormFixture.h"
#include "MessageBoxAnswerer.h"
#include "ModalAnswerer.h"
#include "WindowsFixture.h"

#include "about/TFormVer.h"
#include "app/AppIdentity.h"
#include "app/ApplicationSetUp.h"
#include "app/DesignFont.h"
#include "app/GuardedCall.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

#if QUORVIN_TEST_X11
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace {

const QDate Sunday(2000, 5, 14);

#if QUORVIN_TEST_X11
// On X11 the caption the window manager shows is the window's _NET_WM_NAME, which Qt's
// X11 platform may have added to.
QString X11Title(const QWidget &window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return QStringLiteral("<no X11>");
    xcb_connection_t *connection = x11->connection();
    const auto intern = [&](const char *name) {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(connection,
                                  xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, xcb_window_t(window.winId()),
                                                intern("_NET_WM_NAME"), intern("UTF8_STRING"), 0,
                                                1024),
                               nullptr),
        &std::free);
    if (!reply)
        return QStringLiteral("<no _NET_WM_NAME>");
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}
#endif

// The caption the platform gets for the window: what a window manager shows.
QString PlatformTitle(const QWidget &window)
{
#if QUORVIN_TEST_X11
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return X11Title(window);
#endif
    return window.windowHandle() ? window.windowHandle()->title() : QStringLiteral("<no window>");
}

QStringList VisibleTexts(const QWidget &dialog)
{
    QStringList texts;
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->isVisible())
            texts << label->text();
    }
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
        if (button->isVisible())
            texts << button->text();
    }
    return texts;
}

} // namespace

// Qt's own texts in Japanese, and the exact captions of the dialogs and boxes.
class TestJapanese : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void messageBoxButtonsAreJapanese();
    void folderChooserIsJapanese();
    void captions_data();
    void captions();
    void boxesAreCaptionedExactlyInTheDialogFont();
    void nothingIsAppendedToCaptions();
    void noLabelIsCut();
    void dropDownCalendarIsJapanese();

private:
    QTemporaryDir m_home;
};

void TestJapanese::initTestCase()
{
    QVERIFY(m_home.isValid());
    IsolateUserFolders(m_home);
    QVERIFY(InstallQtJapanese(*qApp));
}

void TestJapanese::messageBoxButtonsAreJapanese()
{
    MessageBoxAnswerer boxes;
    AskOkCancel(nullptr, QStringLiteral("確認"), QStringLiteral("x"));
    QMessageBox question(QMessageBox::Question, QStringLiteral("q"), QStringLiteral("q"),
                         QMessageBox::Yes | QMessageBox::No);
    question.exec();
    QCOMPARE(boxes.Buttons.size(), 2);
    QCOMPARE(boxes.Buttons.at(0),
             (QStringList{QStringLiteral("OK"), QStringLiteral("キャンセル")}));
    QCOMPARE(boxes.Buttons.at(1),
             (QStringList{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")}));
}

void TestJapanese::folderChooserIsJapanese()
{
    FormFixture fx;
    TWindows w = OpenWindows(fx, Sunday);
    QStringList texts;
    QString className;
    ModalAnswerer answer;
    answer
        .Then([](QDialog &cfg) {
            QTest::mouseClick(Button(&cfg, "BitBtn1"), Qt::LeftButton);
            cfg.reject();
        })
        .Then([&](QDialog &chooser) {
            className = QString::fromLatin1(chooser.metaObject()->className());
            texts = VisibleTexts(chooser);
            chooser.reject();
        });
    Action(w.Main.get(), "ActionCfg")->trigger();
    QCOMPARE(answer.Pending(), 0);
    // The program's chooser is Qt's own dialog, not one of the desktop.
    QCOMPARE(className, QStringLiteral("QFileDialog"));
    QVERIFY2(texts.contains(QStringLiteral("キャンセル")), qPrintable(texts.join(u',')));
    for (const char *english :
         {"Look in:", "Directory:", "Choose", "Cancel", "Files of type:", "&Choose", "&Cancel"})
        QVERIFY2(!texts.contains(QString::fromLatin1(english)), english);
}

void TestJapanese::captions_data()
{
    QTest::addColumn<QString>("command");
    // Clicked in the first dialog before it closes: it opens the second.
    QTest::addColumn<QString>("then");
    QTest::addColumn<QStringList>("captions");

    const QString cfg = QStringLiteral("環境設定");
    QTest::newRow("access settings") << "ActionCfg"
                                     << "" << QStringList{cfg};
    QTest::newRow("folder chooser")
        << "ActionCfg"
        << "BitBtn1" << QStringList{cfg, QStringLiteral("フォルダの選択")};
    QTest::newRow("refused field") << "ActionCfg"
                                   << "Button1" << QStringList{cfg, cfg};
    QTest::newRow("about") << "ActionAbout"
                           << "" << QStringList{QStringLiteral("バージョン情報")};
    QTest::newRow("add") << "ActionItemAdd"
                         << "" << QStringList{QStringLiteral("アイテムの追加")};
    QTest::newRow("refused item") << "ActionItemAdd"
                                  << "Button1"
                                  << QStringList{QStringLiteral("アイテムの追加"),
                                                 QStringLiteral("アイテムの追加")};
    QTest::newRow("property") << "ActionItemProperty"
                              << "" << QStringList{QStringLiteral("プロパティの変更")};
    QTest::newRow("delete") << "ActionItemDel"
                            << "" << QStringList{QStringLiteral("確認")};
}

void TestJapanese::captions()
{
    QFETCH(QString, command);
    QFETCH(QString, then);
    QFETCH(QStringList, captions);

    FormFixture fx;
    fx.WriteSettings({{"I0", "I0/F.txt", "1111111"}});
    TWindows w = OpenWindows(fx, Sunday);
    TFormMain *form = w.Main.get();
    QVERIFY(Activate(form));
    SelectRow(form, 0);

    QStringList shown;
    ModalAnswerer answer;
    answer.Then([&](QDialog &d) {
        shown << PlatformTitle(d);
        if (then.isEmpty())
            return;
        // A character Shift-JIS cannot hold makes OK refuse the first field.
        if (auto *edit = Edit(&d, "Edit1"))
            Type(edit, QStringLiteral("\U0001F600"));
        QTest::mouseClick(Button(&d, qPrintable(then)), Qt::LeftButton);
    });
    for (int i = 1; i < captions.size(); ++i)
        answer.Then([&](QDialog &d) { shown << PlatformTitle(d); });
    Action(form, qPrintable(command))->trigger();
    QCOMPARE(shown, captions);
    QCOMPARE(answer.Unexpected, 0);
}

void TestJapanese::boxesAreCaptionedExactlyInTheDialogFont()
{
    QStringList shown;
    QList<QFont> fonts;
    ModalAnswerer answer;
    const auto record = [&](QDialog &d) {
        shown << PlatformTitle(d);
        fonts << d.font();
    };
    answer.Then(record).Then(record).Then(record);
    ShowErrorBox(nullptr, QStringLiteral("e"));
    ShowWarningBox(nullptr, QStringLiteral("w"));
    AskOkCancel(nullptr, QStringLiteral("確認"), QStringLiteral("x"));
    QCOMPARE(shown,
             (QStringList{AppIdentity::Title(), AppIdentity::Title(), QStringLiteral("確認")}));
    // The boxes use the dialogs' font.
    for (const QFont &font : fonts) {
        QCOMPARE(font.families(), DesignFont().families());
        QCOMPARE(font.pixelSize(), DesignFont().pixelSize());
    }
}

// The X11 platform appends the application display name, when one is set, to every
// caption that does not already end with it; the program sets none.
void TestJapanese::nothingIsAppendedToCaptions()
{
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

void TestJapanese::noLabelIsCut()
{
    FormFixture fx;
    TWindows w = OpenWindows(fx, Sunday);
    for (QDialog *dialog :
         {static_cast<QDialog *>(w.Cfg.get()), static_cast<QDialog *>(w.Proper.get()),
          static_cast<QDialog *>(w.Ver.get())}) {
        dialog->show();
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            if (label->text().isEmpty() || label->wordWrap())
                continue;
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(label->width() >= needed,
                     qPrintable(QStringLiteral("%1 %2: %3 < %4")
                                    .arg(dialog->objectName(), label->objectName())
                                    .arg(label->width())
                                    .arg(needed)));
        }
        dialog->hide();
    }
}

// Whatever the process locale: here one that names the months in English and starts the
// week on Monday.
void TestJapanese::dropDownCalendarIsJapanese()
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });

    FormFixture fx;
    auto form = fx.Open(Sunday);
    QVERIFY(Activate(form.get()));
    auto *picker = Child<QDateEdit>(form.get(), "DateTimePicker1");
    QCOMPARE(picker->text(), QStringLiteral("2000年5月14日(日)"));
    // The drop-down opens on the arrow.
    QTest::mouseClick(picker, Qt::LeftButton, {},
                      QPoint(picker->width() - 5, picker->height() / 2));
    QCalendarWidget *calendar = picker->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());

    QCOMPARE(calendar->locale(), QLocale(QLocale::Japanese, QLocale::Japan));
    QCOMPARE(calendar->firstDayOfWeek(), Qt::Sunday);
    const QAbstractItemModel *days =
        calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"))->model();
    QStringList header;
    for (int column = 0; column < days->columnCount(); ++column) {
        const QString day = days->index(0, column).data().toString();
        if (!day.isEmpty())
            header << day;
    }
    QCOMPARE(header.join(QLatin1Char(' ')), QStringLiteral("日 月 火 水 木 金 土"));
    // The first row starts on the Sunday before the first of May 2000, a Monday.
    QCOMPARE(days->index(1, days->columnCount() - 7).data().toString(), QStringLiteral("30"));

    // The year before the month, with their units, as the pages turn too.
    auto *year = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton"));
    auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    QCOMPARE(year->text() + QLatin1Char(' ') + month->text(), QStringLiteral("2000年 5月"));
    QVERIFY(year->x() < month->x());
    calendar->showNextMonth();
    calendar->showNextYear();
    QCOMPARE(year->text() + QLatin1Char(' ') + month->text(), QStringLiteral("2001年 6月"));
    calendar->window()->hide();
}

QTEST_MAIN(TestJapanese)
#include "tst_Japanese.moc"
