// Windows only: the user's proxy setting in the registry, read back as written and taken
// by a fetch run when neither the settings file nor the environment names a proxy. The
// proxy is a loopback server that answers every request alike: it sees the request a
// proxy is sent (the absolute URL of a plain request, CONNECT for https) or, for a host
// reached directly, that of a site.
#include "FetchRunFixture.h"
#include "fetch/SystemProxy.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <windows.h>

Q_DECLARE_METATYPE(TProxyEnvironment)

namespace {

const wchar_t InternetSettings[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// One value of the key as it was: its type and bytes, or none.
struct TSavedValue
{
    const wchar_t *Name;
    std::optional<DWORD> Type;
    std::vector<BYTE> Bytes;
};

TSavedValue Save(const wchar_t *name)
{
    TSavedValue saved{name, std::nullopt, {}};
    DWORD type = 0;
    DWORD size = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, InternetSettings, name, RRF_RT_ANY | RRF_NOEXPAND, &type,
                       nullptr, &size) != ERROR_SUCCESS)
        return saved;
    saved.Bytes.resize(size);
    if (::RegGetValueW(HKEY_CURRENT_USER, InternetSettings, name, RRF_RT_ANY | RRF_NOEXPAND, &type,
                       saved.Bytes.data(), &size) != ERROR_SUCCESS)
        return saved;
    saved.Bytes.resize(size);
    saved.Type = type;
    return saved;
}

LSTATUS SetValue(const wchar_t *name, DWORD type, const void *bytes, DWORD size)
{
    return ::RegSetKeyValueW(HKEY_CURRENT_USER, InternetSettings, name, type, bytes, size);
}

LSTATUS DeleteValue(const wchar_t *name)
{
    const LSTATUS status = ::RegDeleteKeyValueW(HKEY_CURRENT_USER, InternetSettings, name);
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

void Restore(const TSavedValue &saved)
{
    if (saved.Type)
        SetValue(saved.Name, *saved.Type, saved.Bytes.data(), DWORD(saved.Bytes.size()));
    else
        DeleteValue(saved.Name);
}

// Writes the three values as the system's settings page writes them; an empty text
// removes the value, and so does an `enable` below 0. `serverType`: REG_SZ or
// REG_EXPAND_SZ.
bool WriteSetting(int enable, const QString &server, const QString &override,
                  DWORD serverType = REG_SZ)
{
    LSTATUS status = ERROR_SUCCESS;
    if (enable < 0) {
        status = DeleteValue(L"ProxyEnable");
    } else {
        const DWORD value = DWORD(enable);
        status = SetValue(L"ProxyEnable", REG_DWORD, &value, sizeof value);
    }
    for (const auto &[name, text, type] : {std::tuple{L"ProxyServer", server, serverType},
                                           std::tuple{L"ProxyOverride", override, DWORD(REG_SZ)}}) {
        if (status != ERROR_SUCCESS)
            break;
        const std::wstring wide = text.toStdWString();
        status = text.isEmpty() ? DeleteValue(name)
                                : SetValue(name, type, wide.c_str(),
                                           DWORD((wide.size() + 1) * sizeof(wchar_t)));
    }
    return status == ERROR_SUCCESS;
}

// Keeps each request header it is sent and answers it with `reply`.
class TRecordingServer : public QObject
{
public:
    explicit TRecordingServer(const QByteArray &reply) : m_reply(reply)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &TRecordingServer::OnNewConnection);
    }

    bool Listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 Port() const { return m_server.serverPort(); }
    const QList<QByteArray> &Requests() const { return m_requests; }

private:
    void OnNewConnection()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // The header so far; answered once its empty line has come.
            auto header = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, header] {
                const bool answered = header->contains("\r\n\r\n");
                *header += socket->readAll();
                if (answered || !header->contains("\r\n\r\n"))
                    return;
                m_requests.append(header->left(header->indexOf("\r\n\r\n") + 4));
                socket->write(m_reply);
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    QTcpServer m_server;
    QByteArray m_reply;
    QList<QByteArray> m_requests;
};

// A loopback port that nothing listens on at the moment.
quint16 DeadPort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : quint16(1);
}

} // namespace

class WindowsProxyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void readsTheSettingBack_data();
    void readsTheSettingBack();
    void fetchRunTakesTheSetting_data();
    void fetchRunTakesTheSetting();

private:
    std::vector<TSavedValue> m_saved;
};

void WindowsProxyTest::initTestCase()
{
    for (const wchar_t *name : {L"ProxyEnable", L"ProxyServer", L"ProxyOverride"})
        m_saved.push_back(Save(name));
}

void WindowsProxyTest::cleanupTestCase()
{
    for (const TSavedValue &saved : m_saved)
        Restore(saved);
}

void WindowsProxyTest::readsTheSettingBack_data()
{
    QTest::addColumn<int>("enable");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("override");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("expand");  // ProxyServer as REG_EXPAND_SZ
    QTest::addColumn<QString>("read"); // the server read; "<same>": as written

    const QString same = QStringLiteral("<same>");
    QTest::newRow("turned on, per scheme, with an override list")
        << 1 << QStringLiteral("http=a.example:80;https=b.example:443;ftp=c.example:21")
        << QStringLiteral("<local>;*.example.co.jp;192.168.*") << true << false << same;
    QTest::newRow("turned on, a Japanese host")
        << 1 << QStringLiteral("プロキシ.例え.jp:3128") << QString() << true << false << same;
    QTest::newRow("any value but 0 turns it on")
        << 2 << QStringLiteral("p:1") << QString() << true << false << same;
    QTest::newRow("a REG_EXPAND_SZ server is read expanded")
        << 1 << QStringLiteral("%QUARVIN_TEST_PROXY_HOST%:8080") << QString() << true << true
        << QStringLiteral("expanded.example:8080");
    QTest::newRow("turned off") << 0 << QStringLiteral("p:1") << QStringLiteral("<local>") << false
                                << false << QString();
    QTest::newRow("no ProxyEnable at all")
        << -1 << QStringLiteral("p:1") << QString() << false << false << QString();
}

