#include "settings/SiteUrlCheck.h"

#include "util/HostName.h"
#include "util/SjisCodec.h"
#include "util/StrParse.h"

#include <cctype>

namespace {

bool IsControl(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

QString Shown(QByteArrayView bytes)
{
    return SjisCodec::ToUnicode(bytes.toByteArray());
}

// A URL taken apart as the fetch takes it.
struct TUrlParts
{
    QByteArray Scheme; // lower case; "http" when none is written
    QByteArray Authority;
    QByteArray Rest; // from the first "/", "?" or "#" after the authority
};

// The scheme before "://". As the fetch reads a URL, "://" ends a scheme only before any
// "/", "?" or "#"; without it the URL starts with the host and is plain HTTP.
Result<QByteArray> TakeScheme(QByteArrayView &url)
{
    const qsizetype sep = url.indexOf("://");
    if (sep >= 0) {
        const QByteArrayView head = url.first(sep);
        if (!head.contains('/') && !head.contains('?') && !head.contains('#')) {
            url = url.sliced(sep + 3);
            if (head.isEmpty())
                return Fail(QStringLiteral("「://」の前に http か https がありません。"));
            const QByteArray scheme = head.toByteArray().toLower();
            if (scheme != "http" && scheme != "https")
                return Fail(QStringLiteral("「%1://」の URL は使えません。http:// か https:// で"
                                           "始めてください。")
                                .arg(Shown(head)));
            return scheme;
        }
    }
    // "http:/host" or "https:host" would otherwise be read as a host named "http".
    const QByteArray lower = url.first(qMin<qsizetype>(url.size(), 6)).toByteArray().toLower();
    if (lower.startsWith("http:") || lower.startsWith("https:"))
        return Fail(QStringLiteral("「%1」の後に「//」がありません。")
                        .arg(Shown(url.first(url.indexOf(':') + 1))));
    return QByteArray("http");
}

Unexpected BadPort(QByteArrayView port)
{
    return Fail(QStringLiteral("ポート番号「%1」が正しくありません。1 から 65535 の数字で書いて"
                               "ください。")
                    .arg(Shown(port)));
}

bool IsDigits(QByteArrayView text)
{
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return !text.isEmpty();
}

// A host name that is not an IPv6 literal: a DNS name (labels of letters, digits and "-",
// none starting or ending with "-"), an IPv4 address, or a name in Japanese (any
// characters beyond ASCII) that IDNA converts to such a DNS name, as the fetch sends it.
// A name whose last label is a number is an IPv4 address or nothing: a resolver would
// read "1.2.3" or "010.0.0.1" as some other address.
Result<void> CheckName(QByteArrayView host)
{
    if (host.contains(' '))
        return Fail(QStringLiteral("ホスト名に空白があります。"));
    const std::optional<QByteArray> ascii = HostName::ToAscii(host, HostName::TEncoding::ShiftJis);
    if (!ascii)
        return Fail(QStringLiteral("ホスト名「%1」は国際化ドメイン名として ASCII の名前 (xn--) "
                                   "に変換できません。")
                        .arg(Shown(host)));
    if (!HostName::IsDnsName(*ascii))
        return Fail(QStringLiteral("ホスト名「%1」が正しくありません。ホスト名は英字、数字、"
                                   "「-」でできた部分を「.」で区切って書きます (「-」で始まる"
                                   "部分や終わる部分、空の部分は使えません)。")
                        .arg(Shown(host)));
    QByteArrayView name(*ascii);
    if (name.endsWith('.'))
        name.chop(1);
    if (IsDigits(name.sliced(name.lastIndexOf('.') + 1)) && !HostName::IsIpv4Address(*ascii))
        return Fail(QStringLiteral("IPv4 アドレス「%1」が正しくありません。0 から 255 の数 4 つを"
                                   "「.」で区切って書いてください。")
                        .arg(Shown(host)));
    return Ok();
}

// The host and port of an authority without user information: a host is required, a
// port is digits from 1 to 65535, or nothing after the ":" (the scheme's own then).
Result<void> CheckHostAndPort(QByteArrayView authority)
{
    QByteArrayView port;
    if (authority.startsWith('[')) {
        const qsizetype close = authority.indexOf(']');
        if (close < 0)
            return Fail(QStringLiteral("IPv6 アドレスを閉じる「]」がありません。"));
        const QByteArrayView host = authority.sliced(1, close - 1);
        if (host.isEmpty())
            return Fail(QStringLiteral("ホスト名がありません。"));
        if (!HostName::IsIpv6Address(host))
            return Fail(QStringLiteral("IPv6 アドレス「%1」が正しくありません。").arg(Shown(host)));
        const QByteArrayView after = authority.sliced(close + 1);
        if (!after.isEmpty() && !after.startsWith(':'))
            return BadPort(after);
        port = after.isEmpty() ? after : after.sliced(1);
    } else {
        QByteArrayView host = authority;
        if (const qsizetype colon = authority.indexOf(':'); colon >= 0) {
            host = authority.first(colon);
            port = authority.sliced(colon + 1);
        }
        if (host.isEmpty())
            return Fail(QStringLiteral("ホスト名がありません。"));
        const Result<void> name = CheckName(host);
        if (!name)
            return name;
    }
    if (!port.isEmpty()) {
        const StrParse::TNumber number = StrParse::Decimal(port, 65535);
        if (port.size() > 5 || !number.Ok() || number.Value < 1)
            return BadPort(port);
    }
    return Ok();
}

// `userInfo` is the refusal of a user name or password written before "@".
Result<TUrlParts> Split(const QByteArray &text, const QString &userInfo)
{
    if (text.isEmpty())
        return Fail(QStringLiteral("URL が入っていません。"));
    for (const char c : text) {
        if (IsControl(c))
            return Fail(QStringLiteral("URL に制御文字があります。"));
    }
    QByteArrayView url(text);
    TUrlParts parts;
    Result<QByteArray> scheme = TakeScheme(url);
    if (!scheme)
        return Fail(scheme.error());
    parts.Scheme = *scheme;

    qsizetype end = 0;
    while (end < url.size() && url[end] != '/' && url[end] != '?' && url[end] != '#')
        ++end;
    QByteArrayView authority = url.first(end);
    parts.Rest = url.sliced(end).toByteArray();
    // The second byte of a Shift-JIS character may be "@": that is no user information.
    if (HostName::UserInfoEnd(authority, HostName::TEncoding::ShiftJis) >= 0)
        return Fail(userInfo);
    const Result<void> hostAndPort = CheckHostAndPort(authority);
    if (!hostAndPort)
        return Fail(hostAndPort.error());
    parts.Authority = authority.toByteArray();
    if (parts.Rest.contains('?') || parts.Rest.contains('#'))
        return Fail(QStringLiteral("URL に「?」や「#」は書けません。"));
    // "%" starts an escape of two hex digits; the server would refuse any other.
    for (qsizetype i = parts.Rest.indexOf('%'); i >= 0; i = parts.Rest.indexOf('%', i + 1)) {
        if (i + 2 >= parts.Rest.size() ||
            !std::isxdigit(static_cast<unsigned char>(parts.Rest[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(parts.Rest[i + 2])))
            return Fail(QStringLiteral("URL の「%」の後には 16 進数 2 桁が要ります "
                                       "(「%」そのものは「%25」と書きます)。"));
    }
    return parts;
}

} // namespace

namespace SiteUrlCheck {

Result<QByteArray> SiteRoot(const QByteArray &text)
{
    const Result<TUrlParts> parts =
        Split(text.trimmed(), QStringLiteral("URL に会員番号やパスワード (「@」の前) は書けません。"
                                             "会員番号とパスワードの欄に入れてください。"));
    if (!parts)
        return Fail(parts.error());
    QByteArray url = parts->Scheme + "://" + parts->Authority + parts->Rest;
    if (!url.endsWith('/'))
        url += '/';
    return url;
}

Result<QByteArray> Proxy(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == "-")
        return trimmed;
    const Result<TUrlParts> parts =
        Split(trimmed, QStringLiteral("プロキシの URL にユーザー名やパスワードは書けません。"
                                      "プロキシのパスワードは環境変数 https_proxy (http_proxy) に"
                                      "だけ書けます。"));
    if (!parts)
        return Fail(parts.error());
    if (parts->Scheme != "http")
        return Fail(QStringLiteral("プロキシには http:// の URL だけが使えます。"));
    if (!parts->Rest.isEmpty() && parts->Rest != "/")
        return Fail(
            QStringLiteral("プロキシの URL にはホスト名とポート番号だけを書いてください。"));
    return parts->Scheme + "://" + parts->Authority + parts->Rest;
}

} // namespace SiteUrlCheck
