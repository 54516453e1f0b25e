#pragma once

#include <QProcessEnvironment>
#include <QString>

// The language the person at the command line reads, as the system tells it: its ISO 639
// code in lower case ("ja"), empty when the system names none or the neutral C locale.
// Linux (UserLanguage_posix.cpp): the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty, as the C library picks the language of its messages ("ja_JP.UTF-8" is
// "ja"; "C", "POSIX" and a value that is no language code are none). Windows
// (UserLanguage_win.cpp): "ja" when the user's display language is Japanese, else none;
// `environment` is not read there.
namespace UserLanguage {

QString Code(const QProcessEnvironment &environment);

} // namespace UserLanguage
