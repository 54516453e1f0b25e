#include "fetch/HttpRequest.h"
#include "util/SjisCodec.h"

#include <QTest>

namespace {

// The bytes the settings file holds for `text`.
QByteArray Sjis(const QString &text)
{
    return SjisCodec::FromUnicode(text).value();
}

// Where a target points, port always written out.
QByteArray Where(const THttpTarget &t)
{
    return t.Scheme + "://" + t.Host + ':' + QByteArray::number(t.Port) + t.Path;
}

} // namespace

class HttpRequestTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parsesUrls_data();
    void parsesUrls();
    void rejectsUrls_data();
    void rejectsUrls();
    void convertsJapaneseHostNamesToAscii_data();
    void convertsJapaneseHostNamesToAscii();
    void resolvesLocations_data();
    void resolvesLocations();
    void resolvesTheReferenceExamplesOfRfc3986_data();
    void resolvesTheReferenceExamplesOfRfc3986();
    void rejectsLocations_data();
    void rejectsLocations();
    void escapesOnlyBytesThatBreakTheRequestLine_data();
    void escapesOnlyBytesThatBreakTheRequestLine();
    void buildsExactRequestBytes_data();
    void buildsExactRequestBytes();
    void namesTheHostWithItsPortUnlessTheDefault_data();
    void namesTheHostWithItsPortUnlessTheDefault();
    void comparesOrigins_data();
    void comparesOrigins();
    void tellsWhereCredentialsCanBeRead_data();
    void tellsWhereCredentialsCanBeRead();
};

void HttpRequestTest::parsesUrls_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("scheme");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArray>("path");

    QTest::newRow("a home URL with a folder and an expansion")
        << QByteArray("http://www.example.jp/data/a/A20000516.lzh") << QByteArray("http")
        << QByteArray("www.example.jp") << 80 << QByteArray("/data/a/A20000516.lzh");
    QTest::newRow("a URL without a path asks for the root")
        << QByteArray("http://example.jp") << QByteArray("http") << QByteArray("example.jp") << 80
        << QByteArray("/");
    QTest::newRow("a named port is used but kept out of the host")
        << QByteArray("http://127.0.0.1:8080/x?y=1") << QByteArray("http")
        << QByteArray("127.0.0.1") << 8080 << QByteArray("/x?y=1");
    QTest::newRow("https goes to port 443 unless a port is named")
        << QByteArray("https://h/p") << QByteArray("https") << QByteArray("h") << 443
        << QByteArray("/p");
    QTest::newRow("the letter case of the scheme does not matter")
        << QByteArray("HTTPS://h:8443/p") << QByteArray("HTTPS") << QByteArray("h") << 8443
        << QByteArray("/p");
    QTest::newRow("a URL without a scheme starts with the host")
        << QByteArray("example.jp/a") << QByteArray() << QByteArray("example.jp") << 80
        << QByteArray("/a");
    QTest::newRow("a URL in a query does not make a scheme")
        << QByteArray("example.jp/go?to=http://x/") << QByteArray() << QByteArray("example.jp")
        << 80 << QByteArray("/go?to=http://x/");
    QTest::newRow("a query right after the host gets a slash")
        << QByteArray("http://h?q=1") << QByteArray("http") << QByteArray("h") << 80
        << QByteArray("/?q=1");
    QTest::newRow("user information in the URL is dropped")
        << QByteArray("http://u:p@h:81/") << QByteArray("http") << QByteArray("h") << 81
        << QByteArray("/");
    QTest::newRow("an IPv6 literal keeps its brackets in the host")
        << QByteArray("http://[::1]:8000/f") << QByteArray("http") << QByteArray("[::1]") << 8000
        << QByteArray("/f");
    QTest::newRow("Shift-JIS bytes in the path stay as they are")
        << QByteArray("http://h/\x83\x66\x81[\x83^/%41") << QByteArray("http") << QByteArray("h")
        << 80 << QByteArray("/\x83\x66\x81[\x83^/%41");
    QTest::newRow("an empty port means the default one")
        << QByteArray("http://h:/") << QByteArray("http") << QByteArray("h") << 80
        << QByteArray("/");
    QTest::newRow("a port of five digits with leading zeros")
        << QByteArray("http://h:00081/") << QByteArray("http") << QByteArray("h") << 81
        << QByteArray("/");
}

