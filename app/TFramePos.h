#pragma once

#include "app/platform/FramePosStore.h"

#include <QByteArray>
#include <QHash>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <array>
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
// platform knows the frame only once the window is shown, the client size is fitted
// then.
class TFramePos : public QObject
{
    Q_OBJECT
public:
    TFramePos(QMainWindow &owner, TFramePosStore store);
    ~TFramePos() override;

    // Restores the window's placement and state; with fewer than nine stored fields
    // nothing changes. A window state that is not a whole number ends the restore with
    // EFramePosError once the rectangle has been applied.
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
    void FitPendingFrame();
    void SetBandVisible(QToolBar &band, bool visible);

    QMainWindow &m_owner;
    TFramePosStore m_store;
    // The minimised and maximised positions as read; Qt has no counterpart.
    std::array<int, 4> m_minMax{-1, -1, -1, -1};
    // A restored normal frame rectangle whose frame the platform did not know yet, the
    // frame margins it was last applied with, and the client rectangle that gave.
    std::optional<QRect> m_pendingFrame;
    QMargins m_pendingMargins;
    QRect m_pendingClient;
    // The frame margins last seen while the window was shown in the normal state.
    QMargins m_normalMargins;
    QHash<QByteArray, TBandMemory> m_bands;
};
