#include "FetchRunFixture.h"
#include "NginxServer.h"

#include <QCryptographicHash>

Q_DECLARE_METATYPE(TestCertificates::Server)

class FetchRunNginxTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!NginxServer::Available())
            QSKIP("nginx is not installed (/usr/sbin/nginx)");
    }

    void fetchesDatedFilesFromARealServer()
    {
        NginxServer nginx("12345", "secret");
        QVERIFY2(nginx.Start(), qPrintable(nginx.ErrorString()));
        QVERIFY(nginx.AddFile(QStringLiteral("data/a/A20000516.lzh"), "sixteenth"));
        QVERIFY(nginx.AddFile(QStringLiteral("data/b/B000515.txt"), "fifteenth"));
        const qint64 large = 48 * 1024 * 1024 + 123;
        QVERIFY(nginx.AddPatternFile(QStringLiteral("data/big/L20000516.bin"), large));

        FetchRunFixture f;
        f.settings.HomeUrl = nginx.Url("/data/");
        f.settings.UserName = "12345";
        f.settings.Password = "secret";
        f.rows = {FetchRunFixture::Ticked("a/A20000516.lzh"),
                  FetchRunFixture::Ticked("missing/M20000516.txt"),
                  FetchRunFixture::Ticked("b/B000515.txt"),
                  FetchRunFixture::Ticked("big/L20000516.bin")};
        qint64 lastCount = 0;
        QObject::connect(&f.run, &FetchRun::BytesReceived,
                         [&](qint64 received) { lastCount = received; });

        QVERIFY(f.RunToEnd(120000));
        QCOMPARE(f.ResultOf(0), QByteArray("OK"));
        QCOMPARE(f.ResultOf(1), QByteArray("Not Found"));
        QVERIFY(!f.stored.contains(1));
        QCOMPARE(f.ResultOf(2), QByteArray("OK"));
        QCOMPARE(f.ResultOf(3), QByteArray("OK"));
        QCOMPARE(FetchRunFixture::ReadFile(f.SavePath(QStringLiteral("A20000516.lzh"))),
                 QByteArray("sixteenth"));
        QCOMPARE(FetchRunFixture::ReadFile(f.SavePath(QStringLiteral("B000515.txt"))),
                 QByteArray("fifteenth"));
        QCOMPARE(lastCount, large);

        QFile served(nginx.DocRoot() + QStringLiteral("/data/big/L20000516.bin"));
        QFile stored(f.SavePath(QStringLiteral("L20000516.bin")));
        QVERIFY(served.open(QIODevice::ReadOnly));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.size(), large);
        QCryptographicHash a(QCryptographicHash::Sha256);
        QCryptographicHash b(QCryptographicHash::Sha256);
        a.addData(&served);
        b.addData(&stored);
        QCOMPARE(b.result().toHex(), a.result().toHex());
    }

    // The site refuses the login once: nothing more is asked for with the same credentials.
    void wrongPasswordEndsTheRunAfterOneRequest()
    {
        NginxServer nginx("12345", "secret");
        QVERIFY2(nginx.Start(), qPrintable(nginx.ErrorString()));
        QVERIFY(nginx.AddFile(QStringLiteral("a/A.txt"), "a"));
        QVERIFY(nginx.AddFile(QStringLiteral("b/B.txt"), "b"));
        QVERIFY(nginx.AddFile(QStringLiteral("c/C.txt"), "c"));

        FetchRunFixture f;
        f.settings.HomeUrl = nginx.Url("/");
        f.settings.UserName = "12345";
        f.settings.Password = "wrong";
        f.rows = {FetchRunFixture::Ticked("a/A.txt"), FetchRunFixture::Ticked("b/B.txt"),
                  FetchRunFixture::Ticked("c/C.txt")};
        QSignalSpy refused(&f.run, &FetchRun::LoginRefused);

        QVERIFY(f.RunToEnd());
        QCOMPARE(f.ResultOf(0), QByteArray("Unauthorized"));
        QCOMPARE(f.results.size(), 1);
        QCOMPARE(refused.count(), 1);
        QVERIFY(f.stored.isEmpty());
        QVERIFY(QDir(f.root.path() + QStringLiteral("/save")).isEmpty());
        QVERIFY(nginx.WaitForLogged(1));
        QCOMPARE(nginx.AccessLog(), QByteArray("12345 \"GET /a/A.txt HTTP/1.0\" 401 ") +
                                        "127.0.0.1:" + QByteArray::number(nginx.Port()) + "\n");
    }

    // A real server's page under a data file's name fails its row; the page that a .html
    // file names is that file's data.
    void aPageUnderADataNameIsNotStored()
    {
        NginxServer nginx("12345", "secret");
        nginx.AddDirectives("        types { text/html html; }\n"
                            "        location /maint/ { types { text/html csv; } }\n");
        QVERIFY2(nginx.Start(), qPrintable(nginx.ErrorString()));
        const QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                "<title>Scheduled maintenance</title></head></html>";
        QVERIFY(nginx.AddFile(QStringLiteral("maint/H20000516.csv"), page));
        QVERIFY(nginx.AddFile(QStringLiteral("maint/index.html"), page));
        QVERIFY(nginx.AddFile(QStringLiteral("data/A20000516.csv"), "1,2\n"));

        FetchRunFixture f;
        f.settings.HomeUrl = nginx.Url("/");
        f.settings.UserName = "12345";
        f.settings.Password = "secret";
        f.rows = {FetchRunFixture::Ticked("maint/H20000516.csv"),
                  FetchRunFixture::Ticked("maint/index.html"),
                  FetchRunFixture::Ticked("data/A20000516.csv")};

        QVERIFY(f.RunToEnd());
        QCOMPARE(f.ResultOf(0),
                 QByteArray("an HTML page came instead of the data: Scheduled maintenance"));
        QCOMPARE(f.ResultOf(1), QByteArray("OK"));
        QCOMPARE(f.ResultOf(2), QByteArray("OK"));
        QVERIFY(!QFile::exists(f.SavePath(QStringLiteral("H20000516.csv"))));
        QCOMPARE(FetchRunFixture::ReadFile(f.SavePath(QStringLiteral("index.html"))), page);
        QVERIFY(f.NoWorkFileLeft());
    }

    void fetchesOverHttpsOrFailsSafelyRowByRow_data()
    {
        QTest::addColumn<TestCertificates::Server>("certificate");
        QTest::addColumn<QByteArray>("result");

        QTest::newRow("a trusted certificate")
            << TestCertificates::Server::Valid << QByteArray("OK");
        QTest::newRow("an expired certificate")
            << TestCertificates::Server::Expired
            << QByteArray("TLS handshake failed: The certificate has expired");
    }

    void fetchesOverHttpsOrFailsSafelyRowByRow()
    {
        QFETCH(TestCertificates::Server, certificate);
        QFETCH(QByteArray, result);
        const bool ok = result == "OK";

        NginxServer nginx("12345", "secret");
        nginx.UseTls(certificate);
        QVERIFY2(nginx.Start(), qPrintable(nginx.ErrorString()));
        QVERIFY(nginx.AddFile(QStringLiteral("data/a/A20000516.lzh"), "sixteenth"));
        QVERIFY(nginx.AddFile(QStringLiteral("data/b/B20000516.lzh"), "b"));

        FetchRunFixture f;
        f.client.TestCaCertificates = nginx.CaCertificates();
        f.settings.HomeUrl = nginx.Url("/data/");
        f.settings.UserName = "12345";
        f.settings.Password = "secret";
        f.rows = {FetchRunFixture::Ticked("a/A20000516.lzh"),
                  FetchRunFixture::Ticked("b/B20000516.lzh")};

        QVERIFY(f.RunToEnd());
        QVERIFY(f.failures.isEmpty()); // a row result, not a failure of the run
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(f.ResultOf(row), result);
            QCOMPARE(f.stored.contains(row), ok);
        }
        if (ok)
            QCOMPARE(FetchRunFixture::ReadFile(f.SavePath(QStringLiteral("A20000516.lzh"))),
                     QByteArray("sixteenth"));
        else
            QVERIFY(QDir(f.root.path() + QStringLiteral("/save")).isEmpty());
        QVERIFY(f.NoWorkFileLeft());
    }
};

QTEST_GUILESS_MAIN(FetchRunNginxTest)
#include "FetchRunNginxTest.moc"
