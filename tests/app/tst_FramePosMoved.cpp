// A move or resize of the main window that another program asks of the X server (a
// script, xdotool, wmctrl, a pager), as the user's own: it is what the close stores,
// whether or not a placement was restored at the start. Built twice: run by
// with-x-server, with no window manager, where the server applies such a request as it
// is; and with QUORVIN_TEST_WINDOW_MANAGER, run by with-window-manager, where openbox
// applies it to the framed window.

#include "FormFixture.h"
#include "FramePosFixture.h"

#include "app/ApplicationSetUp.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace FramePosFixture;

namespace {

// The window manager answers in its own time; on a busy machine that can take a while.
constexpr int Patience = 30000;

// Where the rows move the window to, and the client size they give it.
const QRect Asked(200, 150, 640, 480);

enum TChange
{
    Move = 1,
    Resize = 2,
};

// How another program asks for the change.
enum class TRequest
{
    // A configure request for the window itself (XMoveWindow, XResizeWindow), as
    // xdotool windowmove and windowsize send.
    Configure,
    // The window manager's _NET_MOVERESIZE_WINDOW message, as wmctrl -e and pagers send.
    NetMoveResize,
};

// A connection of its own to the display: the change comes from another client.
class OtherClient
{
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~OtherClient() { xcb_disconnect(m_connection); }
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    bool Connected() const { return !xcb_connection_has_error(m_connection); }

    // Asks that the window's frame (the window itself where nobody frames it) be placed at
    // the top left corner of `asked` (with `Move`) and its client area have its size
    // (with `Resize`).
    void Change(xcb_window_t window, int changes, const QRect &asked, TRequest request)
    {
        if (request == TRequest::Configure)
            Configure(window, changes, asked);
        else
            NetMoveResize(window, changes, asked);
        xcb_flush(m_connection);
    }

private:
    void Configure(xcb_window_t window, int changes, const QRect &asked)
    {
        uint16_t mask = 0;
        uint32_t values[4];
        int n = 0;
        if (changes & Move) {
            mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
            values[n++] = uint32_t(asked.x());
            values[n++] = uint32_t(asked.y());
        }
        if (changes & Resize) {
            mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
            values[n++] = uint32_t(asked.width());
            values[n++] = uint32_t(asked.height());
        }
        xcb_configure_window(m_connection, window, mask, values);
    }

    void NetMoveResize(xcb_window_t window, int changes, const QRect &asked)
    {
        const char name[] = "_NET_MOVERESIZE_WINDOW";
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(m_connection,
                                  xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr),
            &std::free);
        QVERIFY(atom);
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom->atom;
        // The window's own gravity, the fields given, and a pager as the source: what the
        // user asks through a tool.
        uint32_t flags = 2u << 12;
        if (changes & Move)
            flags |= 1u << 8 | 1u << 9;
        if (changes & Resize)
            flags |= 1u << 10 | 1u << 11;
        event.data.data32[0] = flags;
        event.data.data32[1] = uint32_t(asked.x());
        event.data.data32[2] = uint32_t(asked.y());
        event.data.data32[3] = uint32_t(asked.width());
        event.data.data32[4] = uint32_t(asked.height());
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_send_event(m_connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
    }

    xcb_connection_t *m_connection;
};

// Whether `window`, whose frame was at `before`, shows the `changes` asked: the client
// size of `Asked`, and its position. Where nobody frames the window, the server puts it
// exactly there; a window manager places the frame by the window's gravity in its own way,
// less than a frame's width or height away.
bool Shows(const QWindow &window, int changes, const QRect &before)
{
    const QRect frame = window.frameGeometry();
    const QMargins margins = window.frameMargins();
    if (frame.size() != (changes & Resize ? Asked.size().grownBy(margins) : before.size()))
        return false;
    if (!(changes & Move))
        return frame.topLeft() == before.topLeft();
    return qAbs(frame.x() - Asked.x()) <= margins.left() + margins.right() &&
           qAbs(frame.y() - Asked.y()) <= margins.top() + margins.bottom();
}

QByteArray StoredText(const QRect &frame)
{
    return QByteArray::number(frame.left()) + ',' + QByteArray::number(frame.top()) + ',' +
           QByteArray::number(frame.left() + frame.width()) + ',' +
           QByteArray::number(frame.top() + frame.height()) + ",-1,-1,-1,-1,0";
}

} // namespace

class TestFramePosMoved : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void changeByAnotherProgramIsStored_data();
    void changeByAnotherProgramIsStored();

private:
    QTemporaryDir m_home;
};

void TestFramePosMoved::initTestCase()
{
    QVERIFY(m_home.isValid());
    IsolateUserFolders(m_home);
    SetUpApplication(*qApp);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QFAIL("needs an X server: run it by with-x-server or with-window-manager");
}

void TestFramePosMoved::changeByAnotherProgramIsStored_data()
{
    QTest::addColumn<QByteArray>("pos"); // null: no section "Pos"
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("request"); // a TRequest

    const QByteArray stored = "10,20,610,420,-1,-1,-1,-1,0";
    QList<TRequest> requests{TRequest::Configure};
#ifdef QUORVIN_TEST_WINDOW_MANAGER
    requests << TRequest::NetMoveResize;
#endif
    for (TRequest request : requests) {
        const char *by =
            request == TRequest::Configure ? "by a configure request" : "by _NET_MOVERESIZE_WINDOW";
        QTest::addRow("restored, then moved and resized at once %s", by)
            << stored << int(Move | Resize) << int(request);
        QTest::addRow("restored, then moved only %s", by) << stored << int(Move) << int(request);
        QTest::addRow("restored, then resized only %s", by)
            << stored << int(Resize) << int(request);
        QTest::addRow("never placed before, then moved and resized %s", by)
            << QByteArray() << int(Move | Resize) << int(request);
    }
}

void TestFramePosMoved::changeByAnotherProgramIsStored()
{
    QFETCH(QByteArray, pos);
    QFETCH(int, changes);
    QFETCH(int, request);

    FormFixture fx;
    WriteIni(fx, pos.isNull() ? Items : Items + Pos(pos));
    auto form = fx.Open(Sunday);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QWindow *window = form->windowHandle();
#ifdef QUORVIN_TEST_WINDOW_MANAGER
    // Framed first: the window manager's own moves come before the other program's.
    QTRY_VERIFY_WITH_TIMEOUT(!window->frameMargins().isNull(), Patience);
#endif
    if (!pos.isNull())
        QTRY_COMPARE_WITH_TIMEOUT(window->frameGeometry(), Frame(10, 20, 610, 420), Patience);
    const QRect before = window->frameGeometry();

    OtherClient other;
    QVERIFY(other.Connected());
    other.Change(xcb_window_t(form->winId()), changes, Asked, TRequest(request));
    QTRY_VERIFY_WITH_TIMEOUT(Shows(*window, changes, before), Patience);
    const QRect shown = window->frameGeometry();
    QVERIFY(form->close());
    QCOMPARE(Stored(fx, "FormMain"), StoredText(shown));

    // The next start shows the window where the other program put it.
    form = fx.Open(Sunday);
    form->show();
    QTRY_COMPARE_WITH_TIMEOUT(form->windowHandle()->frameGeometry(), shown, Patience);
}

QTEST_MAIN(TestFramePosMoved)
#include "tst_FramePosMoved.moc"
