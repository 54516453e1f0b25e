#pragma once

#include <QByteArray>

// Base64 of RFC 4648 section 4 on byte strings.
namespace jconvert {

QByteArray EncodeBase64(const QByteArray &bytes);
// Lenient decoder: skips CR/LF between groups, stops at '=' and reads nothing past the end.
QByteArray DecodeBase64(const QByteArray &text);

} // namespace jconvert
