#include "list/ExpandTemplate.h"

#include <QVarLengthArray>

#include <cstring>

namespace {

bool IsEscapeLetter(char c)
{
    return c == 'D' || c == 'I' || c == 'd' || c == 'i';
}

// printf("%2.2d"): at least two digits, zero-padded, '-' before negatives. At most
// 11 bytes for any int.
char *PutNumber(char *out, int value)
{
    char digits[12];
    char *end = digits + sizeof digits;
    char *p = end;
    // Through unsigned so that INT_MIN does not overflow.
    unsigned int u =
        value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (end - p < 2)
        *--p = '0';
    if (value < 0)
        *--p = '-';
    const auto len = static_cast<std::size_t>(end - p);
    std::memcpy(out, p, len);
    return out + len;
}

char *PutDate(char *out, QDate date, bool fullYear)
{
    int year = 0;
    int month = 0;
    int day = 0;
    if (date.isValid())
        date.getDate(&year, &month, &day);
    out = PutNumber(out, fullYear ? year : year % 100);
    out = PutNumber(out, month);
    return PutNumber(out, day);
}

} // namespace

QByteArray ExpandTemplate(const QByteArray &tmpl, QDate date)
{
    const char *const s = tmpl.constData();
    const qsizetype n = tmpl.size();
    if (n == 0)
        return {};

    // Three template bytes print at most 15 (an 11-byte year), so 5 per byte bounds the
    // output; it is built on the stack and copied once into the result.
    QVarLengthArray<char, 512> buffer(n * 5);
    char *out = buffer.data();

    qsizetype i = 0;
    while (i < n) {
        const void *found = std::memchr(s + i, '%', static_cast<std::size_t>(n - i));
        const qsizetype j = found ? static_cast<const char *>(found) - s : n;
        std::memcpy(out, s + i, static_cast<std::size_t>(j - i));
        out += j - i;
        // s[j] is the '%', if any; one at the very end is dropped.
        if (j + 1 >= n)
            break;
        const char c1 = s[j + 1];
        if (j + 2 < n && IsEscapeLetter(s[j + 2])) {
            if (c1 < '0' || c1 > '9')
                break;
            const char letter = s[j + 2];
            const int shift = c1 - '0';
            date = date.addDays(letter == 'D' || letter == 'd' ? -shift : shift);
            out = PutDate(out, date, letter == 'D' || letter == 'I');
            i = j + 3;
        } else {
            *out++ = c1;
            i = j + 2;
        }
    }
    return QByteArray(buffer.constData(), out - buffer.constData());
}
