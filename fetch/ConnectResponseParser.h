#pragma once

#include "fetch/HeaderLines.h"

#include <QByteArray>
#include <QByteArrayView>

// Reads a proxy's answer to CONNECT from the bytes as they arrive; the caller owns the
// socket. The answer is a status line ("HTTP/1.<digit> <3 digits>[ reason]") and header
// lines up to an empty line; interim 1xx answers before it are skipped. A 2xx opens the
// tunnel once its header has ended (its header fields say nothing that matters here, and
// a 2xx to CONNECT has no body whatever it announces); any other status refuses it as soon
// as its status line has arrived. Memory stays bounded by the two limits.
class ConnectResponseParser
{
public:
    static constexpr qsizetype MaxLineBytes = 16 * 1024;   // one line, without its CR LF
    static constexpr qsizetype MaxHeaderBytes = 64 * 1024; // the whole answer with line ends

    enum class State
    {
        Header,      // more bytes wanted
        Established, // a 2xx and the empty line after its header: the tunnel is open
        Refused,     // a status other than 1xx and 2xx; nothing after its line was looked at
        Malformed,   // Error() says why
    };

    // Takes bytes while the state is Header and returns how many of `data` it used. Bytes
    // after the answer are not taken: in a tunnel, the proxy has nothing to say before the
    // client's first TLS record.
    qsizetype Feed(QByteArrayView data);

    State state() const { return m_state; }
    // The status of the final answer; 0 until it has been read.
    int Status() const { return m_status; }
    QByteArray Reason() const { return m_reason; }
    QByteArray Error() const { return m_error; }

private:
    void Line(QByteArrayView line);
    void StatusLine(QByteArrayView line);
    void Fail(const QByteArray &error);

    State m_state = State::Header;
    bool m_statusLine = true; // the next complete line is a status line
    HeaderLines m_lines{MaxLineBytes, MaxHeaderBytes};
    int m_status = 0;
    QByteArray m_reason;
    QByteArray m_error;
};
