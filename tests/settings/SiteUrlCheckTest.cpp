#include "settings/SiteUrlCheck.h"
#include "fetch/HttpRequest.h"
#include "settings/Settings.h"
#include "util/SjisCodec.h"

#include <QFile>
#include <QTest>

namespace {

QByteArray Sjis(const QString &text)
{
    return SjisCodec::FromUnicode(text).value();
}

// An accepted value goes where the fetch would have gone with the text as typed.
void CheckSameTarget(const QByteArray &typed, const QByteArray &value)
{
    const Result<THttpTarget> parsed = HttpRequest::ParseUrl(value);
    QVERIFY2(parsed, qPrintable(parsed.error()));
    const Result<THttpTarget> asTyped = HttpRequest::ParseUrl(typed.trimmed());
    if (!asTyped)
        return; // a typo the fetch refuses as well
    QCOMPARE(parsed->Host, asTyped->Host);
    QCOMPARE(parsed->Port, asTyped->Port);
    QCOMPARE(HttpRequest::UsesTls(*parsed), HttpRequest::UsesTls(*asTyped));
}

} // namespace

class SiteUrlCheckTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void siteRootAccepted_data();
    void siteRootAccepted();
    void siteRootRefused_data();
    void siteRootRefused();
    void siteRootTable_data();
    void siteRootTable();
    void proxyAccepted_data();
    void proxyAccepted();
    void proxyRefused_data();
    void proxyRefused();
    void defaultSiteRootPassesUnchanged();
};

void SiteUrlCheckTest::siteRootAccepted_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("https with a folder") << QByteArray("https://data.example.jp/daily/")
                                         << QByteArray("https://data.example.jp/daily/");
    QTest::newRow("a missing final slash is added") << QByteArray("https://data.example.jp/daily")
                                                    << QByteArray("https://data.example.jp/daily/");
    QTest::newRow("a host alone gets its root")
        << QByteArray("https://data.example.jp") << QByteArray("https://data.example.jp/");
    QTest::newRow("no scheme means plain http")
        << QByteArray("data.example.jp/daily") << QByteArray("http://data.example.jp/daily/");
    QTest::newRow("no scheme, with a port")
        << QByteArray("localhost:8080") << QByteArray("http://localhost:8080/");
    QTest::newRow("the scheme in capitals")
        << QByteArray("HTTPS://Data.Example.jp/D/") << QByteArray("https://Data.Example.jp/D/");
    QTest::newRow("spaces around are dropped")
        << QByteArray("  https://data.example.jp/  ") << QByteArray("https://data.example.jp/");
    QTest::newRow("a port") << QByteArray("http://127.0.0.1:8080/x")
                            << QByteArray("http://127.0.0.1:8080/x/");
    QTest::newRow("an empty port is the scheme's own")
        << QByteArray("https://data.example.jp:/") << QByteArray("https://data.example.jp:/");
    QTest::newRow("an IPv6 literal with a port")
        << QByteArray("http://[::1]:8080/d") << QByteArray("http://[::1]:8080/d/");
    QTest::newRow("a Japanese folder name")
        << Sjis(QStringLiteral("https://data.example.jp/日次"))
        << Sjis(QStringLiteral("https://data.example.jp/日次/"));
    QTest::newRow("a space inside the path, sent escaped")
        << QByteArray("https://data.example.jp/my data")
        << QByteArray("https://data.example.jp/my data/");
    QTest::newRow("\"://\" after a slash belongs to the path")
        << QByteArray("data.example.jp/a://b") << QByteArray("http://data.example.jp/a://b/");
}

void SiteUrlCheckTest::siteRootAccepted()
{
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, value);

    const Result<QByteArray> checked = SiteUrlCheck::SiteRoot(typed);
    QVERIFY2(checked, qPrintable(checked.error()));
    QCOMPARE(*checked, value);
    CheckSameTarget(typed, *checked);
    // A value taken once is taken again as it is.
    QCOMPARE(SiteUrlCheck::SiteRoot(*checked).value_or({}), value);
}

