#pragma once

#include <QByteArray>

// Base64 of RFC 4648 section 4 on byte strings.
namespace jconvert {

// 4 * ceil(n / 3) characters with "=" padding and no line breaks.
QByteArray EncodeBase64(const QByteArray &bytes);

// Lenient decoder: skips CR/LF where a group would begin, lets "=" in the third or
// fourth place end a group, and reads nothing past the end. The result always has
// 3 * (m div 4) + max(0, m mod 4 - 1) bytes, m counting the characters other than
// CR, LF and "="; on text that is not well-formed, characters outside the alphabet
// count as 0, surplus bytes are dropped and missing ones are 0.
QByteArray DecodeBase64(const QByteArray &text);

} // namespace jconvert
