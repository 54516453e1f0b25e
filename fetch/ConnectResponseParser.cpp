#include "fetch/ConnectResponseParser.h"

#include "util/StrParse.h"

namespace {

const QByteArray NotHttp = "The proxy's answer to CONNECT is not HTTP";

} // namespace

qsizetype ConnectResponseParser::Feed(QByteArrayView data)
{
    qsizetype used = 0;
    while (m_state == State::Header && used < data.size()) {
        const HeaderLines::TNext next = m_lines.Next(data.sliced(used));
        used += next.Used;
        switch (next.What) {
        case HeaderLines::Kind::LineTooLong:
            Fail("The proxy's answer to CONNECT has a line longer than " +
                 QByteArray::number(MaxLineBytes) + " bytes");
            return used;
        case HeaderLines::Kind::HeaderTooLong:
            Fail("The proxy's answer to CONNECT is longer than " +
                 QByteArray::number(MaxHeaderBytes) + " bytes");
            return used;
        case HeaderLines::Kind::More:
            if (m_statusLine && !CouldBeStatusLine(m_lines.Partial()))
                Fail(NotHttp);
            return used;
        case HeaderLines::Kind::Line:
            Line(next.Line);
            break;
        }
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
}
