#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <cstring>
#include <optional>

// The line scanning of IniFile: blanks, section headers, key lines, names. Inline, since
// files of millions of lines spend their time here.
namespace IniText {

Q_ALWAYS_INLINE bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Neither blanks, '=', '[' nor ';' can be the second byte of a double-byte character,
// so trimming and splitting on bytes is safe for Shift-JIS.
Q_ALWAYS_INLINE QByteArrayView Trim(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && IsBlank(bytes.front()))
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && IsBlank(bytes.back()))
        bytes.chop(1);
    return bytes;
}

// A line without its LF and the CR before it.
inline QByteArrayView Content(QByteArrayView raw)
{
    if (raw.endsWith('\n'))
        raw.chop(1);
    if (raw.endsWith('\r'))
        raw.chop(1);
    return raw;
}

inline qsizetype SkipBlanks(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

// Where `c` first or last occurs in `text` from `from` on, or -1. Plain memchr: files
// of millions of lines spend their time here.
inline qsizetype FindByte(QByteArrayView text, char c, qsizetype from = 0)
{
    if (from >= text.size()) // an empty text may have no data pointer at all
        return -1;
    const auto *at =
        static_cast<const char *>(std::memchr(text.data() + from, c, size_t(text.size() - from)));
    return at ? at - text.data() : -1;
}

inline qsizetype FindLastByte(QByteArrayView text, char c, qsizetype from)
{
    if (from >= text.size())
        return -1;
    // memrchr would do it, but only glibc has it.
    const qsizetype at = text.sliced(from).lastIndexOf(c);
    return at < 0 ? -1 : from + at;
}

// The name of a section header line, or nothing for any other line.
inline std::optional<QByteArrayView> HeaderOf(QByteArrayView content)
{
    const qsizetype start = SkipBlanks(content, 0);
    if (start == content.size() || content[start] != '[')
        return std::nullopt;
    const qsizetype close = FindLastByte(content, ']', start + 1);
    if (close < 0)
        return std::nullopt;
    return Trim(content.sliced(start + 1, close - start - 1));
}

// The offset of the '=' of a key line, or -1 for headers, comments and other lines.
inline qsizetype EqualsOf(QByteArrayView content)
{
    const qsizetype start = SkipBlanks(content, 0);
    if (start == content.size() || content[start] == ';' ||
        (content[start] == '[' && HeaderOf(content)))
        return -1;
    return FindByte(content, '=', start);
}

// One line at `p`: where the next one starts, and the name when it is a section header.
// Header lines are short: they are scanned byte by byte; other lines go to memchr.
struct TScan
{
    qsizetype next;
    std::optional<QByteArrayView> header;
};

Q_ALWAYS_INLINE TScan ScanLine(const char *p, qsizetype n)
{
    qsizetype i = 0;
    while (i < n && IsBlank(p[i]))
        ++i;
    if (i == n)
        return {n, std::nullopt};
    if (p[i] != '[') {
        const auto *nl = static_cast<const char *>(std::memchr(p + i, '\n', size_t(n - i)));
        return {nl ? (nl - p) + 1 : n, std::nullopt};
    }
    const qsizetype open = i;
    qsizetype close = -1;
    for (++i; i < n && p[i] != '\n'; ++i) {
        if (p[i] == ']')
            close = i;
    }
    const qsizetype next = i < n ? i + 1 : n;
    if (close < 0)
        return {next, std::nullopt};
    return {next, Trim(QByteArrayView(p + open + 1, close - open - 1))};
}

// Calls `line(begin, next)` for each line of `text` until it returns false; `next` is
// past the line's LF, or the end of the text.
template <class F> void ForEachLine(QByteArrayView text, F &&line)
{
    qsizetype pos = 0;
    while (pos < text.size()) {
        const auto *nl = static_cast<const char *>(
            std::memchr(text.data() + pos, '\n', size_t(text.size() - pos)));
        const qsizetype next = nl ? (nl - text.data()) + 1 : text.size();
        if (!line(pos, next))
            return;
        pos = next;
    }
}

// The lead bytes of Shift-JIS double-byte characters, inline: names are hashed and
// compared a byte at a time, millions of times in a large file.
inline bool IsLead(char c)
{
    const auto u = uchar(c);
    return (u >= 0x81 && u <= 0x9F) || (u >= 0xE0 && u <= 0xFC);
}

inline char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace IniText
