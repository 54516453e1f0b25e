#include "settings/Settings.h"

#include "settings/FileMessage.h"
#include "settings/IniFile.h"
#include "settings/PasswordStore.h"
#include "util/SjisCodec.h"
#include "util/StrParse.h"

#include <functional>
#include <limits>
#include <optional>

namespace {

constexpr int DefaultWidth = 80;
constexpr int DayCount = 7;

QByteArray ItemSection(qsizetype n)
{
    return "URL" + QByteArray::number(n);
}

QByteArray ColumnKey(size_t c)
{
    return "Col" + QByteArray::number(qulonglong(c));
}

// Decimal with an optional sign, or hexadecimal after $, 0x or 0X. Hexadecimal takes
// 32 bits and wraps into the signed range ($FFFFFFFF is -1), as files written on
// Windows were read there.
std::optional<int> ParseInteger(const QByteArray &text)
{
    StrParse::TCursor at(text);
    const bool negative = at.TakeSign();
    qint64 value = 0;
    if (at.Take("$") || at.Take("0x") || at.Take("0X")) {
        const StrParse::TNumber n = at.Hex(qint64(0xFFFFFFFF));
        if (!n.Ok() || !at.AtEnd())
            return std::nullopt;
        value = qint32(quint32(n.Value));
    } else {
        const StrParse::TNumber n = at.Decimal(qint64(1) << 31);
        if (!n.Ok() || !at.AtEnd())
            return std::nullopt;
        value = n.Value;
    }
    return StrParse::SignedInt(negative, value);
}

std::array<bool, DayCount> ParseDays(const QByteArray &stat)
{
    std::array<bool, DayCount> days{};
    if (stat.size() < DayCount)
        return days;
    for (int k = 0; k < DayCount; ++k)
        days[size_t(k)] = stat[k] == '1';
    return days;
}

QByteArray FormatDays(const std::array<bool, DayCount> &days)
{
    QByteArray stat;
    for (const bool day : days)
        stat += day ? '1' : '0';
    return stat;
}

// The number n of a section named "URL" and n in decimal without leading zeros.
std::optional<qsizetype> ItemNumber(QByteArrayView section)
{
    if (section.size() < 4 || section.first(3).compare("url", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QByteArrayView digits = section.sliced(3);
    if (digits.size() > 1 && digits[0] == '0')
        return std::nullopt;
    const StrParse::TNumber n = StrParse::Decimal(digits, std::numeric_limits<qsizetype>::max());
    if (n.Error == StrParse::NumberError::TooLarge) // beyond any list a program can hold
        return std::numeric_limits<qsizetype>::max();
    if (!n.Ok())
        return std::nullopt;
    return qsizetype(n.Value);
}

// Writes `value` unless the value stored there already reads as it: what the window did
// not change goes back as it was read, down to bytes the dialogs would refuse, text past
// the length cut and the spelling of a folder or a number.
void WriteUnlessSame(IniFile &ini, const QByteArray &section, const QByteArray &key,
                     const QByteArray &value,
                     const std::function<bool(const QByteArray &stored)> &readsAs)
{
    const std::optional<QByteArray> stored = ini.Value(section, key);
    if (!stored || !readsAs(*stored))
        ini.Write(section, key, value);
}

void WriteText(IniFile &ini, const QByteArray &section, const QByteArray &key,
               const QByteArray &value)
{
    WriteUnlessSame(ini, section, key, value,
                    [&](const QByteArray &stored) { return stored == value; });
}

// The value of "Pass" to write. An unchanged password keeps its stored text, which needs
// no key; a new one, or one read in the older form, is sealed. When sealing fails the
// stored text stays, and a password the user changed is reported as not stored.
QByteArray PassToStore(const TSettings &settings, const PasswordStore &passwords, QString &warning)
{
    const bool unchanged = passwords.DecodePassword(settings.StoredPass) == settings.Password;
    if (unchanged &&
        (settings.StoredPass.isEmpty() || PasswordStore::IsSealed(settings.StoredPass)))
        return settings.StoredPass;
    const Result<QByteArray> sealed = passwords.EncodePassword(settings.Password);
    if (sealed)
        return *sealed;
    if (!unchanged)
        warning =
            sealed.error() + QStringLiteral("\nこの実行で変更したパスワードは保存されていません。");
    return settings.StoredPass;
}

// "[Calendar] Holidays": any number but 0 turns national holidays on; absent, 0 or
// anything else that is no number leaves them off.
bool HolidaysOn(const QByteArray &stored)
{
    return ParseInteger(stored).value_or(0) != 0;
}

QList<TMonthDay> YearlyOf(const QByteArray &stored)
{
    return ClosedDays::ParseYearly(SjisCodec::ToUnicode(stored)).value_or(QList<TMonthDay>());
}

QList<QDate> DatesOf(const QByteArray &stored)
{
    return ClosedDays::ParseDates(SjisCodec::ToUnicode(stored)).value_or(QList<QDate>());
}

// The [Calendar] values; a text that cannot be read counts as no day, and says why.
void ReadCalendar(const IniFile &ini, TSettings &settings)
{
    settings.CalendarProblem.clear();
    settings.Closed.NationalHolidays = HolidaysOn(ini.Read("Calendar", "Holidays", {}));
    const Result<QList<TMonthDay>> yearly =
        ClosedDays::ParseYearly(SjisCodec::ToUnicode(ini.Read("Calendar", "Closed", {})));
    settings.Closed.Yearly = yearly.value_or(QList<TMonthDay>());
    if (!yearly)
        settings.CalendarProblem = QStringLiteral("[Calendar] Closed: ") + yearly.error();
    const Result<QList<QDate>> dates =
        ClosedDays::ParseDates(SjisCodec::ToUnicode(ini.Read("Calendar", "ClosedDates", {})));
    settings.Closed.Dates = dates.value_or(QList<QDate>());
    if (!dates && settings.CalendarProblem.isEmpty())
        settings.CalendarProblem = QStringLiteral("[Calendar] ClosedDates: ") + dates.error();
}

void WriteCalendar(IniFile &ini, const TClosedDays &closed, bool newFile)
{
    // A new file says that the setting is there; an older one gains it once it is turned on.
    if (newFile || closed.NationalHolidays || ini.Value("Calendar", "Holidays")) {
        WriteUnlessSame(ini, "Calendar", "Holidays", closed.NationalHolidays ? "1" : "0",
                        [&](const QByteArray &stored) {
                            return HolidaysOn(stored) == closed.NationalHolidays;
                        });
    }
    // Day lists are plain ASCII.
    if (!closed.Yearly.isEmpty() || ini.Value("Calendar", "Closed")) {
        WriteUnlessSame(
            ini, "Calendar", "Closed", ClosedDays::YearlyText(closed.Yearly).toLatin1(),
            [&](const QByteArray &stored) { return YearlyOf(stored) == closed.Yearly; });
    }
    if (!closed.Dates.isEmpty() || ini.Value("Calendar", "ClosedDates")) {
        WriteUnlessSame(ini, "Calendar", "ClosedDates",
                        ClosedDays::DatesText(closed.Dates).toLatin1(),
                        [&](const QByteArray &stored) { return DatesOf(stored) == closed.Dates; });
    }
}

} // namespace

// The build may name the provider's site root (-DQUORVIN_SITE_ROOT=https://...).
QByteArray DefaultHomeUrl()
{
#ifdef QUORVIN_SITE_ROOT
    return QByteArray(QUORVIN_SITE_ROOT);
#else
    return QByteArray("http://www.example.jp/");
#endif
}

QByteArray ReduceToFolder(const QByteArray &path)
{
    qsizetype keep = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (SjisCodec::IsLeadByte(static_cast<unsigned char>(c)))
            ++i; // its second byte may be 0x5C and is no separator
        else if (c == '\\' || c == ':' || c == '/')
            keep = i + 1;
    }
    return path.left(keep);
}

void LoadSettings(const QString &settingsFile, const QByteArray &defaultSaveDir,
                  const PasswordStore &passwords, TSettings &settings, TUrlList &urlList,
                  QString *unreadable)
{
    // Reading never fails: a file that cannot be read gives the defaults. A save then
    // refuses to replace it (see SaveSettings), so nothing of it is lost unseen.
    const Result<IniFile> ini = IniFile::Load(settingsFile);
    if (unreadable)
        *unreadable = ini.error();
    const IniFile empty;
    ReadSettingsFrom(ini ? *ini : empty, defaultSaveDir, passwords, settings, urlList);
}

void ReadSettingsFrom(const IniFile &ini, const QByteArray &defaultSaveDir,
                      const PasswordStore &passwords, TSettings &settings, TUrlList &urlList)
{
    settings.HomeUrl = ini.Read("HP", "URL", DefaultHomeUrl());
    settings.SaveDir = ReduceToFolder(ini.Read("HP", "SaveDir", defaultSaveDir));
    // Any number but 0 turns the check off; a value that is no number leaves it on.
    settings.HtmlIsData = ParseInteger(ini.Read("HP", "HtmlIsData", {})).value_or(0) != 0;
    for (size_t c = 0; c < settings.ColWidths.size(); ++c)
        settings.ColWidths[c] =
            ParseInteger(ini.Read("Columns", ColumnKey(c), {})).value_or(DefaultWidth);

    // No upper bound: the list may hold more than 1000 items and they must come back.
    for (qsizetype n = 0;; ++n) {
        const QByteArray section = ItemSection(n);
        if (!ini.SectionExists(section))
            break;
        TUrlRec rec;
        rec.Title = ini.Read(section, "TITLE", {});
        rec.Url = ini.Read(section, "URL", {});
        rec.DayFlags = ParseDays(ini.Read(section, "STAT", "0000000"));
        urlList.append(std::move(rec));
    }

    settings.ProxyUrl = ini.Read("Proxy", "URL", {});
    settings.UserName = ini.Read("User", "Name", {});
    settings.StoredPass = ini.Read("User", "Pass", {});
    settings.Password = passwords.DecodePassword(settings.StoredPass);
    ReadCalendar(ini, settings);
}

Result<TSettingsSaved> SaveSettings(const QString &settingsFile, const TSettings &settings,
                                    const TUrlList &urlList, const PasswordStore &passwords)
{
    // The save keeps what it does not write, so a file it cannot read is not replaced.
    Result<IniFile> ini = IniFile::Load(settingsFile);
    if (!ini)
        return Fail(FileMessage::CannotWrite(settingsFile, ini.error()));
    TSettingsSaved saved;
    WriteSettingsInto(*ini, settings, urlList, passwords, saved.PasswordWarning);
    if (Result<void> written = ini->Save(settingsFile); !written)
        return Fail(written.error());
    return saved;
}

QByteArray WriteSettingsInto(IniFile &ini, const TSettings &settings, const TUrlList &urlList,
                             const PasswordStore &passwords, QString &warning)
{
    warning.clear();
    // Every save writes [HP]: a file without it has never held the window's settings (the
    // placements may be there already).
    const bool newFile = !ini.SectionExists("HP");
    const QByteArray pass = PassToStore(settings, passwords, warning);
    for (size_t c = 0; c < settings.ColWidths.size(); ++c) {
        const int width = settings.ColWidths[c];
        WriteUnlessSame(ini, "Columns", ColumnKey(c), QByteArray::number(width),
                        [&](const QByteArray &stored) {
                            return ParseInteger(stored).value_or(DefaultWidth) == width;
                        });
    }
    WriteText(ini, "User", "Name", settings.UserName);
    ini.Write("User", "Pass", pass);
    WriteText(ini, "HP", "URL", settings.HomeUrl);
    WriteUnlessSame(ini, "HP", "SaveDir", settings.SaveDir, [&](const QByteArray &stored) {
        return ReduceToFolder(stored) == settings.SaveDir;
    });
    // A file that never named a proxy does not gain an empty section.
    if (!settings.ProxyUrl.isEmpty() || ini.Value("Proxy", "URL"))
        WriteText(ini, "Proxy", "URL", settings.ProxyUrl);
    WriteCalendar(ini, settings.Closed, newFile);
    for (qsizetype i = 0; i < urlList.size(); ++i) {
        const QByteArray section = ItemSection(i);
        const TUrlRec &item = urlList[i];
        WriteText(ini, section, "TITLE", item.Title);
        WriteText(ini, section, "URL", item.Url);
        WriteUnlessSame(
            ini, section, "STAT", FormatDays(item.DayFlags),
            [&](const QByteArray &stored) { return ParseDays(stored) == item.DayFlags; });
    }
    // Every stale item section goes, however high its number, so that none comes back
    // as an item at a later load.
    ini.EraseSectionsWhere([&](QByteArrayView section) {
        const auto n = ItemNumber(section);
        return n && *n >= urlList.size() && ini.SectionExists(section.toByteArray());
    });
    return pass;
}
