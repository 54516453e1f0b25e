#include "util/FullWidth.h"

namespace FullWidth {

QString ToHalfWidth(const QString &text)
{
    QString half = text;
    for (QChar &c : half) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFF01 + 0x21));
        else if (u == 0x3000)
            c = QLatin1Char(' ');
    }
    return half;
}

bool HasFullWidth(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 && !(u >= 0xFF61 && u <= 0xFF9F))
            return true;
    }
    return false;
}

} // namespace FullWidth
