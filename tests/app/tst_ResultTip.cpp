#include "app/ResultTip.h"
#include "list/ListRows.h"
#include "util/SjisCodec.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSslError>
#include <QTest>
#include <QTranslator>

Q_DECLARE_METATYPE(TFailureKind)

// The Japanese explanation behind a failed row's result: one line for every failure the
// client and the run can report, and the certificate's fault told apart.
class TestResultTip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void explanations_data();
    void explanations();
    void everyKindIsExplained();
    void certificateFaults_data();
    void certificateFaults();
    void tipShape_data();
    void tipShape();
};

void TestResultTip::explanations_data()
{
    QTest::addColumn<TFailureKind>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");

    using K = TFailureKind;
    const auto row = [](const char *name, K kind, int code, const char *says) {
        QTest::newRow(name) << kind << code << QString::fromUtf8(says);
    };
    row("401: the member number or password", K::HttpStatus, 401, "会員番号とパスワードを確認");
    row("403: no right to the file", K::HttpStatus, 403, "権限がありません");
    row("404: not published yet, or a closed day", K::HttpStatus, 404,
        "その日のファイルがまだ提供されていないか、休業日です");
    row("410 as 404", K::HttpStatus, 410, "まだ提供されていないか、休業日");
    row("407 from a proxy in the site's place", K::HttpStatus, 407,
        "プロキシがユーザー名とパスワード");
    row("408: too slow an answer", K::HttpStatus, 408, "時間内に返りませんでした");
    row("429: too many requests", K::HttpStatus, 429, "要求が多すぎる");
    row("500", K::HttpStatus, 500, "一時的に使えない");
    row("502", K::HttpStatus, 502, "一時的に使えない");
    row("503", K::HttpStatus, 503, "一時的に使えない");
    row("504", K::HttpStatus, 504, "時間内に返りませんでした");
    row("another 5xx", K::HttpStatus, 507, "サーバーの側でエラー");
    row("another 4xx", K::HttpStatus, 400, "アイテムの URL を確認");
    row("a reply without a file", K::NoFile, 304, "ファイルを返しませんでした");
    row("redirects without end", K::TooManyRedirects, 0, "転送が繰り返され");
    row("the proxy refused the tunnel", K::ProxyRefused, 403,
        "プロキシがサイトへの接続を断りました");
    row("the proxy wants credentials", K::ProxyRefused, 407, "プロキシがユーザー名とパスワード");
    row("the proxy out of reach", K::ProxyUnreachable, 0, "プロキシにつながりません");
    row("a proxy URL that cannot be used", K::ProxySetting, 0, "プロキシの設定が使えません");
    row("an unknown host name", K::NotResolved, 0, "ホスト名が見つかりません");
    row("a refused connection", K::ConnectionRefused, 0,
        "接続先 URL（ホスト名とポート番号）とネットワークを確認");
    row("no route", K::Unreachable, 0, "ネットワークの接続を確認");
    row("no answer", K::TimedOut, 0, "応答がありません");
    row("too slow", K::TooSlow, 0, "遅すぎる");
    row("a reset", K::ConnectionReset, 0, "途中で切れました");
    row("a reply cut short", K::CutShort, 0, "途中までしか届かなかった");
    row("the system would not connect", K::SocketError, 0, "接続を始められませんでした");
    row("a TLS failure that is no certificate's", K::Tls, 0, "https で正しいか");
    row("a reply that cannot be read", K::BadReply, 0, "応答を読み取れませんでした");
    row("a page instead of the data", K::Page, 0, "ウェブページ");
    row("cancelled", K::Aborted, 0, "中止しました");
    row("no URL", K::NoUrl, 0, "URL が空です");
    row("no file name", K::InvalidName, 0, "ファイル名が決まりません");
    row("the file could not be stored", K::SaveFailed, 0, "書き込めませんでした");
}

void TestResultTip::explanations()
{
    QFETCH(TFailureKind, kind);
    QFETCH(int, code);
    QFETCH(QString, says);
    const QString line = ResultTip::Explanation(kind, quint16(code), "TLS error: bad record mac");
    QVERIFY2(line.contains(says), qPrintable(line));
    // One line.
    QVERIFY(!line.contains(QLatin1Char('\n')));
}

