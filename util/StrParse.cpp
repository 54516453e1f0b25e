#include "util/StrParse.h"

#include <limits>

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

qsizetype DigitsAtStart(QByteArrayView text, int base)
{
    qsizetype n = 0;
    while (n < text.size() && DigitValue(text[n], base) >= 0)
        ++n;
    return n;
}

// `digits`, all digits of `base`, as a number of at most `max`.
TNumber Evaluate(QByteArrayView digits, qint64 max, int base)
{
    TNumber n;
    if (digits.isEmpty())
        return n;
    qint64 value = 0;
    for (const char c : digits) {
        const int digit = DigitValue(c, base);
        if (max - digit < 0 || value > (max - digit) / base) {
            n.Error = NumberError::TooLarge;
            return n;
        }
        value = value * base + digit;
    }
    n.Error = NumberError::None;
    n.Value = value;
    return n;
}

TNumber Whole(QByteArrayView text, qint64 max, int base)
{
    TCursor at(text);
    TNumber n = base == 16 ? at.Hex(max) : at.Decimal(max);
    // A character that is no digit is the worse fault, wherever it stands.
    if (!text.isEmpty() && DigitsAtStart(text, base) < text.size()) {
        n.Error = NumberError::NotDigits;
        n.Value = 0;
    }
    return n;
}

} // namespace

bool TCursor::Take(QByteArrayView prefix)
{
    if (!Rest().startsWith(prefix))
        return false;
    m_pos += prefix.size();
    return true;
}

bool TCursor::TakeSign()
{
    if (Take("-"))
        return true;
    Take("+");
    return false;
}

TNumber TCursor::Digits(qint64 max, int base)
{
    const QByteArrayView rest = Rest();
    const qsizetype count = DigitsAtStart(rest, base);
    const TNumber n = Evaluate(rest.first(count), max, base);
    if (n.Ok())
        m_pos += count;
    return n;
}

TNumber TCursor::Decimal(qint64 max)
{
    return Digits(max, 10);
}

TNumber TCursor::Hex(qint64 max)
{
    return Digits(max, 16);
}

TNumber Decimal(QByteArrayView text, qint64 max)
{
    return Whole(text, max, 10);
}

TNumber Hex(QByteArrayView text, qint64 max)
{
    return Whole(text, max, 16);
}

std::optional<int> SignedInt(bool negative, qint64 magnitude)
{
    const qint64 value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

qsizetype HexDigitsAtStart(QByteArrayView text)
{
    return DigitsAtStart(text, 16);
}

} // namespace StrParse
