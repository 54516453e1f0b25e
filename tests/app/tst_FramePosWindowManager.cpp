// The main window's placement on a real X server with a real window manager, which
// frames the window, and maximises, restores and minimises it in its own time. Run by
// with-window-manager, which starts both.

#include "FormFixture.h"
#include "FramePosFixture.h"

#include "app/ApplicationSetUp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace FramePosFixture;

namespace {

// The window manager answers in its own time; on a busy machine that can take a while.
constexpr int Patience = 30000;

QString RectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString MarginsText(const QMargins &m)
{
    return QStringLiteral("%1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
}

// How the window shows on the screen now, as the X server and the window manager tell it.
QString Placement(const QWidget &form)
{
    const QWindow *window = form.windowHandle();
    if (!window || !window->isExposed())
        return form.isMinimized() ? QStringLiteral("minimised") : QStringLiteral("not shown");
    if (form.isMaximized())
        return QStringLiteral("maximised over ") + RectText(window->frameGeometry());
    return QStringLiteral("normal at ") + RectText(window->frameGeometry()) +
           QStringLiteral(" framed ") + MarginsText(window->frameMargins());
}

// Minimises the window as the user does with the window manager's button or a task bar:
// by the request that the X11 conventions give for it, which leaves a maximised window
// maximised. Qt's showMinimized() first asks the window manager to leave the maximised
// state, and puts it back after.
void MinimiseAsTheUserDoes(const QWidget &form)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QVERIFY(x11);
    xcb_connection_t *connection = x11->connection();
    const char name[] = "WM_CHANGE_STATE";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name),
                              nullptr),
        &std::free);
    QVERIFY(atom);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(form.winId());
    event.type = atom->atom;
    event.data.data32[0] = 3; // IconicState
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

} // namespace

class TestFramePosWindowManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void unmaximisedWindowGetsBackItsStoredRectangle();
    void minimisedAtCloseComesBackShown_data();
    void minimisedAtCloseComesBackShown();

private:
    // The whole screen, which a maximised window covers.
    QString Maximised() const;
    // A normal window with the frame rectangle `frame`, once the window manager has
    // framed it as a normal window.
    QString Normal(const QRect &frame) const;

    QTemporaryDir m_home;
    QMargins m_normalFrame;
};

void TestFramePosWindowManager::initTestCase()
{
    QVERIFY(m_home.isValid());
    IsolateUserFolders(m_home);
    SetUpApplication(*qApp);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QFAIL("needs an X server with a window manager: run it by with-window-manager");

    // The frame the window manager gives a normal window; a window without one is not
    // managed.
    QWidget probe;
    probe.setGeometry(50, 50, 200, 100);
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    QTRY_VERIFY_WITH_TIMEOUT(!probe.windowHandle()->frameMargins().isNull(), Patience);
    m_normalFrame = probe.windowHandle()->frameMargins();
}

QString TestFramePosWindowManager::Maximised() const
{
    return QStringLiteral("maximised over ") +
           RectText(QGuiApplication::primaryScreen()->availableGeometry());
}

QString TestFramePosWindowManager::Normal(const QRect &frame) const
{
    return QStringLiteral("normal at ") + RectText(frame) + QStringLiteral(" framed ") +
           MarginsText(m_normalFrame);
}

void TestFramePosWindowManager::unmaximisedWindowGetsBackItsStoredRectangle()
{
    const QRect stored = Frame(10, 20, 610, 420);
    FormFixture fx;
    WriteIni(fx, Items + Pos("10,20,610,420,-1,-1,-1,-1,2"));
    // Start after start: each restores what the last close stored, and nothing creeps.
    for (int run = 0; run < 2; ++run) {
        auto form = fx.Open(Sunday);
        form->show();
        QTRY_COMPARE_WITH_TIMEOUT(Placement(*form), Maximised(), Patience);
        form->showNormal();
        QTRY_COMPARE_WITH_TIMEOUT(Placement(*form), Normal(stored), Patience);
        // Maximised and back again by the user: the window manager's own memory of the
        // normal rectangle is right too.
        form->showMaximized();
        QTRY_COMPARE_WITH_TIMEOUT(Placement(*form), Maximised(), Patience);
        form->showNormal();
        QTRY_COMPARE_WITH_TIMEOUT(Placement(*form), Normal(stored), Patience);
        form->showMaximized();
        QTRY_COMPARE_WITH_TIMEOUT(Placement(*form), Maximised(), Patience);
        QVERIFY(form->close());
        QCOMPARE(Stored(fx, "FormMain"), QByteArray("10,20,610,420,-1,-1,-1,-1,2"));
    }

    // Closed in the normal state, it stores that rectangle and opens there next time.
    auto form = fx.Open(Sunday);
    form->show();
    QTRY_COMPARE_WITH_TIMEOUT(Placement(*form), Maximised(), Patience);
    form->showNormal();
    QTRY_COMPARE_WITH_TIMEOUT(Placement(*form), Normal(stored), Patience);
    QVERIFY(form->close());
    QCOMPARE(Stored(fx, "FormMain"), QByteArray("10,20,610,420,-1,-1,-1,-1,0"));
    form = fx.Open(Sunday);
    form->show();
    QTRY_COMPARE_WITH_TIMEOUT(Placement(*form), Normal(stored), Patience);
}

void TestFramePosWindowManager::minimisedAtCloseComesBackShown_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("maximised"); // as shown, and shown again after the close
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("normal") << QByteArray("10,20,610,420,-1,-1,-1,-1,0") << false
                            << QByteArray("10,20,610,420,-1,-1,-1,-1,0");
    QTest::newRow("maximised") << QByteArray("10,20,610,420,-1,-1,-1,-1,2") << true
                               << QByteArray("10,20,610,420,-1,-1,-1,-1,2");
    QTest::newRow("minimised, as older versions stored it: starts normal")
        << QByteArray("10,20,610,420,-1,-1,-1,-1,1") << false
        << QByteArray("10,20,610,420,-1,-1,-1,-1,0");
}

void TestFramePosWindowManager::minimisedAtCloseComesBackShown()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, maximised);
    QFETCH(QByteArray, written);

    const QString shown = maximised ? Maximised() : Normal(Frame(10, 20, 610, 420));
    FormFixture fx;
    WriteIni(fx, Items + Pos(value));
    auto form = fx.Open(Sunday);
    form->show();
    QTRY_COMPARE_WITH_TIMEOUT(Placement(*form), shown, Patience);
    MinimiseAsTheUserDoes(*form);
    QTRY_COMPARE_WITH_TIMEOUT(Placement(*form), QStringLiteral("minimised"), Patience);
    QVERIFY(form->close());
    QCOMPARE(Stored(fx, "FormMain"), written);

    // The next start shows the window as it was before it was minimised.
    form = fx.Open(Sunday);
    form->show();
    QTRY_COMPARE_WITH_TIMEOUT(Placement(*form), shown, Patience);
}

QTEST_MAIN(TestFramePosWindowManager)
#include "tst_FramePosWindowManager.moc"
