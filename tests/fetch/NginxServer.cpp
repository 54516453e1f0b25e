#include "NginxServer.h"

#include "LoopbackProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "TestSystem.h"
#include <cstring>

namespace {

QByteArray Quoted(const QString &path)
{
    return '"' + QFile::encodeName(path) + '"';
}

} // namespace

QString NginxServer::Program()
{
    return QStringLiteral("/usr/sbin/nginx");
}

bool NginxServer::Available()
{
    return QFileInfo(Program()).isExecutable();
}

NginxServer::NginxServer(const QByteArray &user, const QByteArray &password)
    : m_user(user), m_password(password)
{
}

NginxServer::~NginxServer()
{
    LoopbackProcess::Stop(m_process);
}

QByteArray NginxServer::Url(const QByteArray &path) const
{
    return (m_tls ? "https://localhost:" : "http://127.0.0.1:") + QByteArray::number(m_port) + path;
}

void NginxServer::UseTls(TestCertificates::Server kind)
{
    m_tls = kind;
}

void NginxServer::AddDirectives(const QByteArray &directives)
{
    m_directives += directives + '\n';
}

QList<QSslCertificate> NginxServer::CaCertificates() const
{
    return TestCertificates(m_dir.filePath(QStringLiteral("tls"))).CaCertificates();
}

