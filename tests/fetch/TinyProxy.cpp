#include "TinyProxy.h"

#include "LoopbackProcess.h"

#include <QFile>
#include <QFileInfo>

QString TinyProxy::Program()
{
    return QStringLiteral("/usr/bin/tinyproxy");
}

bool TinyProxy::Available()
{
    return QFileInfo(Program()).isExecutable();
}

TinyProxy::TinyProxy() = default;

TinyProxy::~TinyProxy()
{
    LoopbackProcess::Stop(m_process);
}

void TinyProxy::RequireCredentials(const QByteArray &user, const QByteArray &password)
{
    m_credentials = user + ' ' + password;
}

void TinyProxy::AllowConnectTo(quint16 port)
{
    m_connectPort = port;
}

QByteArray TinyProxy::Url(const QByteArray &userInfo) const
{
    return "http://" + userInfo + "127.0.0.1:" + QByteArray::number(m_port);
}

QByteArray TinyProxy::Log() const
{
    QFile log(m_dir.filePath(QStringLiteral("tinyproxy.log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

bool TinyProxy::Start()
{
    if (!Available()) {
        m_error = QStringLiteral("tinyproxy is not installed at ") + Program();
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary directory: ") + m_dir.errorString();
        return false;
    }
    // -d: in the foreground, so that the destructor can stop it.
    return LoopbackProcess::StartOnFreePort(
        Program(),
        {QStringLiteral("-d"), QStringLiteral("-c"),
         m_dir.filePath(QStringLiteral("tinyproxy.conf"))},
        m_dir.filePath(QStringLiteral("tinyproxy.log")), [this](quint16) { return WriteConfig(); },
        m_port, m_process, m_error);
}

bool TinyProxy::WriteConfig()
{
    // Run as root (as in CI) it keeps the current user, with a warning in its log.
    QByteArray conf = "Port " + QByteArray::number(m_port) +
                      "\n"
                      "Listen 127.0.0.1\n"
                      "Bind " +
                      QByteArray(OutgoingAddress) +
                      "\n"
                      "Timeout 30\n"
                      "MaxClients 20\n"
                      "LogLevel Connect\n"
                      "LogFile \"" +
                      QFile::encodeName(m_dir.filePath(QStringLiteral("tinyproxy.log"))) +
                      "\"\n"
                      "PidFile \"" +
                      QFile::encodeName(m_dir.filePath(QStringLiteral("tinyproxy.pid"))) +
                      "\"\n"
                      "Allow 127.0.0.1\n";
    if (m_connectPort != 0)
        conf += "ConnectPort " + QByteArray::number(m_connectPort) + '\n';
    if (!m_credentials.isEmpty())
        conf += "BasicAuth " + m_credentials + '\n';
    QFile file(m_dir.filePath(QStringLiteral("tinyproxy.conf")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(conf) != conf.size()) {
        m_error = QStringLiteral("cannot write ") + file.fileName();
        return false;
    }
    return true;
}
