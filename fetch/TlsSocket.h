#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslSocket>

// The HTTP client's TLS socket: TLS 1.2 or later, the server's certificate chain and host
// name always verified, against `caCertificates` when that is not empty (tests only) and
// the system's trusted roots otherwise; a session ticket, when given, is offered for
// resumption. It also tells how the connection ended, which Qt alone does not: whether the
// peer sent close_notify, and whether it reset the TCP connection (Qt reads a reset as an
// orderly close, and closes its descriptor before it says so).
class TlsSocket : public QSslSocket
{
    Q_OBJECT
public:
    TlsSocket(const QList<QSslCertificate> &caCertificates, const QByteArray &sessionTicket,
              QObject *parent);
    ~TlsSocket() override;

    bool CloseNotifyReceived() const { return m_closeNotify; }
    // True when the peer reset the connection; meaningful once Qt has reported its end.
    bool WasReset() const;
    // Lets the connection go once the socket has been aborted or has closed.
    void ReleaseConnection();

private:
    bool m_closeNotify = false;
    qintptr m_connection = -1; // a duplicate of the connection's socket (KeepConnection)
};
