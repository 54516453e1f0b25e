#include "NginxServer.h"
#include "fetch/HttpClient.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

Q_DECLARE_METATYPE(TTransferOutcome::Next)

namespace {

using Next = TTransferOutcome::Next;

const QByteArray DatedFile = "Dated file of 2000-05-16\r\n\x83\x66\x81[\x83^\r\n";

} // namespace

class HttpClientNginxTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void fetchesWithBasicCredentials_data();
    void fetchesWithBasicCredentials();
    void fetchesALargeFileByteForByte();

private:
    std::unique_ptr<NginxServer> m_nginx;
};

void HttpClientNginxTest::initTestCase()
{
    if (!NginxServer::Available())
        QSKIP("nginx is not installed (/usr/sbin/nginx); the real-server tests are skipped");
    m_nginx = std::make_unique<NginxServer>("12345", "secret");
    QVERIFY2(m_nginx->Start(), qPrintable(m_nginx->ErrorString()));
    QVERIFY(m_nginx->AddFile(QStringLiteral("data/a/A20000516.lzh"), DatedFile));
    QVERIFY(m_nginx->AddFile(QStringLiteral("data/b/index.html"), "index of b\n"));
}

void HttpClientNginxTest::fetchesWithBasicCredentials_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<Next>("next");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("a dated file with the right credentials")
        << QByteArray("secret") << QByteArray("/data/a/A20000516.lzh") << Next::StoreBody << 200
        << QByteArray() << DatedFile;
    QTest::newRow("a wrong password is refused with 401")
        << QByteArray("wrong") << QByteArray("/data/a/A20000516.lzh") << Next::RowFailed << 401
        << QByteArray("Unauthorized") << QByteArray();
    QTest::newRow("a missing file gives 404")
        << QByteArray("secret") << QByteArray("/data/a/A20000517.lzh") << Next::RowFailed << 404
        << QByteArray("Not Found") << QByteArray();
    QTest::newRow("a folder without its slash follows nginx's redirect with credentials")
        << QByteArray("secret") << QByteArray("/data/b") << Next::StoreBody << 200 << QByteArray()
        << QByteArray("index of b\n");
}

void HttpClientNginxTest::fetchesWithBasicCredentials()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, path);
    QFETCH(Next, next);
    QFETCH(int, code);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, body);

    HttpClient client;
    client.Username = "12345";
    client.Password = password;
    QSignalSpy finished(&client, &HttpClient::Finished);
    QByteArray received;
    QBuffer out(&received);
    out.open(QIODevice::WriteOnly);
    QVERIFY(client.Get(m_nginx->Url(path), &out));
    QVERIFY(finished.wait(10000));
    const auto r = finished.at(0).at(0).value<TTransferOutcome>();
    QCOMPARE(r.Message, message);
    QCOMPARE(r.Then, next);
    QCOMPARE(int(r.Code), code);
    QCOMPARE(received, body);
    if (next == Next::StoreBody)
        QCOMPARE(client.ContentLength(), qint64(body.size()));
}

void HttpClientNginxTest::fetchesALargeFileByteForByte()
{
    const qint64 size = 64 * 1024 * 1024 + 12345;
    QVERIFY(m_nginx->AddPatternFile(QStringLiteral("data/big.bin"), size));

    HttpClient client;
    client.Username = "12345";
    client.Password = "secret";
    QTemporaryFile out;
    QVERIFY(out.open());
    qint64 counted = 0;
    int blocks = 0;
    connect(&client, &HttpClient::BodyWritten, this, [&](qint64 n) {
        counted += n;
        ++blocks;
    });
    QSignalSpy finished(&client, &HttpClient::Finished);
    QVERIFY(client.Get(m_nginx->Url("/data/big.bin"), &out));
    QVERIFY(finished.wait(60000));
    const auto r = finished.at(0).at(0).value<TTransferOutcome>();
    QCOMPARE(r.Then, Next::StoreBody);
    QCOMPARE(counted, size);
    QCOMPARE(client.ContentLength(), size);
    QVERIFY(blocks >= int(size / HttpClient::BlockSize));
    QVERIFY(out.flush());
    QCOMPARE(out.size(), size);

    QFile original(m_nginx->DocRoot() + QStringLiteral("/data/big.bin"));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QVERIFY(out.seek(0));
    QCryptographicHash a(QCryptographicHash::Sha256);
    QCryptographicHash b(QCryptographicHash::Sha256);
    QVERIFY(a.addData(&original));
    QVERIFY(b.addData(&out));
    QCOMPARE(b.result().toHex(), a.result().toHex());
}

QTEST_GUILESS_MAIN(HttpClientNginxTest)
#include "HttpClientNginxTest.moc"
