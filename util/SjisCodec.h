#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Texts stay Shift-JIS (CP932) bytes in the model and the settings file; this is
// the one place where they meet Qt strings, for display, typing and file paths.
// Safe to call from any thread.
namespace SjisCodec {

// True for a byte that starts a double-byte character (0x81-0x9F, 0xE0-0xFC).
bool IsLeadByte(unsigned char c);

// Bytes to text. Bytes that CP932 does not map come out as U+FFFD; never fails.
QString ToUnicode(const QByteArray &sjis);

// Text to bytes; nothing when a character has no CP932 form.
std::optional<QByteArray> FromUnicode(const QString &text);

// Text to bytes, each character without a CP932 form becoming "?", as Windows reads a
// Unicode settings file through its ANSI functions.
QByteArray FromUnicodeLossy(const QString &text);

// The bytes of an edit box's text when the box was filled with ToUnicode(original):
// `original` itself while the text reads as it was filled, so that bytes without a
// character of their own, or one of two codes for the same character, come back as
// they were; otherwise FromUnicode(text).
std::optional<QByteArray> FromEditedText(const QString &text, const QByteArray &original);

// The message shown where a user types a character that CP932 cannot hold, naming
// each such character once; empty when every character has a CP932 form.
QString UnmappableMessage(const QString &text);

// The same for the text of one named field: "<field>に使えない文字があります。" and
// the message; empty when every character has a CP932 form.
QString UnmappableFieldMessage(const QString &field, const QString &text);

} // namespace SjisCodec
