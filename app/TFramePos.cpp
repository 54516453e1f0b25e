#include "app/TFramePos.h"

#include "app/ToolBarPlacement.h"
#include "app/platform/FramePosValues.h"
#include "util/SjisCodec.h"

#include <QEvent>
#include <QMainWindow>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace {

// The name under which a docked band names its container: the top tool bar area.
const QByteArray ContainerName = "ControlBar1";
const QByteArray FloatingContainer = "nil";

// Margins no frame has: the restored rectangle is to be fitted to whatever frame there is.
constexpr QMargins Unfitted(-1, -1, -1, -1);

constexpr Qt::WindowStates PlacedStates =
    Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

// The frame as the window system tells it now; the widget's own copy can be older.
QMargins FrameMargins(const QWidget &window)
{
    const QWindow *handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

TFormPos::State ShownState(Qt::WindowStates states)
{
    return states & Qt::WindowMaximized ? TFormPos::Maximized : TFormPos::Normal;
}

bool InNormalState(const QWidget &window)
{
    return !(window.windowState() & PlacedStates);
}

QByteArray NameBytes(const QString &name)
{
    return SjisCodec::FromUnicode(name).value_or(name.toUtf8());
}

} // namespace

EFramePosError::EFramePosError(const QString &message) : std::runtime_error(message.toStdString())
{
}

TFramePos::TFramePos(QMainWindow &owner, TFramePosStore store)
    : m_owner(owner), m_store(std::move(store)),
      m_propertyWatch([this] { return quintptr(m_owner.internalWinId()); })
{
    connect(&m_propertyWatch, &WindowPropertyWatch::Changed, this,
            [this] { FollowFrame(TMoved::No); });
    m_owner.installEventFilter(this);
}

TFramePos::~TFramePos() = default;

QByteArray TFramePos::ReadPos(const QByteArray &name) const
{
    return m_store.ReadPos(name);
}

void TFramePos::WritePos(const QByteArray &name, const QByteArray &value) const
{
    if (const Result<void> written = m_store.WritePos(name, value); !written)
        throw EFramePosError(written.error());
}

QString TFramePos::KeyPath() const
{
    return m_store.KeyPath();
}

QByteArray TFramePos::FormName() const
{
    return NameBytes(m_owner.objectName());
}

QByteArray TFramePos::BandName(const QToolBar &band) const
{
    return FormName() + '.' + NameBytes(band.objectName());
}

TFramePos::TBandMemory &TFramePos::Memory(QToolBar &band)
{
    const QByteArray name = BandName(band);
    TBandMemory &memory = m_bands[name];
    if (memory.Bar != &band) {
        memory.Bar = &band;
        band.installEventFilter(this);
        // The floating size is the one Qt gives the bar as it comes off the area; the
        // user cannot resize a floating tool bar, and the sizes it passes through while
        // it is carried back into the area are no floating sizes.
        connect(&band, &QToolBar::topLevelChanged, this, [this, name](bool floating) {
            TBandMemory &m = m_bands[name];
            if (floating && m.Bar) {
                m.FloatWidth = m.Bar->width();
                m.FloatHeight = m.Bar->height();
            }
        });
    }
    return memory;
}

// The window's normal frame rectangle as it stands.
QRect TFramePos::NormalFrame() const
{
    // A restored rectangle counts until the window has been placed by other means; until
    // then the window shows it, or an answer to a request made for it.
    if (m_pendingFrame)
        return *m_pendingFrame;
    if (InNormalState(m_owner))
        return m_owner.geometry().marginsAdded(FrameMargins(m_owner));
    // Minimised or maximised: Qt keeps the normal client rectangle; the frame is the
    // one the window had in the normal state.
    const QMargins margins = m_normalMargins.isNull() ? FrameMargins(m_owner) : m_normalMargins;
    return m_owner.normalGeometry().marginsAdded(margins);
}

void TFramePos::LoadFormPos()
{
    const std::optional<TStoredFormPos> stored = ParseFormPos(ReadPos(FormName()));
    if (!stored)
        return;
    const QRect current = NormalFrame();
    const auto &f = stored->Fields;
    const int left = f[0].value_or(current.left());
    const int top = f[1].value_or(current.top());
    const int right = f[2].value_or(current.left() + current.width());
    const int bottom = f[3].value_or(current.top() + current.height());
    for (size_t i = 0; i < m_minMax.size(); ++i) {
        if (f[4 + i])
            m_minMax[i] = *f[4 + i];
    }
    ApplyNormalFrame(QRect(left, top, right - left, bottom - top));

    const std::optional<int> state = ParseWholeNumber(stored->WindowState);
    if (!state) {
        throw EFramePosError(QStringLiteral("'%1' は有効な整数値ではありません")
                                 .arg(SjisCodec::ToUnicode(stored->WindowState)));
    }
    // A window is never restored minimised: it would start where nobody sees it. Older
    // versions stored state 1 for a window closed while minimised.
    Qt::WindowStates states = m_owner.windowState() & ~PlacedStates;
    if (*state == TFormPos::Maximized)
        states |= Qt::WindowMaximized;
    m_owner.setWindowState(states);
}

