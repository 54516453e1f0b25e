#include "settings/Settings.h"

#include "settings/IniFile.h"
#include "settings/PasswordStore.h"
#include "util/SjisCodec.h"

#include <QFileInfo>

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

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexDigit(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decimal with an optional sign, or hexadecimal after $, 0x or 0X. Hexadecimal takes
// 32 bits and wraps into the signed range ($FFFFFFFF is -1), as files written on
// Windows were read there.
std::optional<int> ParseInteger(const QByteArray &text)
{
    qsizetype i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        i += 1;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        return std::nullopt;

    const qint64 limit = base == 16 ? qint64(0xFFFFFFFF) : qint64(1) << 31;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const int digit = base == 16 ? HexDigit(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    if (base == 16)
        value = qint32(quint32(value));
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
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
std::optional<qsizetype> ItemNumber(const QByteArray &section)
{
    if (section.size() < 4 || section.left(3).toLower() != "url")
        return std::nullopt;
    const QByteArray digits = section.mid(3);
    if (!std::all_of(digits.begin(), digits.end(), IsDigit))
        return std::nullopt;
    if (digits.size() > 1 && digits[0] == '0')
        return std::nullopt;
    if (digits.size() > 15) // beyond any list a program can hold
        return std::numeric_limits<qsizetype>::max();
    return digits.toLongLong();
}

QString WriteError(const QString &path)
{
    return QStringLiteral("%1 に書き込めません").arg(QFileInfo(path).absoluteFilePath());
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
    QByteArray sealed;
    QString why;
    if (passwords.EncodePassword(settings.Password, sealed, why))
        return sealed;
    if (!unchanged)
        warning = why + QStringLiteral("\nこの実行で変更したパスワードは保存されていません。");
    return settings.StoredPass;
}

} // namespace

QByteArray DefaultHomeUrl()
{
    return QByteArray("http://www.example.jp/");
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
                  const PasswordStore &passwords, TSettings &settings, TUrlList &urlList)
{
    // Reading never fails: a file that cannot be read gives the defaults. A save then
    // refuses to replace it (see SaveSettings), so nothing of it is lost unseen.
    const IniFile ini = IniFile::Load(settingsFile).value_or(IniFile{});

    settings.HomeUrl = ini.Read("HP", "URL", DefaultHomeUrl());
    settings.SaveDir = ReduceToFolder(ini.Read("HP", "SaveDir", defaultSaveDir));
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

    settings.UserName = ini.Read("User", "Name", {});
    settings.StoredPass = ini.Read("User", "Pass", {});
    settings.Password = passwords.DecodePassword(settings.StoredPass);
}

bool SaveSettings(const QString &settingsFile, const TSettings &settings, const TUrlList &urlList,
                  const PasswordStore &passwords, QString &error, QString &warning)
{
    warning.clear();
    // The save keeps what it does not write, so a file it cannot read is not replaced.
    std::optional<IniFile> loaded = IniFile::Load(settingsFile);
    if (!loaded) {
        error = WriteError(settingsFile);
        return false;
    }
    const QByteArray pass = PassToStore(settings, passwords, warning);

    IniFile &ini = *loaded;
    for (size_t c = 0; c < settings.ColWidths.size(); ++c)
        ini.Write("Columns", ColumnKey(c), QByteArray::number(settings.ColWidths[c]));
    ini.Write("User", "Name", settings.UserName);
    ini.Write("User", "Pass", pass);
    ini.Write("HP", "URL", settings.HomeUrl);
    ini.Write("HP", "SaveDir", settings.SaveDir);
    for (qsizetype i = 0; i < urlList.size(); ++i) {
        const QByteArray section = ItemSection(i);
        ini.Write(section, "TITLE", urlList[i].Title);
        ini.Write(section, "URL", urlList[i].Url);
        ini.Write(section, "STAT", FormatDays(urlList[i].DayFlags));
    }
    // Every stale item section goes, however high its number, so that none comes back
    // as an item at a later load.
    QList<QByteArray> stale;
    for (const QByteArray &section : ini.SectionNames()) {
        const auto n = ItemNumber(section);
        if (n && *n >= urlList.size() && ini.SectionExists(section))
            stale.append(section);
    }
    ini.EraseSections(stale);
    return ini.Save(settingsFile, &error);
}