void HttpRequestTest::parsesUrls()
{
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, scheme);
    QFETCH(QByteArray, host);
    QFETCH(int, port);
    QFETCH(QByteArray, path);
    const Result<THttpTarget> r = HttpRequest::ParseUrl(url);
    QVERIFY2(r, qPrintable(r.error()));
    QCOMPARE(r->Scheme, scheme);
    QCOMPARE(r->Host, host);
    QCOMPARE(int(r->Port), port);
    QCOMPARE(r->Path, path);
}

void HttpRequestTest::rejectsUrls_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("error");

    QTest::newRow("an empty URL") << QByteArray() << QByteArray("Invalid URL (no host name)");
    QTest::newRow("a URL that is only a path")
        << QByteArray("/data/a.lzh") << QByteArray("Invalid URL (no host name)");
    QTest::newRow("a scheme without a host")
        << QByteArray("http:///a") << QByteArray("Invalid URL (no host name)");
    QTest::newRow("a port that is not a number")
        << QByteArray("http://h:8x/") << QByteArray("Invalid URL (bad port number)");
    QTest::newRow("port zero") << QByteArray("http://h:0/")
                               << QByteArray("Invalid URL (bad port number)");
    QTest::newRow("a port above 65535")
        << QByteArray("http://h:65536/") << QByteArray("Invalid URL (bad port number)");
    QTest::newRow("a port of more than five digits")
        << QByteArray("http://h:000081/") << QByteArray("Invalid URL (bad port number)");
    QTest::newRow("a sign before the port")
        << QByteArray("http://h:+81/") << QByteArray("Invalid URL (bad port number)");
    QTest::newRow("text after an IPv6 literal that is no port")
        << QByteArray("http://[::1]x/") << QByteArray("Invalid URL (bad port number)");
    QTest::newRow("user information without a host")
        << QByteArray("http://u:p@/") << QByteArray("Invalid URL (no host name)");
    QTest::newRow("a host with a line break would inject a header")
        << QByteArray("http://h\r\nX-Evil: 1/")
        << QByteArray("Invalid URL (control characters or spaces in the host name)");
    QTest::newRow("a host with a space")
        << QByteArray("http://a b/")
        << QByteArray("Invalid URL (control characters or spaces in the host name)");
    QTest::newRow("an unterminated IPv6 literal")
        << QByteArray("http://[::1/") << QByteArray("Invalid URL (unterminated IPv6 address)");
    QTest::newRow("empty brackets")
        << QByteArray("http://[]/") << QByteArray("Invalid URL (no host name)");
    QTest::newRow("a scheme other than http and https")
        << QByteArray("ftp://h/a.lzh") << QByteArray("Invalid URL (unsupported scheme \"ftp\")");
}

void HttpRequestTest::rejectsUrls()
{
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, error);
    const Result<THttpTarget> r = HttpRequest::ParseUrl(url);
    QVERIFY(!r);
    QCOMPARE(r.error(), QString::fromLatin1(error));
}

