#include "cli/UserLanguage.h"

#include <windows.h>

namespace UserLanguage {

// The language of the user's Windows display (menus, dialogs), which a console program
// follows too; the variables of POSIX systems do not count here.
QString Code(const QProcessEnvironment &)
{
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE ? QStringLiteral("ja")
                                                                        : QString();
}

} // namespace UserLanguage
