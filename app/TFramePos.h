#pragma once

#include "app/platform/FramePosStore.h"
#include "app/platform/FramePosValues.h"
#include "app/platform/WindowPropertyWatch.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>

class QMainWindow;
class QToolBar;

// A placement that could not be restored or stored; the message says why.
class EFramePosError : public std::runtime_error
{
public:
    explicit EFramePosError(const QString &message);
};

// Remembers, from one run to the next, the placement of its owner window (the normal
// frame rectangle and the window state) and the state of its tool bars (shown, docked in
// the top tool bar area or floating, place and sizes). Each is one text value of nine
// fields in `store`, under the window's object name, or the window's name, "." and the
// bar's name.
//
// The window keeps its normal frame rectangle exactly, frame included: where the
// platform knows the frame only once the window is shown, or tells a new one later (as
// after leaving the maximised state), the client rectangle is fitted then, until the
// window is moved or resized by other means: the window system's answers are told from
// the user's moves by the geometry this program asked for, so that a move it did not ask
// for counts however soon after the start it comes. A window is never restored
// minimised; closed while minimised, it stores the state it had before.
class TFramePos : public QObject
{
    Q_OBJECT
public:
    TFramePos(QMainWindow &owner, TFramePosStore store);
    ~TFramePos() override;

    // Restores the window's placement and state (a stored minimised state as normal);
    // with fewer than nine stored fields nothing changes. A window state that is not a
    // whole number ends the restore with EFramePosError once the rectangle has been
    // applied.
    void LoadFormPos();
    // Throws EFramePosError when the value cannot be written.
    void SaveFormPos();
    // Restores one tool bar of the window; with fewer than nine stored fields nothing
    // changes.
    void LoadControlPos(QToolBar &band);
    // Throws EFramePosError when the value cannot be written.
    void SaveControlPos(QToolBar &band);

    QByteArray ReadPos(const QByteArray &name) const;
    // Throws EFramePosError when the store refuses the write.
    void WritePos(const QByteArray &name, const QByteArray &value) const;
    QString KeyPath() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What a tool bar keeps beyond its geometry: the sizes it had floating and docked,
    // and whether it waits to be shown with its window.
    struct TBandMemory
    {
        QPointer<QToolBar> Bar;
        int FloatWidth = 0;
        int FloatHeight = 0;
        int DockWidth = 0;
        int DockHeight = 0;
        bool ShowWithOwner = false;
    };

    QByteArray FormName() const;
    QByteArray BandName(const QToolBar &band) const;
    TBandMemory &Memory(QToolBar &band);
    QRect NormalFrame() const;
    void ApplyNormalFrame(const QRect &frame);
    // What brought news of the window: a move or resize told by the window system (its
    // answer to a request, or the user's doing), one by this program, or neither.
    enum class TMoved
    {
        No,
        BySystem,
        ByProgram
    };

    // Places the window's client rectangle by `place` and notes what was asked, to know
    // the window system's answer from the user's moves.
    void PlaceClient(const std::function<void()> &place);
    void FitPendingFrame(TMoved moved);
    void DropPendingFrame();
    // Fits a pending frame rectangle and notes the frame of the normal state, whenever
    // the window's geometry, state or frame may have changed.
    void FollowFrame(TMoved moved);
    void SetBandVisible(QToolBar &band, bool visible);

    QMainWindow &m_owner;
    TFramePosStore m_store;
    // The minimised and maximised positions as read; Qt has no counterpart.
    std::array<int, 4> m_minMax{-1, -1, -1, -1};
    // A restored normal frame rectangle, kept until the window is moved or resized
    // otherwise; the frame margins it was last applied with; and the client rectangles
    // asked of the window system for it, the last one last, back to the last one it was
    // seen to show. A report of the window system that shows none of them is no answer
    // to this program: the user moved or resized the window.
    std::optional<QRect> m_pendingFrame;
    QMargins m_pendingMargins;
    QList<QRect> m_askedClients;
    // The client rectangle last reported while the window was maximised or full screen,
    // until it is seen placed as asked in the normal state.
    std::optional<QRect> m_maximisedClient;
    // While this program places the window, its own requests make no news.
    bool m_placing = false;
    // The frame margins last seen while the window was shown in the normal state.
    QMargins m_normalMargins;
    // The state the window was last in other than minimised.
    TFormPos::State m_shownState = TFormPos::Normal;
    QHash<QByteArray, TBandMemory> m_bands;
    WindowPropertyWatch m_propertyWatch;
};
