#include "util/HostName.h"

#include "util/SjisCodec.h"

#include <QList>
#include <QStringDecoder>
#include <QUrl>

namespace {

bool IsAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool StartsWithAcePrefix(QByteArrayView label)
{
    return label.size() >= 4 && label.first(4).compare("xn--", Qt::CaseInsensitive) == 0;
}

// The text of `host`, nothing when a byte is no text in `encoding`.
std::optional<QString> Decoded(QByteArrayView host, HostName::TEncoding encoding)
{
    if (encoding == HostName::TEncoding::Utf8) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(host);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }
    // CP932 maps no byte sequence to U+FFFD: one in the text marks bytes it could not read.
    const QString text = SjisCodec::ToUnicode(host.toByteArray());
    if (text.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    return text;
}

// Groups of an IPv6 address separated by ":", each one to four hex digits, the last one
// possibly an IPv4 address (two groups) when `ipv4Last`. The number of groups, or -1.
int Ipv6Groups(QByteArrayView text, bool ipv4Last)
{
    if (text.isEmpty())
        return 0;
    int groups = 0;
    while (true) {
        const qsizetype colon = text.indexOf(':');
        const QByteArrayView group = colon < 0 ? text : text.first(colon);
        if (colon < 0 && ipv4Last && group.contains('.'))
            return HostName::IsIpv4Address(group) ? groups + 2 : -1;
        if (group.isEmpty() || group.size() > 4)
            return -1;
        for (const char c : group) {
            if (!IsHexDigit(c))
                return -1;
        }
        ++groups;
        if (colon < 0)
            return groups;
        text = text.sliced(colon + 1);
    }
}

} // namespace

namespace HostName {

QString Shown(QByteArrayView host, TEncoding encoding)
{
    if (encoding == TEncoding::Utf8)
        return QString::fromUtf8(host);
    return SjisCodec::ToUnicode(host.toByteArray());
}

std::optional<QByteArray> ToAscii(QByteArrayView host, TEncoding encoding)
{
    if (IsAscii(host))
        return host.toByteArray();
    const std::optional<QString> text = Decoded(host, encoding);
    if (!text)
        return std::nullopt;
    // Empty when Qt finds no form: a disallowed character, an empty or too long label.
    const QByteArray ace = QUrl::toAce(*text);
    if (ace.isEmpty() || !IsDnsName(ace))
        return std::nullopt;
    // Qt leaves some IDNA checks undone: a name whose label came out as "xn--" text that
    // does not read back (from a label such as "例え-" or a joiner out of place, or typed
    // as an invalid "xn--" label) is refused, as IDNA2008 refuses it.
    for (const QByteArray &label : ace.split('.')) {
        if (StartsWithAcePrefix(label) &&
            QUrl::fromAce(label, QUrl::IgnoreIDNWhitelist) == QString::fromLatin1(label))
            return std::nullopt;
    }
    return ace;
}

bool IsDnsName(QByteArrayView name)
{
    if (name.endsWith('.'))
        name.chop(1);
    if (name.isEmpty() || name.size() > 253)
        return false;
    for (const QByteArray &label : name.toByteArray().split('.')) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith('-') || label.endsWith('-'))
            return false;
        for (const char c : label) {
            if (!IsLetterOrDigit(c) && c != '-')
                return false;
        }
    }
    return true;
}

bool IsIpv4Address(QByteArrayView text)
{
    const QList<QByteArray> parts = text.toByteArray().split('.');
    if (parts.size() != 4)
        return false;
    for (const QByteArray &part : parts) {
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part[0] == '0'))
            return false;
        int value = 0;
        for (const char c : part) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255)
            return false;
    }
    return true;
}

bool IsIpv6Address(QByteArrayView text)
{
    const qsizetype gap = text.indexOf("::");
    if (gap < 0)
        return Ipv6Groups(text, true) == 8;
    const QByteArrayView after = text.sliced(gap + 2);
    if (after.contains("::"))
        return false;
    const int before = Ipv6Groups(text.first(gap), false);
    const int rest = Ipv6Groups(after, true);
    // "::" stands for at least one group.
    return before >= 0 && rest >= 0 && before + rest <= 7;
}

qsizetype UserInfoEnd(QByteArrayView authority, TEncoding encoding)
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < authority.size(); ++i) {
        const auto b = static_cast<unsigned char>(authority[i]);
        if (b == '@')
            at = i;
        else if (encoding == TEncoding::ShiftJis && SjisCodec::IsLeadByte(b))
            ++i;
    }
    return at;
}

} // namespace HostName