void HttpRequestTest::convertsJapaneseHostNamesToAscii_data()
{
    QTest::addColumn<QString>("typed"); // the site root + expansion, kept as Shift-JIS
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("error");

    QTest::newRow("a kanji name") << QStringLiteral("http://例え.jp/data/a.lzh")
                                  << QByteArray("xn--r8jz45g.jp") << 80 << QString();
    QTest::newRow("a katakana and kanji name")
        << QStringLiteral("https://ドメイン名例.jp/") << QByteArray("xn--eckwd4c7cu47r2wf.jp")
        << 443 << QString();
    QTest::newRow("capitals in the ASCII labels are folded")
        << QStringLiteral("http://データ.例え.JP/") << QByteArray("xn--5ckp3n.xn--r8jz45g.jp") << 80
        << QString();
    QTest::newRow("a full-width dot and full-width letters")
        << QStringLiteral("http://例え。ｊｐ/") << QByteArray("xn--r8jz45g.jp") << 80 << QString();
    QTest::newRow("full-width letters alone make an ASCII name")
        << QStringLiteral("http://ＷＷＷ.example.jp/") << QByteArray("www.example.jp") << 80
        << QString();
    QTest::newRow("with user information and a port")
        << QStringLiteral("http://u:p@例え.jp:8080/") << QByteArray("xn--r8jz45g.jp") << 8080
        << QString();
    // "ァ" is 0x83 0x40 in Shift-JIS: its second byte is "@".
    QTest::newRow("a character whose second byte is \"@\" is no user information")
        << QStringLiteral("http://ァ.jp/") << QByteArray("xn--bck.jp") << 80 << QString();
    QTest::newRow("an ASCII name stays as written")
        << QStringLiteral("http://My-Host.Example.jp/") << QByteArray("My-Host.Example.jp") << 80
        << QString();
    QTest::newRow("a character IDNA does not allow")
        << QStringLiteral("http://例え_1.jp/") << QByteArray() << 0
        << QStringLiteral(
               "Invalid URL (host name \"例え_1.jp\" cannot be converted to ASCII by IDNA)");
    QTest::newRow("a full-width slash is no path")
        << QStringLiteral("http://例え／evil.jp/") << QByteArray() << 0
        << QStringLiteral(
               "Invalid URL (host name \"例え／evil.jp\" cannot be converted to ASCII by IDNA)");
    QTest::newRow("a label ending in a hyphen")
        << QStringLiteral("http://例え-.jp/") << QByteArray() << 0
        << QStringLiteral(
               "Invalid URL (host name \"例え-.jp\" cannot be converted to ASCII by IDNA)");
    QTest::newRow("an empty label")
        << QStringLiteral("http://例え..jp/") << QByteArray() << 0
        << QStringLiteral(
               "Invalid URL (host name \"例え..jp\" cannot be converted to ASCII by IDNA)");
    QTest::newRow("a bracketed literal that is no IPv6 address")
        << QStringLiteral("http://[zzz]/") << QByteArray() << 0
        << QStringLiteral("Invalid URL (bad IPv6 address)");
}

void HttpRequestTest::convertsJapaneseHostNamesToAscii()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, host);
    QFETCH(int, port);
    QFETCH(QString, error);

    const Result<THttpTarget> r = HttpRequest::ParseUrl(Sjis(typed));
    if (!error.isEmpty()) {
        QVERIFY(!r);
        QCOMPARE(r.error(), error);
        return;
    }
    QVERIFY2(r, qPrintable(r.error()));
    QCOMPARE(r->Host, host);
    QCOMPARE(int(r->Port), port);
    QCOMPARE(HttpRequest::ConnectHost(*r), host);
    // The Host line names the ASCII form too.
    QVERIFY2(HttpRequest::Build(*r, "*/*", "Quarvin/1.0", false, {}, {})
                 .contains("\r\nHost: " + host + (port == 8080 ? ":8080" : "") + "\r\n"),
             host.constData());
}

