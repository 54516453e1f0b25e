#include "util/SjisCodec.h"

#include <QStringList>

#include <cerrno>
#include <iconv.h>

namespace {

constexpr char Cp932[] = "CP932";
constexpr char Utf8[] = "UTF-8";

// One descriptor per call: iconv keeps shift state in it, so it must not be shared
// between threads, and opening one is cheap once glibc has loaded the module.
class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (IsOpen())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; leaves `in` at the first byte it could not take.
    // Returns 0 when everything was taken, else the errno of the stop.
    int Convert(const char *&in, size_t &inLeft, QByteArray &out)
    {
        QByteArray buffer(qsizetype(inLeft) * 3 + 16, Qt::Uninitialized);
        char *outPtr = buffer.data();
        size_t outLeft = size_t(buffer.size());
        char *inPtr = const_cast<char *>(in);
        const size_t rc = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int err = rc == size_t(-1) ? errno : 0;
        in = inPtr;
        out.append(buffer.constData(), outPtr - buffer.constData());
        return err;
    }

private:
    iconv_t m_cd;
};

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
    Converter cd(Utf8, Cp932);
    if (!cd.IsOpen())
        return QString(sjis.size(), QChar::ReplacementCharacter);

    QByteArray utf8;
    const char *in = sjis.constData();
    size_t left = size_t(sjis.size());
    while (left > 0) {
        if (cd.Convert(in, left, utf8) == 0)
            break;
        // A byte pair that CP932 leaves unassigned counts as one character, so that
        // the byte after a stray lead byte is not swallowed when it cannot be a trail.
        const auto lead = static_cast<unsigned char>(in[0]);
        const size_t skip =
            (IsLeadByte(lead) && left >= 2 && IsTrailByte(static_cast<unsigned char>(in[1]))) ? 2
                                                                                              : 1;
        utf8.append("\xEF\xBF\xBD"); // U+FFFD
        in += skip;
        left -= skip;
    }
    return QString::fromUtf8(utf8);
}

std::optional<QByteArray> FromUnicode(const QString &text)
{
    if (!text.isValidUtf16())
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    Converter cd(Cp932, Utf8);
    if (!cd.IsOpen())
        return std::nullopt;
    QByteArray sjis;
    const char *in = utf8.constData();
    size_t left = size_t(utf8.size());
    if (left > 0 && cd.Convert(in, left, sjis) != 0)
        return std::nullopt;
    return sjis;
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