QByteArray NginxServer::AccessLog() const
{
    QFile log(m_dir.filePath(QStringLiteral("logs/access.log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

QByteArray NginxServer::PeerLog() const
{
    QFile log(m_dir.filePath(QStringLiteral("logs/peers.log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

qsizetype NginxServer::Logged() const
{
    return qMin(AccessLog().count('\n'), PeerLog().count('\n'));
}

bool NginxServer::WaitForLogged(qsizetype requests) const
{
    // nginx is a process of its own: nothing of this one needs to run meanwhile.
    const QDeadlineTimer deadline(5000);
    while (Logged() < requests) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

QString NginxServer::DocRoot() const
{
    return m_dir.filePath(QStringLiteral("www"));
}

bool NginxServer::Start()
{
    if (!Available()) {
        m_error = QStringLiteral("nginx is not installed at ") + Program();
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary directory: ") + m_dir.errorString();
        return false;
    }
    const QDir dir(m_dir.path());
    for (const char *sub : {"www", "tmp", "logs"}) {
        if (!dir.mkpath(QString::fromLatin1(sub))) {
            m_error = QStringLiteral("cannot create ") + dir.filePath(QString::fromLatin1(sub));
            return false;
        }
    }
    if (!WritePasswordFile())
        return false;
    if (m_tls) {
        TestCertificates certificates(dir.filePath(QStringLiteral("tls")));
        if (!certificates.Make(*m_tls)) {
            m_error = certificates.ErrorString();
            return false;
        }
    }

    return LoopbackProcess::StartOnFreePort(
        Program(),
        {QStringLiteral("-p"), m_dir.path() + QLatin1Char('/'), QStringLiteral("-e"),
         dir.filePath(QStringLiteral("logs/error.log")), QStringLiteral("-c"),
         dir.filePath(QStringLiteral("nginx.conf"))},
        dir.filePath(QStringLiteral("logs/error.log")), [this](quint16) { return WriteConfig(); },
        m_port, m_process, m_error);
}

bool NginxServer::WriteConfig()
{
    const QDir dir(m_dir.path());
    const QByteArray tmp = Quoted(dir.filePath(QStringLiteral("tmp")));
    QByteArray conf;
    // Without this nginx would switch to "nobody", who cannot read the private temp dir.
    if (TestSystem::PermissionsDoNotStop())
        conf += "user root root;\n";
    conf += "daemon off;\n"
            "master_process off;\n"
            "worker_processes 1;\n"
            "pid " +
            Quoted(dir.filePath(QStringLiteral("logs/nginx.pid"))) +
            ";\n"
            "error_log " +
            Quoted(dir.filePath(QStringLiteral("logs/error.log"))) +
            ";\n"
            "events { worker_connections 64; }\n"
            "http {\n"
            "    log_format members '$remote_user \"$request\" $status $http_host';\n"
            "    access_log " +
            Quoted(dir.filePath(QStringLiteral("logs/access.log"))) +
            " members;\n"
            "    log_format peers '$remote_addr \"$request\" via=\"$http_via\" "
            "proxy_authorization=\"$http_proxy_authorization\"';\n"
            "    access_log " +
            Quoted(dir.filePath(QStringLiteral("logs/peers.log"))) +
            " peers;\n"
            "    client_body_temp_path " +
            tmp +
            ";\n"
            "    proxy_temp_path " +
            tmp +
            ";\n"
            "    fastcgi_temp_path " +
            tmp +
            ";\n"
            "    uwsgi_temp_path " +
            tmp +
            ";\n"
            "    scgi_temp_path " +
            tmp +
            ";\n"
            "    default_type application/octet-stream;\n"
            "    sendfile on;\n"
            "    server {\n"
            "        listen 127.0.0.1:" +
            QByteArray::number(m_port) + (m_tls ? " ssl" : "") + ";\n" + TlsDirectives() +
            m_directives + "        root " + Quoted(DocRoot()) +
            ";\n"
            "        auth_basic \"Members\";\n"
            "        auth_basic_user_file " +
            Quoted(dir.filePath(QStringLiteral("htpasswd"))) +
            ";\n"
            "    }\n"
            "}\n";
    QFile file(dir.filePath(QStringLiteral("nginx.conf")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(conf) != conf.size()) {
        m_error = QStringLiteral("cannot write ") + file.fileName();
        return false;
    }
    return true;
}

QByteArray NginxServer::TlsDirectives() const
{
    if (!m_tls)
        return {};
    const TestCertificates certificates(m_dir.filePath(QStringLiteral("tls")));
    return "        ssl_protocols TLSv1.2 TLSv1.3;\n"
           "        ssl_certificate " +
           Quoted(certificates.CertificateFile()) +
           ";\n"
           "        ssl_certificate_key " +
           Quoted(certificates.KeyFile()) + ";\n";
}

bool NginxServer::WritePasswordFile()
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("passwd"), QStringLiteral("-apr1"), QStringLiteral("-stdin")});
    if (!openssl.waitForStarted(5000)) {
        m_error = QStringLiteral("cannot run openssl: ") + openssl.errorString();
        return false;
    }
    openssl.write(m_password + '\n');
    openssl.closeWriteChannel();
    if (!openssl.waitForFinished(10000) || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl passwd failed: ") +
                  QString::fromLocal8Bit(openssl.readAllStandardError());
        return false;
    }
    const QByteArray hash = openssl.readAllStandardOutput().trimmed();
    QFile file(QDir(m_dir.path()).filePath(QStringLiteral("htpasswd")));
    const QByteArray line = m_user + ':' + hash + '\n';
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(line) != line.size()) {
        m_error = QStringLiteral("cannot write ") + file.fileName();
        return false;
    }
    return true;
}

bool NginxServer::AddFile(const QString &relativePath, const QByteArray &content)
{
    const QString path = QDir(DocRoot()).filePath(relativePath);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

bool NginxServer::AddPatternFile(const QString &relativePath, qint64 size)
{
    const QString path = QDir(DocRoot()).filePath(relativePath);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Every 8-byte word holds its own offset, so a lost, doubled or moved block shows.
    constexpr qint64 block = 1 << 20;
    QByteArray buffer(block, Qt::Uninitialized);
    for (qint64 at = 0; at < size; at += block) {
        for (qint64 i = 0; i < block; i += 8) {
            const quint64 word = quint64(at + i);
            std::memcpy(buffer.data() + i, &word, 8);
        }
        const qint64 n = qMin(block, size - at);
        if (file.write(buffer.constData(), n) != n)
            return false;
    }
    return true;
}
