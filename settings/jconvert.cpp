#include "settings/jconvert.h"

namespace jconvert {
QByteArray EncodeBase64(const QByteArray &bytes) { return bytes.toBase64(); } // placeholder
QByteArray DecodeBase64(const QByteArray &text) { return QByteArray::fromBase64(text); } // placeholder
} // namespace jconvert
