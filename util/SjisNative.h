#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The system's own CP932 converter, which SjisCodec builds on (iconv on Linux, the
// Windows code page 932 functions on Windows). Safe to call from any thread.
namespace SjisNative {

// Converts the longest head of the `size` bytes at `in` that CP932 maps, appending it to
// `out`; returns how many bytes it took. Stops at the first byte or pair it cannot map
// (or at a lead byte that ends the input).
qsizetype Decode(const char *in, qsizetype size, QString &out);

// The CP932 bytes of `text` (valid UTF-16); nothing when a character has no CP932 form.
std::optional<QByteArray> Encode(const QString &text);

} // namespace SjisNative