void TFramePos::ApplyNormalFrame(const QRect &frame)
{
    m_pendingFrame = frame;
    m_askedClients.clear();
    m_maximisedClient.reset();
    if (!InNormalState(m_owner) && m_owner.isVisible()) {
        // Qt offers no way to set the normal rectangle of a minimised or maximised
        // window: it is applied once the window is back in the normal state.
        m_pendingMargins = Unfitted;
        return;
    }
    const QMargins margins = FrameMargins(m_owner);
    m_pendingMargins = margins;
    if (margins.isNull() && !m_owner.testAttribute(Qt::WA_WState_Created)) {
        // No frame yet: the position counts as the frame's, and the size is fitted once
        // the platform tells the frame. Where the window system first puts the window
        // says nothing yet.
        PlaceClient([&] {
            m_owner.move(frame.topLeft());
            m_owner.resize(frame.size());
        });
    } else {
        PlaceClient([&] { m_owner.setGeometry(frame.marginsRemoved(margins)); });
    }
}

void TFramePos::PlaceClient(const std::function<void()> &place)
{
    {
        const QScopedValueRollback<bool> placing(m_placing, true);
        place();
    }
    // Qt may have kept the window to its minimum size: what it shows is what was asked.
    m_askedClients.append(m_owner.geometry());
}

void TFramePos::FitPendingFrame(TMoved moved)
{
    if (m_placing || !m_pendingFrame || !m_owner.isVisible())
        return;
    const QWindow *handle = m_owner.windowHandle();
    if (!InNormalState(m_owner)) {
        // Where the window system shows the window maximised (or full screen).
        if (moved == TMoved::BySystem && handle && !(m_owner.windowState() & Qt::WindowMinimized))
            m_maximisedClient = handle->geometry();
        return;
    }
    const QMargins margins = FrameMargins(m_owner);
    if (margins != m_pendingMargins) {
        // The frame became known or changed, or the window is back in the normal state,
        // where the window manager puts it by its own memory and tells the frame of the
        // normal state only after the state itself: fit the client rectangle anew.
        m_pendingMargins = margins;
        PlaceClient([&] { m_owner.setGeometry(m_pendingFrame->marginsRemoved(margins)); });
        return;
    }
    if (moved == TMoved::ByProgram) {
        // Placed by this program other than through the restore: from here on the
        // window's own placement counts.
        if (m_owner.geometry() != m_askedClients.value(m_askedClients.size() - 1))
            DropPendingFrame();
        return;
    }
    // The user cannot have moved a window that is not on the screen yet: the window
    // system is still placing it.
    if (moved == TMoved::No || !handle || !handle->isExposed())
        return;
    // The whole report: Qt tells a move and a resize as two events, and between them the
    // widget has half of it.
    const QRect reported = handle->geometry();
    const qsizetype asked = m_askedClients.lastIndexOf(reported);
    if (asked >= 0) {
        // An answer to a request of this program. To the last one, it answers the earlier
        // ones as well, and the window has come out of the maximised state.
        if (asked == m_askedClients.size() - 1) {
            m_askedClients.remove(0, asked);
            m_maximisedClient.reset();
        }
    } else if (!m_maximisedClient || reported.size() != m_maximisedClient->size()) {
        // No answer to any request of this program, however soon after them it comes:
        // the user (or another program for the user) moved or resized the window. Only
        // the window manager, taking it out of the maximised state, may report it moved
        // but still at its maximised size.
        DropPendingFrame();
    }
}

void TFramePos::DropPendingFrame()
{
    m_pendingFrame.reset();
    m_askedClients.clear();
    m_maximisedClient.reset();
}

void TFramePos::FollowFrame(TMoved moved)
{
    FitPendingFrame(moved);
    if (m_owner.isVisible() && InNormalState(m_owner) && !FrameMargins(m_owner).isNull())
        m_normalMargins = FrameMargins(m_owner);
}

void TFramePos::SaveFormPos()
{
    const Qt::WindowStates states = m_owner.windowState();
    TFormPos pos;
    const QRect frame = NormalFrame();
    pos.Left = frame.left();
    pos.Top = frame.top();
    pos.Right = frame.left() + frame.width();
    pos.Bottom = frame.top() + frame.height();
    pos.MinX = m_minMax[0];
    pos.MinY = m_minMax[1];
    pos.MaxX = m_minMax[2];
    pos.MaxY = m_minMax[3];
    // Minimised, the window stores the state it will be shown in again.
    pos.WindowState = states & Qt::WindowMinimized ? m_shownState : ShownState(states);
    WritePos(FormName(), FormatFormPos(pos));
}

