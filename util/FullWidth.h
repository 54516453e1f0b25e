#pragma once

#include <QString>

// What a Japanese input method types when it is left on: full-width ASCII (U+FF01 to U+FF5E,
// "ａ", "１", "：", "／") and the ideographic space U+3000, which look like the ASCII they
// stand for but are other characters to a server.
namespace FullWidth {

// `text` with full-width ASCII as ASCII and the ideographic space as a space; every other
// character as it is.
QString ToHalfWidth(const QString &text);

// True when `text` holds a character that is neither ASCII nor half-width katakana
// (U+FF61 to U+FF9F): full-width ASCII, kana, kanji and the like.
bool HasFullWidth(const QString &text);

} // namespace FullWidth
