#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

// Reads ranges of a regular file at given offsets. Each read is capped, so that a
// file is never loaded whole whatever its size or the sizes its headers claim.
class BoundedFile
{
public:
    // The most one read may ask for.
    static constexpr qint64 MaxRead = qint64(1) << 20;

    // Opens the file for reading; devices, pipes and folders are not opened.
    explicit BoundedFile(const QString &path);

    bool IsOpen() const { return m_file.isOpen(); }
    qint64 Size() const { return m_size; }

    // Exactly `length` bytes from `offset`; nothing when the range passes the end of
    // the file, exceeds MaxRead or cannot be read.
    std::optional<QByteArray> Read(qint64 offset, qint64 length);

private:
    QFile m_file;
    qint64 m_size = 0;
};
