#include "app/platform/TDupCheck.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace {

// One request line and one answer line:
//   "COME-FORWARD\t<title in UTF-8>\t<activation token>\n"  ->  "OK\n" or "NO\n"
const QByteArray Request = "COME-FORWARD";
const QByteArray Accepted = "OK";
const QByteArray Refused = "NO";
constexpr qint64 MaxRequestBytes = 4096;
constexpr qsizetype MaxTokenBytes = 1024;

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool SameTitle(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

// Activation tokens are printable ASCII without blanks; anything else is no token.
QByteArray CleanToken(const QByteArray &token)
{
    if (token.size() > MaxTokenBytes)
        return {};
    for (char c : token) {
        if (c <= ' ' || c > '~')
            return {};
    }
    return token;
}

QByteArray OneLine(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    for (char &c : bytes) {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    }
    return bytes;
}

} // namespace

// Linux: a lock file and a local socket in the runtime folder.

struct TDupCheck::TNative
{
};

TDupCheck::TDupCheck(const QString &name, const QString &title, const QString &folder,
                     QObject *parent)
    : QObject(parent), m_name(name), m_title(title), m_folder(folder)
{
    if (m_folder.isEmpty() || m_name.isEmpty())
        return;
    m_lock = std::make_unique<QLockFile>(LockPath(m_folder, m_name));
    if (m_lock->tryLock(0)) {
        m_role = TRole::First;
        Listen();
    } else if (m_lock->error() == QLockFile::LockFailedError) {
        m_role = TRole::Later;
    }
}

TDupCheck::~TDupCheck()
{
    if (m_server)
        m_server->close();
    if (m_lock && m_role == TRole::First)
        m_lock->unlock();
}

void TDupCheck::Listen()
{
    const QString path = ServerPath(m_folder, m_name);
    // The lock is ours, so whatever socket is there was left by an instance that died.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TDupCheck::OnNewConnection);
    // Without the socket this instance still excludes later ones; they just cannot
    // bring it forward.
    m_server->listen(path);
}

void TDupCheck::OnNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (m_openConnections >= MaxOpenConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_openConnections;
        connect(socket, &QObject::destroyed, this, [this] { --m_openConnections; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Whether or not it has been answered, a connection ends when its time is up.
        QTimer::singleShot(m_requestTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnRequest(socket); });
        OnRequest(socket);
    }
}

void TDupCheck::OnRequest(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MaxRequestBytes)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(MaxRequestBytes).chopped(1);
    const QList<QByteArray> parts = line.split('\t');
    const bool accepted =
        parts.size() == 3 && parts[0] == Request && SameTitle(parts[1], OneLine(m_title));
    // One request per connection.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    if (accepted)
        Q_EMIT ComeForwardRequested(CleanToken(parts[2]));
    socket->write((accepted ? Accepted : Refused) + '\n');
    socket->disconnectFromServer();
}

bool TDupCheck::AskToComeForward(const QByteArray &activationToken, int waitMs) const
{
    const QDeadlineTimer deadline(waitMs);
    QLocalSocket socket;
    // The holder takes the lock a moment before it listens.
    for (;;) {
        socket.connectToServer(ServerPath(m_folder, m_name));
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    socket.write(Request + '\t' + OneLine(m_title) + '\t' + CleanToken(activationToken) + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine().trimmed() == Accepted;
}
