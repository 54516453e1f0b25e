#pragma once

#include "list/CatchUp.h"
#include "util/Result.h"

#include <QByteArray>

// The text of a catch-up state file (see CompletedDates), without any file. Format 2:
//
//     # Quorvin: the catch-up state of one settings file
//     format=2
//     completed=2000-05-14
//     also=2000-05-16,2000-05-17
//     notfound=2000-05-15 2 2000-05-16 d/D20000515.txt
//     settings=/home/member/.config/quarvin/quarvin.INI
//
// "completed" is the date through which every date is completed; "also" the dates after it
// that completed on their own, ascending (the line is left out when there are none); each
// "notfound" line one file of an open date that the provider answered "Not Found": its
// provision date, the number of different days (1 to CatchUp::GiveUpDays), the last of
// those days, and the file's expansion with every byte but letters, digits, "-._~/"
// written as %XX (upper case), so that a line holds any name. A file of format 1 (or
// without format=) holds "completed" and "settings" only, and reads as every date through
// "completed" completed.
//
// Read strictly: a key of neither format, a key twice (but "notfound"), a line without '=',
// a date that is not exactly YYYY-MM-DD of the calendar, a number out of its range, an
// expansion not written as above, or "also" dates that are not ascending after "completed"
// make the text unreadable. A text of a higher format is not read, and says so.
namespace CatchUpStateText {

// The format this version writes, and the highest it reads.
constexpr int Format = 2;

// What a state text holds; an error says why it cannot be read ("cannot be read (...)" or
// "was written by a newer version ..."), to follow "the catch-up state <path> ".
Result<CatchUp::TCompleted> Parse(const QByteArray &text);

// The text for `completed`, a Through state, with `settingsPath` (the settings file, for
// whoever reads the file). When it would be longer than `maxBytes`, the "notfound" lines
// of the oldest dates are left out until it fits (their files then count from the start
// again): the other lines of a 31-day window are always far shorter.
QByteArray Text(const CatchUp::TCompleted &completed, const QByteArray &settingsPath,
                qint64 maxBytes);

} // namespace CatchUpStateText
