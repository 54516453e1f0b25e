#include "settings/jconvert.h"

#include <algorithm>

namespace {

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

unsigned SextetOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return unsigned(c - 'A');
    if (c >= 'a' && c <= 'z')
        return unsigned(c - 'a') + 26;
    if (c >= '0' && c <= '9')
        return unsigned(c - '0') + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return 0; // outside the alphabet: deterministic, never a fault
}

qsizetype DecodedLength(const QByteArray &text)
{
    const qsizetype m =
        std::count_if(text.begin(), text.end(), [](char c) { return !IsLineBreak(c) && c != '='; });
    return 3 * (m / 4) + std::max<qsizetype>(0, m % 4 - 1);
}

// How many bytes a group of `size` characters (1..4) gives.
int GroupBytes(const char *group, qsizetype size)
{
    if (size >= 3 && group[2] == '=')
        return 1;
    if (size == 4 && group[3] == '=')
        return 2;
    return int(size) - 1;
}

} // namespace

namespace jconvert {

QByteArray EncodeBase64(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64Encoding);
}

QByteArray DecodeBase64(const QByteArray &text)
{
    QByteArray result(DecodedLength(text), '\0');
    qsizetype out = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && out < result.size()) {
        if (IsLineBreak(text[i])) {
            ++i;
            continue;
        }
        const char *group = text.constData() + i;
        const qsizetype size = std::min<qsizetype>(4, n - i);
        i += size;

        unsigned bits = 0;
        for (qsizetype k = 0; k < 4; ++k)
            bits = (bits << 6) | (k < size ? SextetOf(group[k]) : 0);
        const int count = GroupBytes(group, size);
        for (int b = 0; b < count && out < result.size(); ++b)
            result[out++] = char((bits >> (16 - 8 * b)) & 0xFF);
    }
    return result;
}

} // namespace jconvert
