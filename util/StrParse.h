#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

// Length-limited number parsers shared by everything that reads numbers from outside:
// HTTP headers, chunk sizes, URLs, the settings file and the stored placements. They
// never skip spaces, take a sign only when asked to (TCursor::TakeSign), and say
// precisely what was wrong with the text.
namespace StrParse {

enum class NumberError
{
    None,
    Empty,     // no digit at all (at the cursor's position: no number there)
    NotDigits, // a character that is not a digit of the base (whole-text forms only)
    TooLarge,  // more than the caller's maximum
};

struct TNumber
{
    qint64 Value = 0;
    NumberError Error = NumberError::Empty;
    bool Ok() const { return Error == NumberError::None; }
};

// A read position in a text. Each read starts at the position and, when it succeeds,
// moves past what it read; a read that fails leaves the position where it was. A
// grammar is then written as a sequence of reads, ending with AtEnd() when the whole
// text must be taken.
class TCursor
{
public:
    explicit TCursor(QByteArrayView text) : m_text(text) {}

    bool AtEnd() const { return m_pos == m_text.size(); }
    qsizetype Pos() const { return m_pos; }
    QByteArrayView Rest() const { return m_text.sliced(m_pos); }

    // Takes `prefix` when the text goes on with it.
    bool Take(QByteArrayView prefix);
    // Takes a '+' or a '-' when one is next; true only for '-'.
    bool TakeSign();

    // All the decimal digits at the position, at most `max` (max >= 0): Empty when
    // there is none, TooLarge when they exceed `max`.
    TNumber Decimal(qint64 max);
    // The same with hexadecimal digits (either case).
    TNumber Hex(qint64 max);

private:
    TNumber Digits(qint64 max, int base);

    QByteArrayView m_text;
    qsizetype m_pos = 0;
};

// The whole text as decimal digits only, at most `max` (max >= 0). A character that is
// no digit is NotDigits, even when the digits before it already exceed `max`.
TNumber Decimal(QByteArrayView text, qint64 max);
// The whole text as hexadecimal digits (either case) only, at most `max` (max >= 0).
TNumber Hex(QByteArrayView text, qint64 max);

// `magnitude` with the sign read before it, when that fits an int.
std::optional<int> SignedInt(bool negative, qint64 magnitude);

// The number of leading characters of `text` that are hexadecimal digits.
qsizetype HexDigitsAtStart(QByteArrayView text);

} // namespace StrParse