void WindowsProxyTest::readsTheSettingBack()
{
    QFETCH(int, enable);
    QFETCH(QString, server);
    QFETCH(QString, override);
    QFETCH(bool, enabled);
    QFETCH(bool, expand);
    QFETCH(QString, read);

    qputenv("QUARVIN_TEST_PROXY_HOST", "expanded.example");
    QVERIFY(WriteSetting(enable, server, override, expand ? REG_EXPAND_SZ : REG_SZ));
    const TSystemProxy setting = SystemProxy::Read();
    QCOMPARE(setting.Enabled, enabled);
    // A setting that is off is not read further.
    QCOMPARE(setting.Server, read == u"<same>" ? server : read);
    QCOMPARE(setting.Override, enabled ? override : QString());
}

void WindowsProxyTest::fetchRunTakesTheSetting_data()
{
    // "<port>" stands for the scripted server's port, "<dead>" for a port nothing listens on.
    QTest::addColumn<int>("enable");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("override");
    QTest::addColumn<TProxyEnvironment>("environment");
    QTest::addColumn<QByteArray>("home");    // the site root
    QTest::addColumn<QByteArray>("request"); // the request line the scripted server saw
    QTest::addColumn<QByteArray>("result");

    QTest::newRow("plain http through the http entry")
        << 1 << QStringLiteral("http=127.0.0.1:<port>;https=127.0.0.1:<dead>") << QString()
        << TProxyEnvironment() << QByteArray("http://site.example:8080/data/")
        << QByteArray("GET http://site.example:8080/data/A20000516.lzh HTTP/1.0")
        << QByteArray("OK");
    QTest::newRow("https through the https entry")
        << 1 << QStringLiteral("http=127.0.0.1:<dead>;https=127.0.0.1:<port>") << QString()
        << TProxyEnvironment() << QByteArray("https://site.example/data/")
        << QByteArray("CONNECT site.example:443 HTTP/1.1")
        << QByteArray("Proxy refused: 403 Forbidden");
    QTest::newRow("one server for every scheme, with http://")
        << 1 << QStringLiteral("http://127.0.0.1:<port>") << QString() << TProxyEnvironment()
        << QByteArray("https://site.example/data/")
        << QByteArray("CONNECT site.example:443 HTTP/1.1")
        << QByteArray("Proxy refused: 403 Forbidden");
    QTest::newRow("<local>: a host name without a dot goes directly")
        << 1 << QStringLiteral("127.0.0.1:<dead>") << QStringLiteral("<local>")
        << TProxyEnvironment() << QByteArray("http://localhost:<port>/data/")
        << QByteArray("GET /data/A20000516.lzh HTTP/1.0") << QByteArray("OK");
    QTest::newRow("a pattern with a star names the site")
        << 1 << QStringLiteral("127.0.0.1:<dead>") << QStringLiteral("intra.example;127.0.*")
        << TProxyEnvironment() << QByteArray("http://127.0.0.1:<port>/data/")
        << QByteArray("GET /data/A20000516.lzh HTTP/1.0") << QByteArray("OK");
    QTest::newRow("turned off: directly")
        << 0 << QStringLiteral("127.0.0.1:<dead>") << QString() << TProxyEnvironment()
        << QByteArray("http://127.0.0.1:<port>/data/")
        << QByteArray("GET /data/A20000516.lzh HTTP/1.0") << QByteArray("OK");
    QTest::newRow("the environment before the Windows setting")
        << 1 << QStringLiteral("127.0.0.1:<dead>") << QString()
        << TProxyEnvironment{{"http_proxy", "http://127.0.0.1:<port>"}}
        << QByteArray("http://site.example/data/")
        << QByteArray("GET http://site.example/data/A20000516.lzh HTTP/1.0") << QByteArray("OK");
}

void WindowsProxyTest::fetchRunTakesTheSetting()
{
    QFETCH(int, enable);
    QFETCH(QString, server);
    QFETCH(QString, override);
    QFETCH(TProxyEnvironment, environment);
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, result);

    TRecordingServer scripted(
        request.startsWith("CONNECT")
            ? QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
            : QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nsixteenth"));
    QVERIFY(scripted.Listen());
    const QByteArray port = QByteArray::number(scripted.Port());
    const QByteArray dead = QByteArray::number(DeadPort());
    const auto filled = [&](QByteArray text) {
        return text.replace("<port>", port).replace("<dead>", dead);
    };
    QVERIFY(WriteSetting(enable, QString::fromLatin1(filled(server.toLatin1())), override));

    FetchRunFixture f;
    for (auto it = environment.begin(); it != environment.end(); ++it)
        it.value() = filled(it.value());
    f.client.ProxyEnvironment = environment;
    f.settings.HomeUrl = filled(home);
    f.rows = {FetchRunFixture::Ticked("A20000516.lzh")};
    QVERIFY(f.RunToEnd());
    QCOMPARE(f.ResultOf(0), result);
    QCOMPARE(scripted.Requests().size(), 1);
    const QByteArray seen = scripted.Requests().at(0);
    QCOMPARE(seen.left(seen.indexOf("\r\n")), filled(request));
    if (result == "OK")
        QCOMPARE(FetchRunFixture::ReadFile(f.SavePath(QStringLiteral("A20000516.lzh"))),
                 QByteArray("sixteenth"));
}

QTEST_GUILESS_MAIN(WindowsProxyTest)
#include "WindowsProxyTest.moc"
