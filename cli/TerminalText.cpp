#include "cli/TerminalText.h"

#include <QList>

namespace TerminalText {

namespace {

bool IsWide(char32_t c)
{
    struct TRange
    {
        char32_t First;
        char32_t Last;
    };
    // East Asian Wide and Fullwidth blocks; half-width katakana (U+FF61 on) stay narrow.
    static constexpr TRange Wide[] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
        {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    for (const TRange &r : Wide) {
        if (c >= r.First && c <= r.Last)
            return true;
    }
    return false;
}

int CharWidth(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return 0;
    default:
        break;
    }
    return IsWide(c) ? 2 : 1;
}

bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

int Width(const QString &text)
{
    int width = 0;
    for (const char32_t c : text.toUcs4())
        width += CharWidth(c);
    return width;
}

QString Printable(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (IsControl(c.unicode()))
            c = u'?';
    }
    return out;
}

QString PadRight(const QString &text, int columns)
{
    const int width = Width(text);
    return width >= columns ? text : text + QString(columns - width, u' ');
}

QString Fit(const QString &text, int columns)
{
    if (Width(text) <= columns)
        return text;
    if (columns <= 0)
        return {};
    QString out;
    int width = 0;
    for (const char32_t c : text.toUcs4()) {
        const int w = CharWidth(c);
        if (width + w > columns - 1)
            break;
        out += QString::fromUcs4(&c, 1);
        width += w;
    }
    return out + u'~';
}

} // namespace TerminalText