void SiteUrlCheckTest::siteRootRefused_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty") << QByteArray() << QStringLiteral("URL が入っていません");
    QTest::newRow("spaces only") << QByteArray("   ") << QStringLiteral("URL が入っていません");
    QTest::newRow("another scheme")
        << QByteArray("ftp://data.example.jp/") << QStringLiteral("「ftp://」の URL は使えません");
    QTest::newRow("nothing before \"://\"")
        << QByteArray("://data.example.jp/")
        << QStringLiteral("「://」の前に http か https がありません");
    QTest::newRow("one slash after the scheme")
        << QByteArray("https:/data.example.jp/")
        << QStringLiteral("「https:」の後に「//」がありません");
    QTest::newRow("no slash after the scheme")
        << QByteArray("HTTP:data.example.jp")
        << QStringLiteral("「HTTP:」の後に「//」がありません");
    QTest::newRow("no host") << QByteArray("https:///daily/")
                             << QStringLiteral("ホスト名がありません");
    QTest::newRow("a port without a host")
        << QByteArray("http://:8080/") << QStringLiteral("ホスト名がありません");
    QTest::newRow("an empty IPv6 literal")
        << QByteArray("http://[]/") << QStringLiteral("ホスト名がありません");
    QTest::newRow("a space in the host")
        << QByteArray("https://data example.jp/") << QStringLiteral("ホスト名に空白があります");
    QTest::newRow("a tab") << QByteArray("https://data.example.jp/a\tb")
                           << QStringLiteral("URL に制御文字があります");
    QTest::newRow("a port that is no number")
        << QByteArray("https://data.example.jp:https/")
        << QStringLiteral("ポート番号「https」が正しくありません");
    QTest::newRow("port 0") << QByteArray("http://data.example.jp:0/")
                            << QStringLiteral("ポート番号「0」が正しくありません");
    QTest::newRow("port 65536") << QByteArray("http://data.example.jp:65536/")
                                << QStringLiteral("ポート番号「65536」が正しくありません");
    QTest::newRow("a signed port") << QByteArray("http://data.example.jp:+80/")
                                   << QStringLiteral("ポート番号「+80」が正しくありません");
    QTest::newRow("an unterminated IPv6 literal")
        << QByteArray("http://[::1/") << QStringLiteral("「]」がありません");
    QTest::newRow("text after an IPv6 literal")
        << QByteArray("http://[::1]x/") << QStringLiteral("ポート番号「x」が正しくありません");
    QTest::newRow("member credentials in the URL")
        << QByteArray("https://0012345:secret@data.example.jp/")
        << QStringLiteral("URL に会員番号やパスワード (「@」の前) は書けません");
    QTest::newRow("a query") << QByteArray("https://data.example.jp/get?d=")
                             << QStringLiteral("URL に「?」や「#」は書けません");
    QTest::newRow("a fragment, never sent") << QByteArray("https://data.example.jp/#top")
                                            << QStringLiteral("URL に「?」や「#」は書けません");
    QTest::newRow("a Japanese name that IDNA does not allow")
        << Sjis(QStringLiteral("https://例え_1.jp/"))
        << QStringLiteral("ホスト名「例え_1.jp」は国際化ドメイン名として ASCII の名前 (xn--) "
                          "に変換できません");
    QTest::newRow("a label starting with a hyphen")
        << QByteArray("https://-data.example.jp/")
        << QStringLiteral("ホスト名「-data.example.jp」が正しくありません");
    QTest::newRow("a name ending in a number that is no address")
        << QByteArray("http://1.2.3/")
        << QStringLiteral("IPv4 アドレス「1.2.3」が正しくありません");
    QTest::newRow("a bracketed literal that is no IPv6 address")
        << QByteArray("http://[zzz]/") << QStringLiteral("IPv6 アドレス「zzz」が正しくありません");
    QTest::newRow("a percent sign without two hex digits")
        << QByteArray("http://data.example.jp/%zz/")
        << QStringLiteral("URL の「%」の後には 16 進数 2 桁が要ります");
}

void SiteUrlCheckTest::siteRootRefused()
{
    QFETCH(QByteArray, typed);
    QFETCH(QString, message);

    const Result<QByteArray> checked = SiteUrlCheck::SiteRoot(typed);
    QVERIFY(!checked);
    QVERIFY2(checked.error().contains(message), qPrintable(checked.error()));
    // The member's password never shows in a message.
    QVERIFY2(!checked.error().contains(QLatin1String("secret")), qPrintable(checked.error()));
}

// The table that the check of -DQUORVIN_SITE_ROOT is held to as well (SiteRootTable.cmake):
// one rule for both. Each row is typed into the dialog as its Shift-JIS bytes.
void SiteUrlCheckTest::siteRootTable_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("kept");

    QFile table(QStringLiteral(QUORVIN_SITE_ROOT_TABLE));
    QVERIFY2(table.open(QIODevice::ReadOnly), qPrintable(table.errorString()));
    int rows = 0;
    for (const QByteArray &line : table.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList fields = QString::fromUtf8(line).split(u'\t');
        QCOMPARE(fields.size(), 4);
        QVERIFY2(fields.at(0) == u"accept" || fields.at(0) == u"refuse", line.constData());
        QTest::newRow(qPrintable(fields.at(3)))
            << (fields.at(0) == u"accept") << Sjis(fields.at(1)) << Sjis(fields.at(2));
        ++rows;
    }
    QVERIFY(rows > 0);
}

