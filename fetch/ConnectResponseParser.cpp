#include "fetch/ConnectResponseParser.h"

#include "util/StrParse.h"

#include <cstring>

namespace {

const QByteArrayView StatusLineStart = "HTTP/1.";

// False once the first bytes of a line show that it cannot be a status line.
bool CouldBeStatusLine(QByteArrayView start)
{
    const qsizetype n = qMin(start.size(), StatusLineStart.size());
    if (start.first(n) != StatusLineStart.first(n))
        return false;
    return start.size() <= n || (start[n] >= '0' && start[n] <= '9');
}

const QByteArray NotHttp = "The proxy's answer to CONNECT is not HTTP";

} // namespace

qsizetype ConnectResponseParser::Feed(QByteArrayView data)
{
    qsizetype used = 0;
    while (m_state == State::Header && used < data.size()) {
        const char *begin = data.data() + used;
        const qsizetype left = data.size() - used;
        const auto *nl = static_cast<const char *>(std::memchr(begin, '\n', size_t(left)));
        const qsizetype take = nl ? (nl - begin) + 1 : left;

        // Checked before anything is kept. Until its CR is stripped a line may be one
        // byte longer.
        if (m_partial.size() + take - (nl ? 1 : 0) > MaxLineBytes + 1) {
            Fail("The proxy's answer to CONNECT has a line longer than " +
                 QByteArray::number(MaxLineBytes) + " bytes");
            return used + take;
        }
        m_headerBytes += take;
        if (m_headerBytes > MaxHeaderBytes) {
            Fail("The proxy's answer to CONNECT is longer than " +
                 QByteArray::number(MaxHeaderBytes) + " bytes");
            return used + take;
        }
        used += take;

        if (!nl) {
            m_partial.append(begin, take);
            if (m_statusLine && !CouldBeStatusLine(m_partial))
                Fail(NotHttp);
            return used;
        }
        QByteArrayView line(begin, take - 1);
        if (!m_partial.isEmpty()) {
            m_partial.append(line.data(), line.size());
            line = m_partial;
        }
        if (line.endsWith('\r'))
            line.chop(1);
        Line(line);
        m_partial.clear();
    }
    return used;
}

void ConnectResponseParser::Line(QByteArrayView line)
{
    if (m_statusLine) {
        m_statusLine = false;
        StatusLine(line);
        return;
    }
    if (!line.isEmpty())
        return; // header fields: none matters for a tunnel
    if (m_status < 200) {
        // "100 Continue" and the like: the real answer is yet to come.
        m_statusLine = true;
        m_status = 0;
        m_reason.clear();
        return;
    }
    m_state = State::Established;
}

void ConnectResponseParser::StatusLine(QByteArrayView line)
{
    if (line.size() < StatusLineStart.size() + 1 || !CouldBeStatusLine(line)) {
        Fail(NotHttp);
        return;
    }
    const QByteArrayView digits =
        line.size() > 9 ? line.sliced(9, qMin<qsizetype>(3, line.size() - 9)) : QByteArrayView();
    const StrParse::TNumber status = StrParse::Decimal(digits, 999);
    if (!status.Ok() || digits.size() < 3 || status.Value < 100 || line[8] != ' ') {
        Fail(NotHttp);
        return;
    }
    m_status = int(status.Value);
    if (line.size() > 13)
        m_reason = line.sliced(13).toByteArray();
    if (m_status >= 300)
        m_state = State::Refused;
}

void ConnectResponseParser::Fail(const QByteArray &error)
{
    m_state = State::Malformed;
    m_error = error;
    m_partial.clear();
}
