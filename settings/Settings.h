#pragma once

#include "list/ClosedDays.h"
#include "list/UrlRec.h"
#include "util/Result.h"

#include <QByteArray>
#include <QString>
#include <array>

class IniFile;
class PasswordStore;

// The values the settings file keeps besides the item list. Texts are Shift-JIS
// bytes as stored; Password is plain and lives only in memory.
struct TSettings
{
    QByteArray HomeUrl;
    QByteArray SaveDir;
    QByteArray UserName;
    QByteArray Password;
    // The "Pass" text as read: written back unchanged while Password is the one it holds,
    // so that an unchanged password never depends on the key being at hand.
    QByteArray StoredPass;
    std::array<int, 4> ColWidths{80, 80, 80, 80};
    // "[Proxy] URL": empty takes the proxy from the environment, "-" means none.
    QByteArray ProxyUrl;
    // "[HP] HtmlIsData": the provider serves its data as HTML pages, so a page is not
    // refused as one that came instead of the data. Only read: no dialog sets it, and a
    // save leaves its line as it was.
    bool HtmlIsData = false;
    // "[Calendar]": the days the provider publishes nothing (Holidays, Closed, ClosedDates).
    TClosedDays Closed;
    // Why a [Calendar] value of the file could not be read, which then counts as no day
    // (and is written back as it was while unchanged); empty when all were read.
    QString CalendarProblem;
};

// The site root used when the file names none.
QByteArray DefaultHomeUrl();

// Everything up to and including the last '\', ':' or '/' that is not the second
// byte of a double-byte character; empty when there is none.
QByteArray ReduceToFolder(const QByteArray &path);

// Reads the file; never fails: a missing or unreadable file gives the defaults.
// Appends the items to `urlList`, which must be empty. When the file is there but cannot
// be read (see IniFile::Load), `unreadable` is set to the reason; otherwise it is cleared.
void LoadSettings(const QString &settingsFile, const QByteArray &defaultSaveDir,
                  const PasswordStore &passwords, TSettings &settings, TUrlList &urlList,
                  QString *unreadable = nullptr);

// What LoadSettings reads, from a file already read (no file is touched).
void ReadSettingsFrom(const IniFile &ini, const QByteArray &defaultSaveDir,
                      const PasswordStore &passwords, TSettings &settings, TUrlList &urlList);

// What a save that went through still has to tell the user.
struct TSettingsSaved
{
    // Why the password changed in this run was not stored; empty when it was, or when
    // it did not change.
    QString PasswordWarning;
};

// Writes the file all or nothing, keeping every line it does not write. Fails with
// FileMessage::CannotWrite and the system's reason; the file is then as it was. A file
// that exists but cannot be read is never replaced.
//
// A key whose stored value reads as the value in memory keeps its stored text: values
// the window did not change are written back as they were read (a save folder that was
// reduced to its folder part, a number spelled in hexadecimal, bytes such as a CR that
// the dialogs refuse to take).
//
// A password that cannot be stored (no usable key file, too long) does not stop the
// save: "Pass" keeps the value it had, everything else is written, and the saved
// result's PasswordWarning says why the password changed in this run was not stored.
Result<TSettingsSaved> SaveSettings(const QString &settingsFile, const TSettings &settings,
                                    const TUrlList &urlList, const PasswordStore &passwords);

// What SaveSettings writes, into a file already read; saving `ini` is then the caller's.
// Gives the "Pass" text written.
QByteArray WriteSettingsInto(IniFile &ini, const TSettings &settings, const TUrlList &urlList,
                             const PasswordStore &passwords, QString &warning);
