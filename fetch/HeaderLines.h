#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Splits the header of an HTTP/1.x answer into lines as its bytes arrive, within a limit
// on one line (without its line end) and on the whole header (with them); a CR before the
// LF is dropped. The caller reads the lines and owns the socket. Memory stays bounded by
// the limits.
class HeaderLines
{
public:
    HeaderLines(qsizetype maxLineBytes, qsizetype maxHeaderBytes);

    enum class Kind
    {
        Line,          // a whole line
        More,          // the bytes end inside a line: more are wanted
        LineTooLong,   // a line is over its limit
        HeaderTooLong, // the header is over its limit
    };
    struct TNext
    {
        Kind What;
        qsizetype Used; // the bytes of `data` taken
        QByteArrayView Line;
    };

    // Takes the bytes of `data` up to the end of the next line. A Line stays valid until the
    // next call.
    TNext Next(QByteArrayView data);
    // The start of a line whose end has not arrived yet.
    QByteArrayView Partial() const { return m_partial; }

private:
    qsizetype m_maxLineBytes;
    qsizetype m_maxHeaderBytes;
    qsizetype m_headerBytes = 0;
    QByteArray m_partial; // a line whose end has not arrived yet
    QByteArray m_line;    // the last line, when it came in pieces
};

// False once the first bytes of a line show that it cannot be a status line
// ("HTTP/1." and a digit).
bool CouldBeStatusLine(QByteArrayView start);

// The status line's fixed start, "HTTP/1.".
inline constexpr QByteArrayView StatusLineStart = "HTTP/1.";
