#include "fetch/ChunkedDecoder.h"

#include "util/StrParse.h"

#include <cstring>
#include <utility>

qsizetype ChunkedDecoder::Feed(QByteArrayView input, char *out)
{
    const char *in = input.data();
    qsizetype left = input.size();
    qsizetype written = 0;
    while (left > 0 && m_state == State::Body) {
        switch (m_step) {
        case Step::Data: {
            const qsizetype n = qsizetype(qMin<qint64>(m_left, left));
            std::memmove(out + written, in, size_t(n));
            written += n;
            in += n;
            left -= n;
            m_left -= n;
            if (m_left == 0)
                m_step = Step::DataEnd;
            break;
        }
        case Step::DataEnd: {
            const char c = *in++;
            --left;
            if (c == '\r' && !m_sawCr) {
                m_sawCr = true;
            } else if (c == '\n') {
                m_sawCr = false;
                m_step = Step::Size;
            } else {
                Fail("The server sent a chunk longer than its size");
            }
            break;
        }
        case Step::Size:
        case Step::Trailer: {
            const auto *nl = static_cast<const char *>(std::memchr(in, '\n', size_t(left)));
            const qsizetype take = nl ? (nl - in) + 1 : left;
            if (m_line.size() + take - (nl ? 1 : 0) > MaxLineBytes + 1) {
                Fail(m_step == Step::Size ? "The server sent a chunk size line that is too long"
                                          : "The server sent a trailer line that is too long");
                break;
            }
            if (m_step == Step::Trailer) {
                m_trailerBytes += take;
                if (m_trailerBytes > MaxTrailerBytes) {
                    Fail("The server sent a trailer that is too long");
                    break;
                }
            }
            m_line.append(in, nl ? take - 1 : take);
            in += take;
            left -= take;
            if (!nl)
                break;
            if (m_line.endsWith('\r'))
                m_line.chop(1);
            const QByteArray line = std::exchange(m_line, QByteArray());
            Line(line);
            break;
        }
        }
    }
    return written;
}

bool ChunkedDecoder::Line(QByteArrayView line)
{
    if (m_step == Step::Trailer) {
        if (line.isEmpty())
            m_state = State::Done; // trailer fields are never content: they are dropped
        return true;
    }

    // chunk-size [ BWS ";" extension ... ]: the extensions mean nothing to us.
    const qsizetype digits = StrParse::HexDigitsAtStart(line);
    QByteArrayView rest = line.sliced(digits);
    while (!rest.isEmpty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest = rest.sliced(1);
    if (digits == 0 || (!rest.isEmpty() && rest.front() != ';')) {
        Fail("The server sent a chunk size that is not a number");
        return false;
    }
    const StrParse::TNumber size = StrParse::Hex(line.first(digits), MaxChunkBytes);
    if (!size.Ok()) {
        Fail("The server sent a chunk size that is too large");
        return false;
    }
    m_left = size.Value;
    m_step = m_left == 0 ? Step::Trailer : Step::Data;
    return true;
}

void ChunkedDecoder::Fail(const QByteArray &error)
{
    m_state = State::Malformed;
    m_error = error;
    m_line.clear();
}