void HttpRequestTest::resolvesLocations_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QByteArray>("scheme");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArray>("path");

    const QByteArray plain = "http://site.jp:8080/data/a.lzh";
    const QByteArray tls = "https://site.jp:8443/data/a.lzh";
    QTest::newRow("a path keeps scheme, host and port")
        << plain << QByteArray("/moved/a.lzh?x") << QByteArray("http") << QByteArray("site.jp")
        << 8080 << QByteArray("/moved/a.lzh?x");
    QTest::newRow("a URL naming a port replaces host, port and path")
        << plain << QByteArray("http://other.jp:81/b") << QByteArray("http")
        << QByteArray("other.jp") << 81 << QByteArray("/b");
    QTest::newRow("a URL of the same scheme naming no port keeps the current port")
        << plain << QByteArray("http://other.jp/b") << QByteArray("http") << QByteArray("other.jp")
        << 8080 << QByteArray("/b");
    QTest::newRow("a move from http to https naming no port goes to 443")
        << plain << QByteArray("https://site.jp/b") << QByteArray("https") << QByteArray("site.jp")
        << 443 << QByteArray("/b");
    QTest::newRow("a move from https to http naming no port goes to 80")
        << tls << QByteArray("http://site.jp/b") << QByteArray("http") << QByteArray("site.jp")
        << 80 << QByteArray("/b");
    QTest::newRow("https to https naming no port keeps the current port")
        << tls << QByteArray("HTTPS://other.jp/b") << QByteArray("HTTPS") << QByteArray("other.jp")
        << 8443 << QByteArray("/b");
    QTest::newRow("a name without a slash in front is relative to the current folder")
        << plain << QByteArray("auth/r9.txt") << QByteArray("http") << QByteArray("site.jp") << 8080
        << QByteArray("/data/auth/r9.txt");
    QTest::newRow("a host name without a scheme is a relative path too")
        << tls << QByteArray("other.jp/b") << QByteArray("https") << QByteArray("site.jp") << 8443
        << QByteArray("/data/other.jp/b");
    QTest::newRow("a network-path reference keeps the scheme and takes its default port")
        << tls << QByteArray("//other.jp/b/../c") << QByteArray("https") << QByteArray("other.jp")
        << 443 << QByteArray("/c");
    QTest::newRow("a network-path reference may name a port")
        << plain << QByteArray("//[::1]:81") << QByteArray("http") << QByteArray("[::1]") << 81
        << QByteArray("/");
    QTest::newRow("a query alone keeps the current path")
        << plain << QByteArray("?d=20000516") << QByteArray("http") << QByteArray("site.jp") << 8080
        << QByteArray("/data/a.lzh?d=20000516");
    QTest::newRow("parent folders above the root stay at the root")
        << plain << QByteArray("../../../b") << QByteArray("http") << QByteArray("site.jp") << 8080
        << QByteArray("/b");
    QTest::newRow("dot segments go from absolute paths and URLs as well")
        << plain << QByteArray("http://other.jp/x/./y/../z") << QByteArray("http")
        << QByteArray("other.jp") << 8080 << QByteArray("/x/z");
    QTest::newRow("a fragment is never sent")
        << plain << QByteArray("b.lzh#top") << QByteArray("http") << QByteArray("site.jp") << 8080
        << QByteArray("/data/b.lzh");
    QTest::newRow("a host with a port but no scheme is a relative path when it cannot be one")
        << plain << QByteArray("127.0.0.1:81/b") << QByteArray("http") << QByteArray("site.jp")
        << 8080 << QByteArray("/data/127.0.0.1:81/b");
    QTest::newRow("user information is dropped from a network-path reference")
        << plain << QByteArray("//u:p@other.jp/b") << QByteArray("http") << QByteArray("other.jp")
        << 80 << QByteArray("/b");
    QTest::newRow("a Japanese host name, in UTF-8 as a server writes it")
        << plain << QStringLiteral("http://例え.jp/b").toUtf8() << QByteArray("http")
        << QByteArray("xn--r8jz45g.jp") << 8080 << QByteArray("/b");
}

void HttpRequestTest::resolvesLocations()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, location);
    QFETCH(QByteArray, scheme);
    QFETCH(QByteArray, host);
    QFETCH(int, port);
    QFETCH(QByteArray, path);
    const Result<THttpTarget> current = HttpRequest::ParseUrl(from);
    QVERIFY(current);
    const Result<THttpTarget> r = HttpRequest::ResolveLocation(*current, location);
    QVERIFY2(r, qPrintable(r.error()));
    QCOMPARE(r->Scheme, scheme);
    QCOMPARE(r->Host, host);
    QCOMPARE(int(r->Port), port);
    QCOMPARE(r->Path, path);
}

