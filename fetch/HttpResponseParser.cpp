#include "fetch/HttpResponseParser.h"

#include <cstring>
#include <limits>

namespace {

bool IsDigits(QByteArrayView text)
{
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return !text.isEmpty();
}

// Decimal digits only, optionally followed by spaces or tabs; nothing else.
bool ParseCount(QByteArrayView text, qint64 &value)
{
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    if (text.isEmpty())
        return false;
    qint64 v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        const int digit = c - '0';
        if (v > (std::numeric_limits<qint64>::max() - digit) / 10)
            return false;
        v = v * 10 + digit;
    }
    value = v;
    return true;
}

QByteArray LineTooLong()
{
    return "Response header line longer than " +
           QByteArray::number(HttpResponseParser::MaxLineBytes) + " bytes";
}

} // namespace

void HttpResponseParser::Reset()
{
    *this = HttpResponseParser();
}

qsizetype HttpResponseParser::Feed(QByteArrayView data)
{
    qsizetype used = 0;
    while (m_state == State::Header && used < data.size()) {
        const char *begin = data.data() + used;
        const qsizetype left = data.size() - used;
        const auto *nl = static_cast<const char *>(std::memchr(begin, '\n', size_t(left)));
        const qsizetype take = nl ? (nl - begin) + 1 : left;

        // Checked before anything is kept, so that memory stays bounded. Until its CR is
        // stripped a line may be one byte longer.
        if (m_partial.size() + take - (nl ? 1 : 0) > MaxLineBytes + 1) {
            Fail(LineTooLong());
            return used + take;
        }
        m_headerBytes += take;
        if (m_headerBytes > MaxHeaderBytes) {
            Fail("Response header longer than " + QByteArray::number(MaxHeaderBytes) + " bytes");
            return used + take;
        }
        used += take;

        if (!nl) {
            m_partial.append(begin, take);
            return used;
        }

        QByteArrayView line(begin, take - 1);
        if (!m_partial.isEmpty()) {
            m_partial.append(line.data(), line.size());
            line = m_partial;
        }
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > MaxLineBytes) {
            Fail(LineTooLong());
            return used;
        }
        Line(line);
        m_partial.clear();
    }
    return used;
}

void HttpResponseParser::Line(QByteArrayView line)
{
    if (m_firstLine) {
        m_firstLine = false;
        if (line.startsWith("HTTP/1.0") || line.startsWith("HTTP/1.1")) {
            const QByteArrayView digits = line.size() > 9
                                              ? line.sliced(9, qMin<qsizetype>(3, line.size() - 9))
                                              : QByteArrayView();
            qint64 status = 0;
            if (!IsDigits(digits) || !ParseCount(digits, status)) {
                Fail("The server sent a status that is not a number");
                return;
            }
            m_status = int(status);
            if (line.size() > 13)
                m_reason = line.sliced(13).toByteArray();
            if (m_status >= 400)
                m_state = State::Rejected;
            return;
        }
    }

    if (line.isEmpty()) {
        m_state = State::Complete;
        return;
    }

    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return;
    const QByteArrayView name = line.first(colon);
    QByteArrayView value = line.sliced(colon + 1);
    while (value.startsWith(' '))
        value = value.sliced(1);

    if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
        qint64 length = 0;
        if (!ParseCount(value, length)) {
            Fail("The server sent a Content-Length that is not a number");
            return;
        }
        m_contentLength = length;
    } else if (name.compare("Location", Qt::CaseInsensitive) == 0) {
        m_hasLocation = true;
        m_location = value.toByteArray();
    }
}

void HttpResponseParser::Fail(const QByteArray &error)
{
    m_state = State::Malformed;
    m_error = error;
    m_partial.clear();
}
