#include "list/ExpandTemplate.h"

namespace {

bool IsEscapeLetter(char c)
{
    return c == 'D' || c == 'I' || c == 'd' || c == 'i';
}

// printf("%2.2d"): at least two digits, zero-padded, '-' before negatives.
void AppendNumber(QByteArray &out, int value)
{
    char buf[16];
    char *end = buf + sizeof buf;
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
    out.append(p, end - p);
}

void AppendDate(QByteArray &out, QDate date, bool fullYear)
{
    int year = 0;
    int month = 0;
    int day = 0;
    if (date.isValid())
        date.getDate(&year, &month, &day);
    AppendNumber(out, fullYear ? year : year % 100);
    AppendNumber(out, month);
    AppendNumber(out, day);
}

} // namespace

QByteArray ExpandTemplate(const QByteArray &tmpl, QDate date)
{
    const char *const s = tmpl.constData();
    const qsizetype n = tmpl.size();
    QByteArray out;
    if (n == 0)
        return out;
    // An escape of three bytes prints eight for years 1000 to 9999.
    out.reserve(n + 5 * tmpl.count('%'));

    qsizetype i = 0;
    while (i < n) {
        // Copy the run up to the next '%' in one go.
        qsizetype j = i;
        while (j < n && s[j] != '%')
            ++j;
        if (j > i)
            out.append(s + i, j - i);
        if (j == n)
            break;
        // s[j] is '%'.
        if (j + 1 == n)
            break;
        const char c1 = s[j + 1];
        if (j + 2 < n && IsEscapeLetter(s[j + 2])) {
            const char letter = s[j + 2];
            if (c1 < '0' || c1 > '9')
                break;
            const int shift = c1 - '0';
            const bool back = letter == 'D' || letter == 'd';
            date = date.addDays(back ? -shift : shift);
            AppendDate(out, date, letter == 'D' || letter == 'I');
            i = j + 3;
        } else {
            out.append(c1);
            i = j + 2;
        }
    }
    return out;
}