void HttpRequestTest::resolvesTheReferenceExamplesOfRfc3986_data()
{
    QTest::addColumn<QByteArray>("reference");
    QTest::addColumn<QByteArray>("target");

    // Section 5.4, seen from "http://a/b/c/d;p?q". A fragment is not part of a request.
    const QList<std::pair<const char *, const char *>> examples = {
        // 5.4.1 normal examples
        {"g", "/b/c/g"},
        {"./g", "/b/c/g"},
        {"g/", "/b/c/g/"},
        {"/g", "/g"},
        {"?y", "/b/c/d;p?y"},
        {"g?y", "/b/c/g?y"},
        {"#s", "/b/c/d;p?q"},
        {"g#s", "/b/c/g"},
        {"g?y#s", "/b/c/g?y"},
        {";x", "/b/c/;x"},
        {"g;x", "/b/c/g;x"},
        {"g;x?y#s", "/b/c/g;x?y"},
        {"", "/b/c/d;p?q"},
        {".", "/b/c/"},
        {"./", "/b/c/"},
        {"..", "/b/"},
        {"../", "/b/"},
        {"../g", "/b/g"},
        {"../..", "/"},
        {"../../", "/"},
        {"../../g", "/g"},
        // 5.4.2 abnormal examples
        {"../../../g", "/g"},
        {"../../../../g", "/g"},
        {"/./g", "/g"},
        {"/../g", "/g"},
        {"g.", "/b/c/g."},
        {".g", "/b/c/.g"},
        {"g..", "/b/c/g.."},
        {"..g", "/b/c/..g"},
        {"./../g", "/b/g"},
        {"./g/.", "/b/c/g/"},
        {"g/./h", "/b/c/g/h"},
        {"g/../h", "/b/c/h"},
        {"g;x=1/./y", "/b/c/g;x=1/y"},
        {"g;x=1/../y", "/b/c/y"},
        {"g?y/./x", "/b/c/g?y/./x"},
        {"g?y/../x", "/b/c/g?y/../x"},
        {"g#s/./x", "/b/c/g"},
        {"g#s/../x", "/b/c/g"},
        {"http:g", "/b/c/g"}, // the reading kept for backward compatibility
    };
    for (const auto &[reference, path] : examples)
        QTest::addRow("\"%s\"", reference)
            << QByteArray(reference) << "http://a:80" + QByteArray(path);
    QTest::newRow("\"//g\"") << QByteArray("//g") << QByteArray("http://g:80/");
}

void HttpRequestTest::resolvesTheReferenceExamplesOfRfc3986()
{
    QFETCH(QByteArray, reference);
    QFETCH(QByteArray, target);
    const Result<THttpTarget> base = HttpRequest::ParseUrl("http://a/b/c/d;p?q");
    QVERIFY(base);
    const Result<THttpTarget> r = HttpRequest::ResolveLocation(*base, reference);
    QVERIFY2(r, qPrintable(r.error()));
    QCOMPARE(Where(*r), target);
}

void HttpRequestTest::rejectsLocations_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QByteArray>("error");

    QTest::newRow("a URL without a host") << QByteArray("http://:1/") << QByteArray("no host name");
    QTest::newRow("a scheme other than http and https")
        << QByteArray("file:///etc/passwd") << QByteArray("unsupported scheme \"file\"");
    QTest::newRow("the example g:h of RFC 3986")
        << QByteArray("g:h") << QByteArray("unsupported scheme \"g\"");
    QTest::newRow("a host and port without a scheme reads as a scheme")
        << QByteArray("other.jp:81/b") << QByteArray("unsupported scheme \"other.jp\"");
    QTest::newRow("the other scheme without a host")
        << QByteArray("https:b.lzh") << QByteArray("no host name");
    QTest::newRow("a network-path reference with a bad port")
        << QByteArray("//h:99999/") << QByteArray("bad port number");
    QTest::newRow("control bytes") << QByteArray("/a\r\nX: y") << QByteArray("control characters");
    QTest::newRow("a host name that is not UTF-8")
        << QByteArray("//\x97\xe1.jp/")
        << QByteArray(
               "host name \"\xef\xbf\xbd\xef\xbf\xbd.jp\" cannot be converted to ASCII by IDNA");
}

