#pragma once

#include "list/ListRows.h"
#include "list/UrlRec.h"
#include "settings/PasswordStore.h"
#include "settings/Settings.h"
#include "settings/SettingsMerge.h"
#include "util/AppPaths.h"
#include "util/Result.h"

#include <QDate>
#include <QString>

// What the program starts from: where its files are, the settings and the item list read
// from its settings file, and the key that opens the stored password. The window and the
// command line each open one: paths first, then the settings file, then the items.
class Workspace
{
public:
    explicit Workspace(TAppPaths paths);

    // Reads the settings file leniently, as the window does: a missing or unreadable file
    // gives the defaults and no items (a later save refuses to replace a file it cannot
    // read).
    void LoadOrDefaults();
    // Why the settings file, which is there, could not be read at the last load (in the
    // system's words); empty when it was read or is missing. Nothing may then be
    // written over it: what it holds was never seen.
    const QString &Unreadable() const { return m_unreadable; }
    // Reads the settings file strictly, as a command does: it must be there and a
    // readable regular file. Otherwise reads nothing and fails with a one-line reason
    // that names the file. Never blocks.
    Result<void> LoadRequired();
    // Writes `settings` with the items, all or nothing (see SaveSettings).
    Result<TSettingsSaved> Save(const TSettings &settings) const;
    // Writes what `mine` changed since `base` over the file as it is now (see
    // SaveMergedSettings). The workspace itself is left as it is.
    Result<TSettingsMergeSaved> SaveMerged(const TSettingsState &base,
                                           const TSettingsState &mine) const;
    // Drops the items once they have been saved at the close, so that nothing writes them
    // again; IsLoaded() is false from then on.
    void DropItemsAfterSave();

    bool IsLoaded() const { return m_loaded; }
    const TAppPaths &Paths() const { return m_paths; }
    const PasswordStore &Passwords() const { return m_passwords; }
    TSettings &Settings() { return m_settings; }
    const TSettings &Settings() const { return m_settings; }
    TUrlList &Items() { return m_items; }
    const TUrlList &Items() const { return m_items; }

    // True when the settings file holds a password that this user's key does not open.
    bool PasswordUnreadable() const;

    // The rows for the provision date `date`, as the list shows them after a rebuild (on a
    // day the provider publishes nothing, none is due).
    QList<TListRow> RowsFor(QDate date) const;

private:
    // The save folder a file that names none gives, as Shift-JIS bytes.
    QByteArray DefaultSaveDir() const;

    TAppPaths m_paths;
    PasswordStore m_passwords;
    TSettings m_settings;
    TUrlList m_items;
    QString m_unreadable;
    bool m_loaded = false;
};
