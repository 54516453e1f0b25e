#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Decodes a body sent with "Transfer-Encoding: chunked" from the bytes as they arrive,
// so that only the content reaches the file, never the chunk sizes, their extensions,
// line ends or trailer fields. Size lines and trailers obey the header's limits.
class ChunkedDecoder
{
public:
    static constexpr qsizetype MaxLineBytes = 100 * 1024;    // a size or trailer line
    static constexpr qsizetype MaxTrailerBytes = 300 * 1024; // all trailer lines together
    static constexpr qint64 MaxChunkBytes = qint64(1) << 60; // far beyond any real chunk

    enum class State
    {
        Body,      // more bytes wanted
        Done,      // the last chunk and its trailer have arrived
        Malformed, // Error() says why
    };

    // Decodes `input` into `out`, which has room for input.size() bytes and may be
    // input.data() itself: the content is never longer than what carried it. Returns the
    // number of content bytes written. Bytes after the end of the body are ignored.
    qsizetype Feed(QByteArrayView input, char *out);

    State state() const { return m_state; }
    QByteArray Error() const { return m_error; }

private:
    enum class Step
    {
        Size,    // reading a chunk-size line
        Data,    // inside a chunk's content
        DataEnd, // the line end after a chunk's content
        Trailer, // trailer lines after the last chunk
    };

    // Takes one complete line; false when it was malformed.
    bool Line(QByteArrayView line);
    void Fail(const QByteArray &error);

    State m_state = State::Body;
    Step m_step = Step::Size;
    qint64 m_left = 0;    // content bytes left in the current chunk
    bool m_sawCr = false; // DataEnd: the CR has arrived, the LF is wanted
    QByteArray m_line;    // a size or trailer line whose end has not arrived yet
    qsizetype m_trailerBytes = 0;
    QByteArray m_error;
};
