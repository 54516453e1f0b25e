#include "fetch/HeaderLines.h"

#include <cstring>

HeaderLines::HeaderLines(qsizetype maxLineBytes, qsizetype maxHeaderBytes)
    : m_maxLineBytes(maxLineBytes), m_maxHeaderBytes(maxHeaderBytes)
{
}

HeaderLines::TNext HeaderLines::Next(QByteArrayView data)
{
    m_line.clear();
    const auto *nl = static_cast<const char *>(std::memchr(data.data(), '\n', size_t(data.size())));
    const qsizetype take = nl ? (nl - data.data()) + 1 : data.size();

    // Checked before anything is kept, so that memory stays bounded. Until its CR is
    // stripped a line may be one byte longer.
    if (m_partial.size() + take - (nl ? 1 : 0) > m_maxLineBytes + 1) {
        m_partial.clear();
        return {Kind::LineTooLong, take, {}};
    }
    m_headerBytes += take;
    if (m_headerBytes > m_maxHeaderBytes) {
        m_partial.clear();
        return {Kind::HeaderTooLong, take, {}};
    }
    if (!nl) {
        m_partial.append(data.data(), take);
        return {Kind::More, take, {}};
    }

    QByteArrayView line = data.first(take - 1);
    if (!m_partial.isEmpty()) {
        m_line = std::move(m_partial);
        m_partial.clear();
        m_line.append(line.data(), line.size());
        line = m_line;
    }
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() > m_maxLineBytes)
        return {Kind::LineTooLong, take, {}};
    return {Kind::Line, take, line};
}

bool CouldBeStatusLine(QByteArrayView start)
{
    const qsizetype n = qMin(start.size(), StatusLineStart.size());
    if (start.first(n) != StatusLineStart.first(n))
        return false;
    return start.size() <= n || (start[n] >= '0' && start[n] <= '9');
}
