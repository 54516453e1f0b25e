#include "util/SjisCodec.h"

namespace SjisCodec {

bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

QString ToUnicode(const QByteArray &sjis)
{
    return QString::fromLatin1(sjis); // placeholder
}

std::optional<QByteArray> FromUnicode(const QString &text)
{
    return text.toLatin1(); // placeholder
}

QString UnmappableMessage(const QString &text)
{
    return text;
}

} // namespace SjisCodec
