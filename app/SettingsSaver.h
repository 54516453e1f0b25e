#pragma once

#include "settings/SettingsMerge.h"
#include "util/Result.h"

#include <QByteArray>

#include <array>

class QHeaderView;
class QWidget;
class StatusPanels;
class Workspace;

// Saves the main window's settings and items as soon as they change, without losing what
// was changed in the file meanwhile: it keeps what the window last read or wrote, so that
// a save writes only what the window changed since, and takes into the window what
// changed only in the file. The column widths are those of the list's header.
class SettingsSaver
{
public:
    // `window` parents the warning box; `status` shows which changes in the file the
    // window's values replaced.
    SettingsSaver(Workspace &workspace, QHeaderView &columns, QWidget &window,
                  StatusPanels &status);

    // Once the workspace is loaded: sets the widths read and takes what was read as the
    // base of the next save.
    void Loaded();

    enum class TMoment
    {
        Change,    // a command changed something
        DuringRun, // the same while a fetch run walks the rows: its items stay
        Close,     // the window's last save
    };

    // Writes the window's changes at once. Writes nothing while the workspace is not
    // loaded or its file could not be read at start. During a fetch run the window keeps
    // its items; items changed in the file come in at a later save. A password that could
    // not be stored is warned of at the first save after its change and again at the
    // close, where it is lost (on stderr when `quiet`). On failure nothing moves: the
    // window's changes stay for the next save. True when the items or the save folder
    // changed under the rows and they are to be rebuilt (never during a run).
    Result<bool> Save(TMoment moment, bool quiet);

private:
    // What the window holds now; a column keeps its width as read while the user leaves
    // it alone (Qt cannot show a negative one).
    TSettingsState Mine() const;
    // Sets the header to the widths in the workspace that it does not show yet.
    void ShowWidths();
    void Tell(const TSettingsMergeSaved &saved, const QByteArray &password, TMoment moment,
              bool quiet);

    Workspace &m_workspace;
    QHeaderView &m_columns;
    QWidget &m_window;
    StatusPanels &m_status;
    TSettingsState m_base;
    // The widths as last set: a column still that wide was not resized by the user.
    std::array<int, 4> m_shownWidths{};
    // The password that a warning said was not stored, so that it is not said again.
    QByteArray m_warnedPassword;
};
