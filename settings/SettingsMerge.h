#pragma once

#include "list/UrlRec.h"
#include "settings/Settings.h"
#include "settings/SettingsMergeItems.h"
#include "util/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

class PasswordStore;

// What the window holds of the settings file: the values and the item list.
struct TSettingsState
{
    TSettings Settings;
    TUrlList Items;
};

// The values a save judges one by one; the items are judged each on its own (MergeItems).
enum class TSettingsValue
{
    HomeUrl,
    SaveDir,
    UserName,
    Password,
    Col0,
    Col1,
    Col2,
    Col3,
    ProxyUrl,
    Holidays,
    ClosedYearly,
    ClosedDates,
};

struct TSettingsMerge
{
    TSettingsState Merged;
    // The values that both the window and the file changed, each to its own value; the
    // window's value is in Merged.
    QList<TSettingsValue> Overwritten;
    // The same for items (see MergeItems).
    QList<TItemConflict> ItemConflicts;
};

// Three-way merge of the settings. `base` is what the window last read or wrote, `mine`
// what it holds now, `disk` what the file holds now. A value the window did not change
// is taken from `disk`; one it changed is taken from `mine`. The item list is merged item
// by item (MergeItems). Passwords are compared in plain form; Merged.Settings.StoredPass
// is the text of `disk`, which the writer keeps while the merged password is the one it
// holds.
TSettingsMerge MergeSettings(const TSettingsState &base, const TSettingsState &mine,
                             const TSettingsState &disk);

// The status line that says which values and items of the file the window's replaced,
// naming the first few items by their data name as the window holds them; empty when none.
QString OverwrittenMessage(const QList<TSettingsValue> &values, const QList<TItemConflict> &items);

struct TSettingsMergeSaved
{
    // What the window is to hold now: its own changes and what changed only in the file.
    TSettingsState Window;
    // What the file now holds, the base of the next save. It differs from Window only in
    // a password that could not be stored, which the next save tries again.
    TSettingsState Base;
    QList<TSettingsValue> Overwritten;
    QList<TItemConflict> ItemConflicts;
    // As TSettingsSaved::PasswordWarning.
    QString PasswordWarning;
};

// Reads the file as it is now, merges (see MergeSettings) and writes the result all or
// nothing, keeping every line it does not write. A missing file counts as one that holds
// `base`: a file removed behind the window's back does not take the items with it. Fails
// as SaveSettings does; the file is then as it was.
Result<TSettingsMergeSaved> SaveMergedSettings(const QString &settingsFile,
                                               const QByteArray &defaultSaveDir,
                                               const TSettingsState &base,
                                               const TSettingsState &mine,
                                               const PasswordStore &passwords);
