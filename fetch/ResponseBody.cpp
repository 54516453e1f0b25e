#include "fetch/ResponseBody.h"

ResponseBody::ResponseBody(bool chunked, qint64 contentLength)
    : m_chunked(chunked), m_announced(chunked ? -1 : contentLength)
{
    if (m_announced == 0)
        m_state = State::Done;
}

qsizetype ResponseBody::Take(char *data, qsizetype size)
{
    if (m_state != State::More)
        return 0;
    if (m_chunked) {
        const qsizetype n = m_chunks.Feed(QByteArrayView(data, size), data);
        m_received += n;
        if (m_chunks.state() == ChunkedDecoder::State::Malformed) {
            m_state = State::Malformed;
            m_error = m_chunks.Error();
        } else if (m_chunks.state() == ChunkedDecoder::State::Done) {
            m_state = State::Done;
        }
        return n;
    }
    const qsizetype take =
        m_announced >= 0 ? qsizetype(qMin<qint64>(size, m_announced - m_received)) : size;
    m_received += take;
    if (m_announced >= 0 && m_received >= m_announced)
        m_state = State::Done;
    return take;
}

QByteArray ResponseBody::CutShort(bool endIsSure) const
{
    if (m_state == State::Done)
        return {};
    if (m_chunked)
        return "Connection closed before the end of the chunked body";
    if (m_announced >= 0)
        return "Connection closed after " + QByteArray::number(m_received) + " of " +
               QByteArray::number(m_announced) + " bytes";
    // Anyone on the way can end a TCP connection early; over TLS only the peer's
    // close_notify says that a body ended by the connection is whole.
    if (!endIsSure)
        return "Connection closed without TLS close_notify: the file may be incomplete";
    return {};
}
