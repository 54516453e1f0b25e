#include "fetch/TlsSocket.h"

#include "fetch/SocketErrors.h"

#include <QSslConfiguration>

namespace {

// How much the socket reads ahead and decrypts before the client takes it. Below the size
// from which the C library maps fresh pages for each buffer: larger buffers cost more in
// page faults than they save in wake-ups.
constexpr qint64 ReadBufferSize = 64 * 1024;

} // namespace

TlsSocket::TlsSocket(const QList<QSslCertificate> &caCertificates, const QByteArray &sessionTicket,
                     QObject *parent)
    : QSslSocket(parent)
{
    QSslConfiguration config = sslConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!caCertificates.isEmpty())
        config.setCaCertificates(caCertificates);
    config.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    if (!sessionTicket.isEmpty())
        config.setSessionTicket(sessionTicket);
    setSslConfiguration(config);
    setReadBufferSize(ReadBufferSize);

    // The duplicate keeps the connection, and its state, after Qt has closed its own
    // descriptor at the end of the data.
    connect(this, &QSslSocket::connected, this, [this] {
        ReleaseConnection();
        m_connection = SocketErrors::KeepConnection(socketDescriptor());
    });
    connect(this, &QSslSocket::alertReceived, this,
            [this](QSsl::AlertLevel, QSsl::AlertType type, const QString &) {
                if (type == QSsl::AlertType::CloseNotify)
                    m_closeNotify = true;
            });
}

TlsSocket::~TlsSocket()
{
    ReleaseConnection();
}

bool TlsSocket::WasReset() const
{
    return SocketErrors::WasReset(m_connection);
}

void TlsSocket::ReleaseConnection()
{
    SocketErrors::ReleaseConnection(m_connection);
    m_connection = -1;
}
