#include "util/SjisCodec.h"

#include "util/SjisNative.h"

#include <QStringList>

namespace {

bool IsTrailByte(unsigned char c)
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

bool IsMappable(char32_t codePoint)
{
    return SjisCodec::FromUnicode(QString::fromUcs4(&codePoint, 1)).has_value();
}

} // namespace

namespace SjisCodec {

bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

QString ToUnicode(const QByteArray &sjis)
{
    QString text;
    text.reserve(sjis.size());
    const char *in = sjis.constData();
    qsizetype left = sjis.size();
    while (left > 0) {
        const qsizetype taken = SjisNative::Decode(in, left, text);
        in += taken;
        left -= taken;
        if (left == 0)
            break;
        // A byte pair that CP932 leaves unassigned counts as one character, so that
        // the byte after a stray lead byte is not swallowed when it cannot be a trail.
        const auto lead = static_cast<unsigned char>(in[0]);
        const qsizetype skip =
            (IsLeadByte(lead) && left >= 2 && IsTrailByte(static_cast<unsigned char>(in[1]))) ? 2
                                                                                              : 1;
        text.append(QChar::ReplacementCharacter);
        in += skip;
        left -= skip;
    }
    return text;
}

std::optional<QByteArray> FromUnicode(const QString &text)
{
    if (!text.isValidUtf16())
        return std::nullopt;
    return SjisNative::Encode(text);
}

QByteArray FromUnicodeLossy(const QString &text)
{
    if (std::optional<QByteArray> whole = FromUnicode(text))
        return *whole;
    QByteArray sjis;
    for (const char32_t cp : text.toUcs4())
        sjis += FromUnicode(QString::fromUcs4(&cp, 1)).value_or(QByteArray("?"));
    return sjis;
}

std::optional<QByteArray> FromEditedText(const QString &text, const QByteArray &original)
{
    if (text == ToUnicode(original))
        return original;
    return FromUnicode(text);
}

QString UnmappableMessage(const QString &text)
{
    QStringList refused;
    for (const char32_t cp : text.toUcs4()) {
        if (IsMappable(cp))
            continue;
        const QString hex = QString::number(uint(cp), 16).toUpper();
        const QString shown = QStringLiteral("「%1」(U+%2)")
                                  .arg(QString::fromUcs4(&cp, 1), hex.rightJustified(4, u'0'));
        if (!refused.contains(shown))
            refused.append(shown);
    }
    if (refused.isEmpty())
        return {};
    return QStringLiteral("Shift-JIS で表せない文字は使えません: %1")
        .arg(refused.join(QStringLiteral("、")));
}

QString UnmappableFieldMessage(const QString &field, const QString &text)
{
    const QString message = UnmappableMessage(text);
    if (message.isEmpty())
        return {};
    return QStringLiteral("%1に使えない文字があります。%2").arg(field, message);
}

} // namespace SjisCodec
