#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// Length-limited number parsers shared by everything that reads numbers from outside:
// HTTP headers, chunk sizes and the settings file. They take digits only, never skip
// spaces or accept a sign, and say precisely what was wrong with the text.
namespace StrParse {

enum class NumberError
{
    None,
    Empty,     // no characters at all
    NotDigits, // a character that is not a digit of the base
    TooLarge,  // more than the caller's maximum
};

struct TNumber
{
    qint64 Value = 0;
    NumberError Error = NumberError::Empty;
    bool Ok() const { return Error == NumberError::None; }
};

// Decimal digits only, at most `max` (max >= 0).
TNumber Decimal(QByteArrayView text, qint64 max);
// Hexadecimal digits (either case) only, at most `max` (max >= 0).
TNumber Hex(QByteArrayView text, qint64 max);

// The number of leading characters of `text` that are hexadecimal digits.
qsizetype HexDigitsAtStart(QByteArrayView text);

} // namespace StrParse
