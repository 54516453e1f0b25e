#include "fetch/HttpResponseParser.h"

#include "fetch/ResponseStatus.h"
#include "util/StrParse.h"

#include <limits>

namespace {

QByteArray LineTooLong()
{
    return "Response header line longer than " +
           QByteArray::number(HttpResponseParser::MaxLineBytes) + " bytes";
}

QByteArrayView TrimBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

} // namespace

void HttpResponseParser::Reset()
{
    *this = HttpResponseParser();
}

void HttpResponseParser::StartResponse()
{
    m_firstLine = true;
    m_interim = false;
    m_status = 0;
    m_reason.clear();
    m_contentLength = -1;
    m_hasLocation = false;
    m_location.clear();
    m_chunked = false;
    m_contentType.clear();
    m_rejecting = false;
    m_retryAfter.clear();
}

qsizetype HttpResponseParser::Feed(QByteArrayView data)
{
    qsizetype used = 0;
    while (m_state == State::Header && used < data.size()) {
        const HeaderLines::TNext next = m_lines.Next(data.sliced(used));
        used += next.Used;
        switch (next.What) {
        case HeaderLines::Kind::LineTooLong:
            Fail(LineTooLong());
            return used;
        case HeaderLines::Kind::HeaderTooLong:
            Fail("Response header longer than " + QByteArray::number(MaxHeaderBytes) + " bytes");
            return used;
        case HeaderLines::Kind::More:
            if (m_firstLine && !CouldBeStatusLine(m_lines.Partial()))
                m_state = State::NotHttp;
            return used;
        case HeaderLines::Kind::Line:
            Line(next.Line);
            break;
        }
    }
    return used;
}

void HttpResponseParser::StatusLine(QByteArrayView line)
{
    // "HTTP/1.0" and "HTTP/1.1"; a later minor version reads as the highest we know
    // (RFC 9112 section 2.3).
    if (line.size() < StatusLineStart.size() + 1 || !CouldBeStatusLine(line)) {
        m_state = State::NotHttp;
        return;
    }
    const QByteArrayView digits =
        line.size() > 9 ? line.sliced(9, qMin<qsizetype>(3, line.size() - 9)) : QByteArrayView();
    const StrParse::TNumber status = StrParse::Decimal(digits, 999);
    if (!status.Ok() || digits.size() < 3) {
        Fail("The server sent a status that is not a number");
        return;
    }
    if (status.Value < 100) {
        m_state = State::NotHttp;
        return;
    }
    m_status = int(status.Value);
    if (line.size() > 13)
        m_reason = line.sliced(13).toByteArray();
    // A refusal ends the reading at once, unless it may pass: its header then says
    // when to try again.
    if (m_status >= 400 && !ResponseStatus::Temporary(m_status))
        m_state = State::Rejected;
    m_rejecting = m_status >= 400;
    // "100 Continue" and the like only say that the real response is yet to come.
    m_interim = m_status < 200;
}

void HttpResponseParser::Line(QByteArrayView line)
{
    if (m_firstLine) {
        m_firstLine = false;
        StatusLine(line);
        return;
    }

    if (line.isEmpty()) {
        if (m_rejecting)
            m_state = State::Rejected;
        else if (m_interim)
            StartResponse();
        else
            m_state = State::Complete;
        return;
    }
    if (m_interim)
        return; // an interim response's fields say nothing about the real one

    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return;
    const QByteArrayView name = line.first(colon);
    QByteArrayView value = line.sliced(colon + 1);
    while (value.startsWith(' '))
        value = value.sliced(1);

    if (name.compare("Retry-After", Qt::CaseInsensitive) == 0) {
        m_retryAfter.append(TrimBlanks(value).toByteArray());
    } else if (m_rejecting) {
        return; // nothing else of a refusal matters, nor can it be malformed
    } else if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
        ContentLengthValue(value);
    } else if (name.compare("Location", Qt::CaseInsensitive) == 0) {
        m_location = TrimBlanks(value).toByteArray();
        m_hasLocation = !m_location.isEmpty();
    } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
        TransferEncodingValue(value);
    } else if (name.compare("Content-Type", Qt::CaseInsensitive) == 0) {
        m_contentType = TrimBlanks(value).toByteArray();
    }
}

void HttpResponseParser::ContentLengthValue(QByteArrayView value)
{
    value = TrimBlanks(value);
    const StrParse::TNumber length = StrParse::Decimal(value, std::numeric_limits<qint64>::max());
    switch (length.Error) {
    case StrParse::NumberError::None:
        m_contentLength = length.Value;
        return;
    case StrParse::NumberError::Empty:
        Fail("The server sent an empty Content-Length");
        return;
    case StrParse::NumberError::TooLarge:
        Fail("The server sent a Content-Length too large for any file");
        return;
    case StrParse::NumberError::NotDigits:
        break;
    }
    const bool signedNumber =
        value.size() > 1 &&
        StrParse::Decimal(value.sliced(1), std::numeric_limits<qint64>::max()).Error !=
            StrParse::NumberError::NotDigits;
    if (signedNumber && value.front() == '-')
        Fail("The server sent a negative Content-Length");
    else if (signedNumber && value.front() == '+')
        Fail("The server sent a Content-Length with a plus sign, which is not allowed");
    else
        Fail("The server sent a Content-Length that is not a number");
}

// Only "chunked" is decoded. Any other coding would put bytes into the file that are
// not its content, so it is refused.
void HttpResponseParser::TransferEncodingValue(QByteArrayView value)
{
    for (QByteArrayView rest = value; !rest.isEmpty();) {
        const qsizetype comma = rest.indexOf(',');
        const QByteArrayView coding = TrimBlanks(comma < 0 ? rest : rest.first(comma));
        rest = comma < 0 ? QByteArrayView() : rest.sliced(comma + 1);
        if (coding.isEmpty() || coding.compare("identity", Qt::CaseInsensitive) == 0)
            continue;
        if (coding.compare("chunked", Qt::CaseInsensitive) == 0 && !m_chunked) {
            m_chunked = true;
            continue;
        }
        Fail("The server sent a body in a transfer coding other than chunked");
        return;
    }
}

void HttpResponseParser::EndOfInput()
{
    if (m_state == State::Header && m_rejecting)
        m_state = State::Rejected;
}

void HttpResponseParser::Fail(const QByteArray &error)
{
    // A refusal stands whatever follows it; an overlong header only ends its reading.
    if (m_rejecting) {
        m_state = State::Rejected;
        return;
    }
    m_state = State::Malformed;
    m_error = error;
}