// A kind added later without its explanation would show the bare result again.
void TestResultTip::everyKindIsExplained()
{
    QVERIFY(ResultTip::Explanation(TFailureKind::None, 0, "OK").isEmpty());
    for (int k = int(TFailureKind::None) + 1; k <= int(LastFailureKind); ++k) {
        QVERIFY2(!ResultTip::Explanation(TFailureKind(k), 0, {}).isEmpty(),
                 qPrintable(QString::number(k)));
    }
}

void TestResultTip::certificateFaults_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("japanese"); // Qt's own texts in Japanese, as the window has them

    // Each case in Qt's English and, with its translation loaded, in its Japanese.
    const auto both = [](const char *name, QSslError::SslError error, const char16_t *says) {
        QTest::addRow("%s", name) << int(error) << QString::fromUtf16(says) << false;
        QTest::addRow("%s, in Japanese", name) << int(error) << QString::fromUtf16(says) << true;
    };
    both("the name does not match the host", QSslError::HostNameMismatch,
         u"ホスト名と一致しません");
    both("self-signed", QSslError::SelfSignedCertificate, u"自己署名");
    both("self-signed in the chain", QSslError::SelfSignedCertificateInChain, u"自己署名");
    both("expired", QSslError::CertificateExpired, u"有効期限が切れています");
    both("not yet valid", QSslError::CertificateNotYetValid, u"有効期間がまだ始まっていません");
    both("an issuer nobody here trusts", QSslError::UnableToGetLocalIssuerCertificate,
         u"信頼する認証局");
    both("an issuer not found", QSslError::UnableToGetIssuerCertificate, u"信頼する認証局");
    both("an untrusted root", QSslError::CertificateUntrusted, u"信頼する認証局");
    both("nothing verified", QSslError::UnableToVerifyFirstCertificate, u"信頼する認証局");
}

// The certificate's fault read from the TLS layer's own words, as the row shows them.
void TestResultTip::certificateFaults()
{
    QFETCH(int, error);
    QFETCH(QString, says);
    QFETCH(bool, japanese);
    QTranslator translator;
    if (japanese) {
        QVERIFY(translator.load(QStringLiteral("qtbase_ja"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QCoreApplication::installTranslator(&translator);
    }
    const QString qtText = QSslError(QSslError::SslError(error)).errorString();
    QCoreApplication::removeTranslator(&translator);
    // The translation is there and covers the text, or the row proves nothing.
    QCOMPARE(qtText.at(0).unicode() > 0x7F, japanese);
    const QByteArray result = "TLS handshake failed: " + SjisCodec::FromUnicodeLossy(qtText);
    const QString line = ResultTip::Explanation(TFailureKind::Tls, 0, result);
    QVERIFY2(line.contains(says), qPrintable(qtText + QLatin1String(" -> ") + line));
}

void TestResultTip::tipShape_data()
{
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<TFailureKind>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("tip");

    QTest::newRow("a status: the server's reason, then the code and the explanation")
        << QByteArray("Unauthorized") << TFailureKind::HttpStatus << 401
        << QStringLiteral("Unauthorized\nステータス 401: 会員番号とパスワードを確認してください"
                          "（オプション → 環境設定）。");
    QTest::newRow("the client's own message has no code")
        << QByteArray("Connection refused (Error #111)") << TFailureKind::ConnectionRefused << 0
        << QStringLiteral("Connection refused (Error #111)\n接続を断られました。接続先 URL"
                          "（ホスト名とポート番号）とネットワークを確認してください。");
    QTest::newRow("no failure: the result alone")
        << QByteArray("OK") << TFailureKind::None << 0 << QStringLiteral("OK");
    QTest::newRow("a closed day's reason stays as it is")
        << SjisCodec::FromUnicode(QStringLiteral("休業日")).value() << TFailureKind::None << 0
        << QStringLiteral("休業日");
}

void TestResultTip::tipShape()
{
    QFETCH(QByteArray, result);
    QFETCH(TFailureKind, kind);
    QFETCH(int, code);
    QFETCH(QString, tip);
    TListRow row;
    row.Result = result;
    row.Failure = kind;
    row.FailureCode = quint16(code);
    QCOMPARE(ResultTip::Of(row), tip);
}

QTEST_MAIN(TestResultTip)
#include "tst_ResultTip.moc"
