#pragma once

#include "fetch/HeaderLines.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Reads the header of one HTTP/1.x response from the bytes as they arrive; the
// caller owns the socket and the body. A reply must begin with a status line
// ("HTTP/1.<digit> <3 digits>..."); anything else is refused as soon as its first bytes
// show it. Interim 1xx responses before the real one are read and skipped. Memory stays bounded by
// the two limits, which count every byte of the header, interim responses included.
class HttpResponseParser
{
public:
    static constexpr qsizetype MaxLineBytes = 100 * 1024;   // one line, without its CR LF
    static constexpr qsizetype MaxHeaderBytes = 300 * 1024; // the whole header with line ends

    enum class State
    {
        Header,    // more header bytes wanted
        Rejected,  // a status of 400 or more was read. One that may pass (see
                   // ResponseStatus::Temporary) with its header as far as it could be read,
                   // for Retry-After only; any other with nothing after its status line
        Complete,  // the empty line that ends the header was read; the body follows
        Malformed, // Error() says why
        NotHttp,   // the reply does not begin with a status line (or one below 100)
    };

    void Reset();

    // Takes bytes while the state is Header and returns how many of `data` it used.
    // When the header completes, the bytes after it are the start of the body.
    qsizetype Feed(QByteArrayView data);

    State state() const { return m_state; }
    // Characters 10 to 12 of the status line; 0 until it has been read.
    int Status() const { return m_status; }
    QByteArray Reason() const { return m_reason; }
    // The last "Content-Length" value of this response; -1 when none arrived.
    qint64 ContentLength() const { return m_contentLength; }
    // The last "Location" value, blanks around it trimmed; an empty one names nowhere and
    // counts as none.
    bool HasLocation() const { return m_hasLocation; }
    QByteArray Location() const { return m_location; }
    // The body comes in chunks ("Transfer-Encoding: chunked"); Content-Length then
    // does not frame it.
    bool Chunked() const { return m_chunked; }
    // The last "Content-Type" value, blanks around it trimmed; empty when none arrived.
    QByteArray ContentType() const { return m_contentType; }
    // Every "Retry-After" value of the response, in order, blanks around each trimmed:
    // the caller takes the longest wait of them.
    QList<QByteArray> RetryAfter() const { return m_retryAfter; }
    // For a status of 400 or more whose connection ended before its header did: what was
    // read of it stands (Rejected). Does nothing otherwise.
    void EndOfInput();
    QByteArray Error() const { return m_error; }

private:
    void Line(QByteArrayView line);
    void StatusLine(QByteArrayView line);
    void ContentLengthValue(QByteArrayView value);
    void TransferEncodingValue(QByteArrayView value);
    void Fail(const QByteArray &error);
    void StartResponse();

    State m_state = State::Header;
    bool m_firstLine = true;
    bool m_interim = false; // inside a 1xx response that another one follows
    HeaderLines m_lines{MaxLineBytes, MaxHeaderBytes};
    int m_status = 0;
    QByteArray m_reason;
    qint64 m_contentLength = -1;
    bool m_hasLocation = false;
    QByteArray m_location;
    bool m_chunked = false;
    QByteArray m_contentType;
    bool m_rejecting = false; // reading the header of a status of 400 or more
    QList<QByteArray> m_retryAfter;
    QByteArray m_error;
};
