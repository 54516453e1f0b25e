#include "util/StrParse.h"

namespace StrParse {
namespace {

int DigitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

TNumber Parse(QByteArrayView text, qint64 max, int base)
{
    TNumber n;
    if (text.isEmpty())
        return n;
    qint64 value = 0;
    bool tooLarge = false;
    for (const char c : text) {
        const int digit = DigitValue(c, base);
        if (digit < 0) {
            n.Error = NumberError::NotDigits;
            return n;
        }
        // Keep scanning after an overflow: a later non-digit is the worse fault.
        if (!tooLarge && (max - digit < 0 || value > (max - digit) / base))
            tooLarge = true;
        if (!tooLarge)
            value = value * base + digit;
    }
    n.Error = tooLarge ? NumberError::TooLarge : NumberError::None;
    n.Value = tooLarge ? 0 : value;
    return n;
}

} // namespace

TNumber Decimal(QByteArrayView text, qint64 max)
{
    return Parse(text, max, 10);
}

TNumber Hex(QByteArrayView text, qint64 max)
{
    return Parse(text, max, 16);
}

qsizetype HexDigitsAtStart(QByteArrayView text)
{
    qsizetype n = 0;
    while (n < text.size() && DigitValue(text[n], 16) >= 0)
        ++n;
    return n;
}

} // namespace StrParse
