#include "settings/SettingsMerge.h"

#include "settings/FileMessage.h"
#include "settings/IniFile.h"
#include "settings/PasswordStore.h"
#include "util/SjisCodec.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

// Takes the window's value where it changed one, the file's otherwise; notes a value
// that both changed, each its own way.
template <class T>
void Take(const T &base, const T &mine, const T &disk, T &merged, TSettingsValue value,
          QList<TSettingsValue> &overwritten)
{
    if (mine == base) {
        merged = disk;
        return;
    }
    merged = mine;
    if (disk != base && disk != mine)
        overwritten.append(value);
}

QString NameOf(TSettingsValue value)
{
    switch (value) {
    case TSettingsValue::HomeUrl:
        return QStringLiteral("接続先 URL");
    case TSettingsValue::SaveDir:
        return QStringLiteral("保存先フォルダ");
    case TSettingsValue::UserName:
        return QStringLiteral("会員番号");
    case TSettingsValue::Password:
        return QStringLiteral("パスワード");
    case TSettingsValue::Col0:
        return QStringLiteral("「状態」列の幅");
    case TSettingsValue::Col1:
        return QStringLiteral("「データ名」列の幅");
    case TSettingsValue::Col2:
        return QStringLiteral("「URL」列の幅");
    case TSettingsValue::Col3:
        return QStringLiteral("「結果」列の幅");
    case TSettingsValue::ProxyUrl:
        return QStringLiteral("プロキシ URL");
    case TSettingsValue::Holidays:
        return QStringLiteral("「祝日・休業日は取得しない」");
    case TSettingsValue::ClosedYearly:
        return QStringLiteral("毎年の休業日");
    case TSettingsValue::ClosedDates:
        return QStringLiteral("休業日の日付");
    }
    return {};
}

// An item by its data name as the window holds it (as it was, when the window removed
// it), or its template when it has none.
QString NameOf(const TItemConflict &item)
{
    const TUrlRec &rec = item.Mine ? *item.Mine : item.Base;
    return QStringLiteral("アイテム「%1」")
        .arg(SjisCodec::ToUnicode(rec.Title.isEmpty() ? rec.Url : rec.Title));
}

// More items than this are counted, not named: the status line stays readable.
constexpr qsizetype NamedItems = 3;

} // namespace

TSettingsMerge MergeSettings(const TSettingsState &base, const TSettingsState &mine,
                             const TSettingsState &disk)
{
    TSettingsMerge result;
    // The file's "Pass" text stays: the writer keeps it while the password is its own.
    result.Merged.Settings = disk.Settings;
    const TSettings &b = base.Settings;
    const TSettings &m = mine.Settings;
    const TSettings &d = disk.Settings;
    TSettings &out = result.Merged.Settings;
    QList<TSettingsValue> &over = result.Overwritten;
    Take(b.HomeUrl, m.HomeUrl, d.HomeUrl, out.HomeUrl, TSettingsValue::HomeUrl, over);
    Take(b.SaveDir, m.SaveDir, d.SaveDir, out.SaveDir, TSettingsValue::SaveDir, over);
    Take(b.UserName, m.UserName, d.UserName, out.UserName, TSettingsValue::UserName, over);
    Take(b.Password, m.Password, d.Password, out.Password, TSettingsValue::Password, over);
    const TSettingsValue columns[] = {TSettingsValue::Col0, TSettingsValue::Col1,
                                      TSettingsValue::Col2, TSettingsValue::Col3};
    for (size_t c = 0; c < out.ColWidths.size(); ++c)
        Take(b.ColWidths[c], m.ColWidths[c], d.ColWidths[c], out.ColWidths[c], columns[c], over);
    Take(b.ProxyUrl, m.ProxyUrl, d.ProxyUrl, out.ProxyUrl, TSettingsValue::ProxyUrl, over);
    Take(b.Closed.NationalHolidays, m.Closed.NationalHolidays, d.Closed.NationalHolidays,
         out.Closed.NationalHolidays, TSettingsValue::Holidays, over);
    Take(b.Closed.Yearly, m.Closed.Yearly, d.Closed.Yearly, out.Closed.Yearly,
         TSettingsValue::ClosedYearly, over);
    Take(b.Closed.Dates, m.Closed.Dates, d.Closed.Dates, out.Closed.Dates,
         TSettingsValue::ClosedDates, over);
    TItemsMerge items = MergeItems(base.Items, mine.Items, disk.Items);
    result.Merged.Items = std::move(items.Merged);
    result.ItemConflicts = std::move(items.Conflicts);
    return result;
}

QString OverwrittenMessage(const QList<TSettingsValue> &values, const QList<TItemConflict> &items)
{
    if (values.isEmpty() && items.isEmpty())
        return {};
    QStringList names;
    for (const TSettingsValue value : values)
        names.append(NameOf(value));
    for (qsizetype i = 0; i < std::min(items.size(), NamedItems); ++i)
        names.append(NameOf(items[i]));
    if (items.size() > NamedItems)
        names.last() += QStringLiteral("ほか %1 件").arg(items.size() - NamedItems);
    QString joined = names.join(QStringLiteral("、"));
    // "接続先 URL をこの…": a Latin word is set off from the Japanese after it.
    if (joined.back().unicode() < 0x80)
        joined += u' ';
    return QStringLiteral("設定ファイルで変更された%1をこの画面の値で上書きしました").arg(joined);
}

Result<TSettingsMergeSaved> SaveMergedSettings(const QString &settingsFile,
                                               const QByteArray &defaultSaveDir,
                                               const TSettingsState &base,
                                               const TSettingsState &mine,
                                               const PasswordStore &passwords)
{
    // As SaveSettings: a file that cannot be read is not replaced.
    Result<IniFile> ini = IniFile::Load(settingsFile);
    if (!ini)
        return Fail(FileMessage::CannotWrite(settingsFile, ini.error()));
    TSettingsState disk = base;
    if (QFileInfo::exists(settingsFile)) {
        disk = TSettingsState{};
        ReadSettingsFrom(*ini, defaultSaveDir, passwords, disk.Settings, disk.Items);
    }
    TSettingsMerge merge = MergeSettings(base, mine, disk);
    TSettingsMergeSaved saved;
    const QByteArray pass = WriteSettingsInto(*ini, merge.Merged.Settings, merge.Merged.Items,
                                              passwords, saved.PasswordWarning);
    if (Result<void> written = ini->Save(settingsFile); !written)
        return Fail(written.error());
    saved.Window = std::move(merge.Merged);
    saved.Window.Settings.StoredPass = pass;
    saved.Base = saved.Window;
    // A password that could not be stored is not in the file: the next save tries again.
    saved.Base.Settings.Password = passwords.DecodePassword(pass);
    saved.Overwritten = std::move(merge.Overwritten);
    saved.ItemConflicts = std::move(merge.ItemConflicts);
    return saved;
}
