#include "cli/UserLanguage.h"

#include <algorithm>

namespace UserLanguage {

QString Code(const QProcessEnvironment &environment)
{
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = environment.value(QString::fromLatin1(variable));
        if (value.isEmpty())
            continue;
        // language[_territory][.codeset][@modifier]
        qsizetype end = 0;
        while (end < value.size() && value[end] != u'_' && value[end] != u'.' && value[end] != u'@')
            ++end;
        const QString language = value.left(end).toLower();
        // Letters only, as language codes are; anything else names no catalogue.
        const bool letters = std::all_of(language.cbegin(), language.cend(),
                                         [](QChar c) { return c >= u'a' && c <= u'z'; });
        if (!letters || language == QLatin1String("c") || language == QLatin1String("posix"))
            return {};
        return language;
    }
    return {};
}

} // namespace UserLanguage
