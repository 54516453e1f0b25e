#include "app/SettingsSaver.h"

#include "app/GuardedCall.h"
#include "app/StatusPanels.h"
#include "settings/Workspace.h"

#include <QHeaderView>

#include <algorithm>
#include <cstdio>

SettingsSaver::SettingsSaver(Workspace &workspace, QHeaderView &columns, QWidget &window,
                             StatusPanels &status)
    : m_workspace(workspace), m_columns(columns), m_window(window), m_status(status)
{
}

void SettingsSaver::Loaded()
{
    // Widths apply as read, however narrow.
    m_columns.setMinimumSectionSize(0);
    ShowWidths();
    m_base = {m_workspace.Settings(), m_workspace.Items()};
}

void SettingsSaver::ShowWidths()
{
    for (int i = 0; i < int(m_shownWidths.size()); ++i) {
        const int width = std::max(0, m_workspace.Settings().ColWidths[size_t(i)]);
        if (m_columns.sectionSize(i) != width)
            m_columns.resizeSection(i, width);
        m_shownWidths[size_t(i)] = m_columns.sectionSize(i);
    }
}

TSettingsState SettingsSaver::Mine() const
{
    TSettingsState mine{m_workspace.Settings(), m_workspace.Items()};
    for (int i = 0; i < int(m_shownWidths.size()); ++i) {
        if (m_columns.sectionSize(i) != m_shownWidths[size_t(i)])
            mine.Settings.ColWidths[size_t(i)] = m_columns.sectionSize(i);
    }
    return mine;
}

Result<bool> SettingsSaver::Save(TMoment moment, bool quiet)
{
    if (!m_workspace.IsLoaded() || !m_workspace.Unreadable().isEmpty())
        return false;
    const TSettingsState mine = Mine();
    Result<TSettingsMergeSaved> saved = m_workspace.SaveMerged(m_base, mine);
    if (!saved)
        return Fail(saved.error());
    Tell(*saved, mine.Settings.Password, moment, quiet);
    TSettingsState &window = saved->Window;
    bool rowsChanged = false;
    m_base = std::move(saved->Base);
    if (moment == TMoment::Change) {
        rowsChanged =
            window.Items != mine.Items || window.Settings.SaveDir != mine.Settings.SaveDir;
        m_workspace.Items() = std::move(window.Items);
    } else {
        // No rows are rebuilt under a run (nor for a window that closes): the file's
        // items are taken at a later save, as the window did not change them.
        m_base.Items = mine.Items;
    }
    m_workspace.Settings() = std::move(window.Settings);
    ShowWidths();
    return rowsChanged;
}

void SettingsSaver::Tell(const TSettingsMergeSaved &saved, const QByteArray &password,
                         TMoment moment, bool quiet)
{
    const QString overwritten = OverwrittenMessage(saved.Overwritten, saved.ItemConflicts);
    if (!overwritten.isEmpty())
        m_status.ShowHint(overwritten);
    // Everything else was kept; the user learns, once, that the new password was not.
    const QString &warning = saved.PasswordWarning;
    if (warning.isEmpty() || (m_warnedPassword == password && moment != TMoment::Close)) {
        if (warning.isEmpty())
            m_warnedPassword.clear();
        return;
    }
    m_warnedPassword = password;
    if (quiet)
        std::fprintf(stderr, "%s\n", qUtf8Printable(warning));
    else
        ShowWarningBox(&m_window, warning);
}
