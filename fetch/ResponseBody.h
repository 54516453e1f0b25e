#pragma once

#include "fetch/ChunkedDecoder.h"

#include <QByteArray>

// The body of one response as its bytes arrive, framed as its header says: a chunked
// body is decoded in place, bytes past an announced length are not part of the file, and
// a body with neither ends with the connection. Only the content ever reaches the file.
class ResponseBody
{
public:
    enum class State
    {
        More,      // more bytes wanted
        Done,      // the framing says the body is whole
        Malformed, // Error() says why
    };

    ResponseBody() = default;
    ResponseBody(bool chunked, qint64 contentLength);

    // Takes `size` received bytes at `data` and returns how many bytes from `data` on are
    // content, decoded in place. Nothing is taken once the state is not More.
    qsizetype Take(char *data, qsizetype size);

    State state() const { return m_state; }
    QByteArray Error() const { return m_error; }

    // Why the body is not whole when the connection has ended now; empty when it is.
    // `endIsSure`: the end of the connection is the peer's own (plain TCP, or TLS after
    // close_notify), not possibly a cut on the way.
    QByteArray CutShort(bool endIsSure) const;

private:
    bool m_chunked = false;
    qint64 m_announced = -1; // Content-Length, -1 when none frames the body
    qint64 m_received = 0;   // content bytes taken
    ChunkedDecoder m_chunks;
    State m_state = State::More;
    QByteArray m_error;
};