void SiteUrlCheckTest::siteRootTable()
{
    QFETCH(bool, accepted);
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, kept);

    const Result<QByteArray> checked = SiteUrlCheck::SiteRoot(typed);
    if (!accepted) {
        QVERIFY2(!checked, checked.value_or({}).constData());
        return;
    }
    QVERIFY2(checked, qPrintable(checked.error()));
    QCOMPARE(*checked, kept);
    // What the dialog takes, the fetch can use.
    const Result<THttpTarget> target = HttpRequest::ParseUrl(*checked);
    QVERIFY2(target, qPrintable(target.error()));
}

void SiteUrlCheckTest::proxyAccepted_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("empty: from the environment") << QByteArray() << QByteArray();
    QTest::newRow("spaces only: from the environment") << QByteArray("  ") << QByteArray();
    QTest::newRow("a dash: no proxy") << QByteArray(" - ") << QByteArray("-");
    QTest::newRow("host and port")
        << QByteArray("http://proxy.example.jp:3128") << QByteArray("http://proxy.example.jp:3128");
    QTest::newRow("a final slash is kept") << QByteArray("http://proxy.example.jp:3128/")
                                           << QByteArray("http://proxy.example.jp:3128/");
    QTest::newRow("no scheme means http")
        << QByteArray("proxy.example.jp:8080") << QByteArray("http://proxy.example.jp:8080");
    QTest::newRow("no port") << QByteArray("HTTP://proxy.example.jp")
                             << QByteArray("http://proxy.example.jp");
    QTest::newRow("an IPv6 literal")
        << QByteArray("http://[::1]:3128") << QByteArray("http://[::1]:3128");
}

void SiteUrlCheckTest::proxyAccepted()
{
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, value);

    const Result<QByteArray> checked = SiteUrlCheck::Proxy(typed);
    QVERIFY2(checked, qPrintable(checked.error()));
    QCOMPARE(*checked, value);
    if (value.size() > 1)
        CheckSameTarget(typed, *checked);
}

void SiteUrlCheckTest::proxyRefused_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QString>("message");

    QTest::newRow("https") << QByteArray("https://proxy.example.jp:3128")
                           << QStringLiteral("プロキシには http:// の URL だけが使えます");
    QTest::newRow("socks") << QByteArray("socks5://proxy.example.jp:1080")
                           << QStringLiteral("「socks5://」の URL は使えません");
    QTest::newRow("user and password")
        << QByteArray("http://alice:secret@proxy.example.jp:3128")
        << QStringLiteral("プロキシのパスワードは環境変数 https_proxy");
    QTest::newRow("a user without a password")
        << QByteArray("alice@proxy.example.jp:3128")
        << QStringLiteral("ユーザー名やパスワードは書けません");
    QTest::newRow("a path") << QByteArray("http://proxy.example.jp:3128/proxy")
                            << QStringLiteral("ホスト名とポート番号だけ");
    QTest::newRow("no host") << QByteArray("http://:3128")
                             << QStringLiteral("ホスト名がありません");
    QTest::newRow("a bad port") << QByteArray("http://proxy.example.jp:99999")
                                << QStringLiteral("ポート番号「99999」が正しくありません");
    QTest::newRow("a host that is no host name")
        << QByteArray("http://proxy_1.example.jp:3128")
        << QStringLiteral("ホスト名「proxy_1.example.jp」が正しくありません");
}

void SiteUrlCheckTest::proxyRefused()
{
    QFETCH(QByteArray, typed);
    QFETCH(QString, message);

    const Result<QByteArray> checked = SiteUrlCheck::Proxy(typed);
    QVERIFY(!checked);
    QVERIFY2(checked.error().contains(message), qPrintable(checked.error()));
    QVERIFY2(!checked.error().contains(QLatin1String("secret")), qPrintable(checked.error()));
}

void SiteUrlCheckTest::defaultSiteRootPassesUnchanged()
{
    QCOMPARE(SiteUrlCheck::SiteRoot(DefaultHomeUrl()).value_or({}), DefaultHomeUrl());
}

QTEST_GUILESS_MAIN(SiteUrlCheckTest)
#include "SiteUrlCheckTest.moc"
