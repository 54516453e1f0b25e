#pragma once

#include <QString>

// Text as a terminal shows it: characters that take two columns, and characters that
// would steer the terminal rather than show.
namespace TerminalText {

// The columns `text` takes: two for wide and full-width characters (kanji, kana,
// full-width forms), none for combining marks, one for the rest.
int Width(const QString &text);

// `text` with every control character (C0, DEL, C1, tabs and line breaks included)
// replaced by '?': texts from the settings file or a server never move the cursor,
// change the title or break a line of output.
QString Printable(const QString &text);

// `text` padded with spaces to `columns`.
QString PadRight(const QString &text, int columns);

// `text` cut to at most `columns`, with "~" in place of what was cut.
QString Fit(const QString &text, int columns);

} // namespace TerminalText