void HttpRequestTest::rejectsLocations()
{
    QFETCH(QByteArray, location);
    QFETCH(QByteArray, error);
    const THttpTarget current{"http", "site.jp", 8080, "/data/a.lzh"};
    const Result<THttpTarget> r = HttpRequest::ResolveLocation(current, location);
    QVERIFY(!r);
    QCOMPARE(r.error(), QString::fromUtf8(error));
}

void HttpRequestTest::escapesOnlyBytesThatBreakTheRequestLine_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("sent");

    QTest::newRow("a plain path is sent unchanged")
        << QByteArray("/data/a/A20000516.lzh?d=1#x") << QByteArray("/data/a/A20000516.lzh?d=1#x");
    QTest::newRow("CR and LF cannot end the request line early")
        << QByteArray("/a\r\nHost: evil/b") << QByteArray("/a%0D%0AHost:%20evil/b");
    QTest::newRow("NUL, TAB, other controls and DEL are escaped in upper-case hex")
        << QByteArray("/\x00\x09\x1f\x7f", 5) << QByteArray("/%00%09%1F%7F");
    QTest::newRow("a space would split the request line")
        << QByteArray("/my file") << QByteArray("/my%20file");
    QTest::newRow("percent signs and Shift-JIS bytes go as they are")
        << QByteArray("/%20\x83\x66\x81\x5c\xfc") << QByteArray("/%20\x83\x66\x81\x5c\xfc");
}

void HttpRequestTest::escapesOnlyBytesThatBreakTheRequestLine()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, sent);
    QCOMPARE(HttpRequest::EscapePath(path), sent);
}

void HttpRequestTest::buildsExactRequestBytes_data()
{
    QTest::addColumn<QByteArray>("username");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<bool>("noCache");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray head = "GET /data/a/A20000516.lzh HTTP/1.0\r\n"
                            "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                            "User-Agent: Quarvin/1.0\r\n"
                            "Host: www.example.jp:8080\r\n";
    QTest::newRow("with a member number and password")
        << QByteArray("12345") << QByteArray("pass") << true
        << head + "Pragma: no-cache\r\nAuthorization: Basic MTIzNDU6cGFzcw==\r\n\r\n";
    QTest::newRow("an empty user name sends no Authorization whatever the password")
        << QByteArray() << QByteArray("pass") << true << head + "Pragma: no-cache\r\n\r\n";
    QTest::newRow("an empty password encodes the user name and a colon")
        << QByteArray("user") << QByteArray() << true
        << head + "Pragma: no-cache\r\nAuthorization: Basic dXNlcjo=\r\n\r\n";
    QTest::newRow("Shift-JIS credentials are encoded as bytes")
        << QByteArray("\x83\x65") << QByteArray("\x82\xa0") << true
        << head + "Pragma: no-cache\r\nAuthorization: Basic g2U6gqA=\r\n\r\n";
    QTest::newRow("without NoCache there is no Pragma line")
        << QByteArray() << QByteArray() << false << head + "\r\n";
}

void HttpRequestTest::buildsExactRequestBytes()
{
    QFETCH(QByteArray, username);
    QFETCH(QByteArray, password);
    QFETCH(bool, noCache);
    QFETCH(QByteArray, expected);
    const Result<THttpTarget> r =
        HttpRequest::ParseUrl("http://www.example.jp:8080/data/a/A20000516.lzh");
    QVERIFY(r);
    QCOMPARE(HttpRequest::Build(*r, "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*",
                                "Quarvin/1.0", noCache, username, password),
             expected);
}

