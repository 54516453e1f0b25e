#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <optional>

// Unsigned integers of a byte range, little- or big-endian. Every read is checked
// against the range and gives nothing where it would pass its end.
class ByteReader
{
public:
    explicit ByteReader(QByteArrayView data, bool bigEndian = false)
        : m_data(data), m_bigEndian(bigEndian)
    {
    }

    qint64 Size() const { return m_data.size(); }

    // Whether [offset, offset + length) lies inside the range.
    bool Contains(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset <= Size() && length <= Size() - offset;
    }

    std::optional<quint16> U16(qint64 offset) const { return Read<quint16>(offset); }
    std::optional<quint32> U32(qint64 offset) const { return Read<quint32>(offset); }
    std::optional<quint64> U64(qint64 offset) const { return Read<quint64>(offset); }

private:
    template <class T> std::optional<T> Read(qint64 offset) const
    {
        if (!Contains(offset, sizeof(T)))
            return std::nullopt;
        T value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            const std::size_t at = m_bigEndian ? i : sizeof(T) - 1 - i;
            value = static_cast<T>((value << 8) | static_cast<unsigned char>(
                                                      m_data[static_cast<qsizetype>(offset + at)]));
        }
        return value;
    }

    QByteArrayView m_data;
    bool m_bigEndian;
};
