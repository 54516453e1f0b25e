#pragma once

#include "settings/HistoryRun.h"

#include <QByteArray>

#include <optional>

// One run as one line of the history file, self-delimiting and checked:
//
//     <16 hex digits> <JSON object>\n
//
// The digits are the first eight bytes of the SHA-256 of the JSON text, which is written
// compactly (no line break inside). A line cut short by a crash, or changed in any byte,
// fails its check and is skipped on its own; the lines around it stay readable.
//
//     {"v":1,"start":"2000-05-17T07:00:05+09:00","end":"2000-05-17T07:00:09+09:00",
//      "frontEnd":"command","dates":["2000-05-17"],"failure":"...","leftOut":0,
//      "files":[{"date":"2000-05-17","title":"Daily","file":"D20000517.txt",
//                "outcome":"fetched","size":1234,"reason":"..."}]}
//
// "v" is the format: a later version may add keys (each reader skips keys it does not
// know, and reads an outcome it does not know as Unknown), but keeps the meaning of these;
// one that must change them names its history file otherwise.
namespace HistoryRecord {

// The format this version writes.
constexpr int Format = 1;
// A record is cut to this size: the files that do not fit are left out and counted.
constexpr qsizetype MaxBytes = 1024 * 1024;
// Longer texts (a data name, a reason) are cut to this many characters.
constexpr qsizetype MaxTextChars = 1000;

// The line of `run`, its '\n' included; never longer than MaxBytes.
QByteArray Encode(const THistoryRun &run);

// The run of a line (without its '\n'); none when the line fails its check, is no JSON
// object, has no format or no valid start time.
std::optional<THistoryRun> Decode(const QByteArray &line);

} // namespace HistoryRecord
