#include "fetch/ProxyTunnel.h"

#include "fetch/ProxyRoute.h"

#include <QIODevice>

ProxyTunnel::State ProxyTunnel::Read(QIODevice &connection)
{
    using Parsed = ConnectResponseParser::State;
    char block[1024];
    qint64 n = 0;
    while (m_state == State::Waiting && (n = connection.read(block, sizeof block)) > 0) {
        m_bytesRead += n;
        const qsizetype used = m_parser.Feed(QByteArrayView(block, n));
        switch (m_parser.state()) {
        case Parsed::Header:
            break;
        case Parsed::Established:
            // The proxy has nothing to say before the client's first TLS record.
            if (used < n) {
                m_state = State::Failed;
                m_code = 404;
                m_failure = "The proxy sent data after its answer to CONNECT";
            } else {
                m_state = State::Open;
            }
            break;
        case Parsed::Refused:
            m_state = State::Failed;
            // Some proxies answer wrong credentials with 401. It must not read as the
            // site refusing the member's own.
            m_code = quint16(m_parser.Status() == 401 ? 407 : m_parser.Status());
            m_failure = ProxyRoute::RefusedText(m_parser.Status(), m_parser.Reason());
            break;
        case Parsed::Malformed:
            m_state = State::Failed;
            m_code = 404;
            m_failure = m_parser.Error();
            break;
        }
    }
    return m_state;
}