void HttpRequestTest::namesTheHostWithItsPortUnlessTheDefault_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("hostLine");

    QTest::newRow("https on 8443")
        << QByteArray("https://example.jp:8443/a") << QByteArray("Host: example.jp:8443");
    QTest::newRow("https on 443") << QByteArray("https://example.jp/a")
                                  << QByteArray("Host: example.jp");
    QTest::newRow("https naming 443")
        << QByteArray("HTTPS://example.jp:443/a") << QByteArray("Host: example.jp");
    QTest::newRow("http on 80") << QByteArray("http://example.jp:80/a")
                                << QByteArray("Host: example.jp");
    QTest::newRow("http on 443") << QByteArray("http://example.jp:443/a")
                                 << QByteArray("Host: example.jp:443");
    QTest::newRow("https on 80") << QByteArray("https://example.jp:80/a")
                                 << QByteArray("Host: example.jp:80");
    QTest::newRow("no scheme is http")
        << QByteArray("example.jp:8080/a") << QByteArray("Host: example.jp:8080");
    QTest::newRow("an IPv6 literal keeps its brackets")
        << QByteArray("http://[::1]:8080/a") << QByteArray("Host: [::1]:8080");
    QTest::newRow("an IPv6 literal on the default port")
        << QByteArray("https://[::1]/a") << QByteArray("Host: [::1]");
}

void HttpRequestTest::namesTheHostWithItsPortUnlessTheDefault()
{
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, hostLine);
    const Result<THttpTarget> r = HttpRequest::ParseUrl(url);
    QVERIFY(r);
    const QByteArray request = HttpRequest::Build(*r, "*/*", "Quarvin/1.0", true, {}, {});
    QCOMPARE(request, "GET /a HTTP/1.0\r\nAccept: */*\r\nUser-Agent: Quarvin/1.0\r\n" + hostLine +
                          "\r\nPragma: no-cache\r\n\r\n");
}

void HttpRequestTest::comparesOrigins_data()
{
    QTest::addColumn<QByteArray>("other");
    QTest::addColumn<bool>("same");

    QTest::newRow("letter case of scheme and host does not matter")
        << QByteArray("HTTP://Site.JP:8080/x") << true;
    QTest::newRow("another port is another origin") << QByteArray("http://site.jp:8081/") << false;
    QTest::newRow("another scheme is another origin")
        << QByteArray("https://site.jp:8080/") << false;
    QTest::newRow("another host is another origin")
        << QByteArray("http://www.site.jp:8080/") << false;
}

void HttpRequestTest::comparesOrigins()
{
    QFETCH(QByteArray, other);
    QFETCH(bool, same);
    const THttpTarget a = HttpRequest::ParseUrl("http://site.jp:8080/a").value();
    const THttpTarget b = HttpRequest::ParseUrl(other).value();
    QCOMPARE(HttpRequest::SameOrigin(a, b), same);
}

void HttpRequestTest::tellsWhereCredentialsCanBeRead_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<bool>("exposed");

    QTest::newRow("http to a remote host") << QByteArray("http://www.example.jp/data/") << true;
    QTest::newRow("http in capitals") << QByteArray("HTTP://www.example.jp/") << true;
    QTest::newRow("no scheme is plain http") << QByteArray("www.example.jp/data/") << true;
    QTest::newRow("http to a private address still travels a network")
        << QByteArray("http://192.168.1.10/") << true;
    QTest::newRow("https") << QByteArray("https://www.example.jp/data/") << false;
    QTest::newRow("localhost") << QByteArray("http://LocalHost:8080/") << false;
    QTest::newRow("an IPv4 loopback address") << QByteArray("http://127.0.0.2/") << false;
    QTest::newRow("the IPv6 loopback address") << QByteArray("http://[::1]:81/") << false;
    QTest::newRow("a name that only begins like localhost")
        << QByteArray("http://localhost.example.jp/") << true;
    QTest::newRow("an empty URL is never fetched") << QByteArray() << false;
    QTest::newRow("an unsupported scheme is never fetched") << QByteArray("ftp://h/") << false;
}

void HttpRequestTest::tellsWhereCredentialsCanBeRead()
{
    QFETCH(QByteArray, url);
    QFETCH(bool, exposed);
    QCOMPARE(HttpRequest::ExposesCredentials(url), exposed);
}

QTEST_GUILESS_MAIN(HttpRequestTest)
#include "HttpRequestTest.moc"
