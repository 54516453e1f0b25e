#pragma once

#include "fetch/ConnectResponseParser.h"

#include <QByteArray>

class QIODevice;

// The way to a TLS site through an HTTP proxy, once CONNECT has been sent: the proxy's
// answer, read from the connection until it opens the tunnel or refuses it.
class ProxyTunnel
{
public:
    enum class State
    {
        Waiting, // more of the answer wanted
        Open,    // TLS may start
        Failed,  // Code() and Failure() say why
    };

    // Reads what has arrived on `connection`, never past the end of the answer.
    State Read(QIODevice &connection);
    State state() const { return m_state; }
    // The bytes of the answer read so far.
    qint64 BytesRead() const { return m_bytesRead; }

    // The status that refused the tunnel (407 for a 401: the proxy's credentials, not the
    // site's), or 404 when the proxy did not answer as one.
    quint16 Code() const { return m_code; }
    // "Proxy refused: <status> <reason>" (see ProxyRoute::RefusedText), or what was wrong
    // with the answer.
    QByteArray Failure() const { return m_failure; }

private:
    State m_state = State::Waiting;
    ConnectResponseParser m_parser;
    quint16 m_code = 0;
    qint64 m_bytesRead = 0;
    QByteArray m_failure;
};
