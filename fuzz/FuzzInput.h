#pragma once

#include <QByteArray>
#include <QList>

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Shared helpers of the fuzz targets: a finding aborts, so that libFuzzer reports it
// with the input that caused it.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            std::abort();                                                                          \
    } while (false)

inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Takes bytes off the front of the input to steer a target (split points, dates, keys).
class FuzzSteer
{
public:
    FuzzSteer(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    unsigned Next()
    {
        if (m_size == 0)
            return 0;
        --m_size;
        return *m_data++;
    }
    QByteArray Rest() const { return Bytes(m_data, m_size); }

private:
    const uint8_t *m_data;
    size_t m_size;
};

// Bytes to parse and, taken off the front of the input, up to seven points at which to
// split them, in order: a parser fed in pieces must end as it does fed at once.
struct TSplitInput
{
    QByteArray Bytes;
    QList<qsizetype> Cuts;
};

inline TSplitInput SplitInput(const uint8_t *data, size_t size)
{
    FuzzSteer steer(data, size);
    const unsigned cutCount = steer.Next() % 8;
    QList<unsigned> raw;
    for (unsigned i = 0; i < cutCount; ++i)
        raw.append(steer.Next() << 8 | steer.Next());
    TSplitInput input{steer.Rest(), {}};
    for (const unsigned r : raw)
        input.Cuts.append(input.Bytes.isEmpty() ? 0 : qsizetype(r % input.Bytes.size()));
    std::sort(input.Cuts.begin(), input.Cuts.end());
    return input;
}
