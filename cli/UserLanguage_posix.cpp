#include "cli/UserLanguage.h"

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
        return language == QLatin1String("c") || language == QLatin1String("posix") ? QString()
                                                                                    : language;
    }
    return {};
}

} // namespace UserLanguage