void TFramePos::LoadControlPos(QToolBar &band)
{
    // From here on the bar's sizes are followed, restored or not.
    TBandMemory &memory = Memory(band);
    const std::optional<TStoredBandPos> stored = ParseBandPos(ReadPos(BandName(band)));
    if (!stored)
        return;
    const auto &f = stored->Fields;
    // Sizes Qt does not set on a tool bar are kept for the next save.
    if (f[4].value_or(0) > 0)
        memory.FloatWidth = *f[4];
    if (f[5].value_or(0) > 0)
        memory.FloatHeight = *f[5];
    if (f[6].value_or(0) > 0)
        memory.DockWidth = *f[6];
    if (f[7].value_or(0) > 0)
        memory.DockHeight = *f[7];

    // A band that cannot float stays in the area.
    if (stored->Docked() || !band.isFloatable()) {
        const QPoint current =
            band.isFloating() ? QPoint() : ToolBarPlacement::DockedPlace(m_owner, band);
        ToolBarPlacement::DockAt(m_owner, band,
                                 QPoint(f[3].value_or(current.x()), f[2].value_or(current.y())));
    } else {
        const QPoint current = band.mapToGlobal(QPoint(0, 0));
        const QRect rect(f[3].value_or(current.x()), f[2].value_or(current.y()),
                         f[4].value_or(band.width()), f[5].value_or(band.height()));
        ToolBarPlacement::FloatAt(band, rect);
        memory.FloatWidth = rect.width();
        memory.FloatHeight = rect.height();
    }
    SetBandVisible(band, stored->Visible());
}

void TFramePos::SetBandVisible(QToolBar &band, bool visible)
{
    TBandMemory &memory = Memory(band);
    // A floating bar is a window of its own: it waits for its owner to be shown.
    memory.ShowWithOwner = visible && band.isFloating() && !m_owner.isVisible();
    band.setVisible(visible && !memory.ShowWithOwner);
}

void TFramePos::SaveControlPos(QToolBar &band)
{
    TBandMemory &memory = Memory(band);
    TBandPos pos;
    pos.Visible = !band.isHidden() || memory.ShowWithOwner;
    pos.Docked = !band.isFloating();
    if (pos.Docked) {
        const QPoint place = ToolBarPlacement::DockedPlace(m_owner, band);
        pos.Top = place.y();
        pos.Left = place.x();
        if (!band.isHidden() && band.height() > 0)
            memory.DockHeight = band.height();
        pos.Container = ContainerName;
    } else {
        pos.Top = band.y();
        pos.Left = band.x();
        memory.FloatWidth = band.width();
        memory.FloatHeight = band.height();
        pos.Container = FloatingContainer;
    }
    pos.FloatWidth = memory.FloatWidth > 0 ? memory.FloatWidth : band.width();
    pos.FloatHeight = memory.FloatHeight > 0 ? memory.FloatHeight : band.height();
    pos.DockWidth = memory.DockWidth > 0 ? memory.DockWidth : pos.FloatWidth;
    pos.DockHeight = memory.DockHeight > 0 ? memory.DockHeight : pos.FloatHeight;
    WritePos(BandName(band), FormatBandPos(pos));
}

bool TFramePos::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == &m_owner) {
        if (type == QEvent::Show) {
            for (TBandMemory &memory : m_bands) {
                if (memory.ShowWithOwner && memory.Bar) {
                    memory.ShowWithOwner = false;
                    memory.Bar->show();
                }
            }
        }
        if (type == QEvent::WindowStateChange) {
            const Qt::WindowStates states = m_owner.windowState();
            if (!(states & Qt::WindowMinimized))
                m_shownState = ShownState(states);
            // Back from the maximised state, where the window manager puts the window by
            // a memory of its own, a restored rectangle is fitted anew.
            const Qt::WindowStates old = static_cast<QWindowStateChangeEvent *>(event)->oldState();
            if (InNormalState(m_owner) && (old & PlacedStates) && !(old & Qt::WindowMinimized))
                m_pendingMargins = Unfitted;
        }
        if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize ||
            type == QEvent::WindowStateChange) {
            // What the window system says of the window comes as spontaneous events; the
            // others follow requests of this program.
            const bool moved = type == QEvent::Move || type == QEvent::Resize;
            FollowFrame(!moved                 ? TMoved::No
                        : event->spontaneous() ? TMoved::BySystem
                                               : TMoved::ByProgram);
        }
    } else if (type == QEvent::Resize) {
        // The height a bar has docked in the area.
        auto *band = qobject_cast<QToolBar *>(watched);
        if (band && !band->isFloating() && !band->isHidden() && band->height() > 0)
            Memory(*band).DockHeight = band->height();
    }
    return QObject::eventFilter(watched, event);
}
