#include "util/SjisNative.h"

#include <cerrno>
#include <iconv.h>

namespace {

constexpr char Cp932[] = "CP932";
constexpr char Utf8[] = "UTF-8";

// One descriptor per call: iconv keeps shift state in it, so it must not be shared
// between threads, and opening one is cheap once glibc has loaded the module.
class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (IsOpen())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; leaves `in` at the first byte it could not take.
    // Returns 0 when everything was taken, else the errno of the stop.
    int Convert(const char *&in, size_t &inLeft, QByteArray &out)
    {
        QByteArray buffer(qsizetype(inLeft) * 3 + 16, Qt::Uninitialized);
        char *outPtr = buffer.data();
        size_t outLeft = size_t(buffer.size());
        char *inPtr = const_cast<char *>(in);
        const size_t rc = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int err = rc == size_t(-1) ? errno : 0;
        in = inPtr;
        out.append(buffer.constData(), outPtr - buffer.constData());
        return err;
    }

private:
    iconv_t m_cd;
};

} // namespace

namespace SjisNative {

qsizetype Decode(const char *in, qsizetype size, QString &out)
{
    Converter cd(Utf8, Cp932);
    if (!cd.IsOpen())
        return 0;
    QByteArray utf8;
    const char *start = in;
    size_t left = size_t(size);
    cd.Convert(in, left, utf8);
    out += QString::fromUtf8(utf8);
    return in - start;
}

std::optional<QByteArray> Encode(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    Converter cd(Cp932, Utf8);
    if (!cd.IsOpen())
        return std::nullopt;
    QByteArray sjis;
    const char *in = utf8.constData();
    size_t left = size_t(utf8.size());
    if (left > 0 && cd.Convert(in, left, sjis) != 0)
        return std::nullopt;
    return sjis;
}

} // namespace SjisNative
