#include "app/platform/BoundedFile.h"

#include <QFileInfo>

BoundedFile::BoundedFile(const QString &path) : m_file(path)
{
    // Opening a pipe would wait for a writer; only plain files are read.
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    if (m_file.open(QIODevice::ReadOnly))
        m_size = m_file.size();
}

std::optional<QByteArray> BoundedFile::Read(qint64 offset, qint64 length)
{
    if (!IsOpen() || offset < 0 || length < 0 || length > MaxRead || offset > m_size ||
        length > m_size - offset)
        return std::nullopt;
    if (!m_file.seek(offset))
        return std::nullopt;
    QByteArray data = m_file.read(length);
    if (data.size() != length)
        return std::nullopt;
    return data;
}
