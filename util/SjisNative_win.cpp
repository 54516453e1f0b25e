#include "util/SjisNative.h"

#include "util/SjisCodec.h"

#include <windows.h>

namespace {

constexpr UINT Cp932 = 932;

bool IsTrailByte(unsigned char c)
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// The UTF-16 of one character's bytes, refusing bytes the code page does not map
// (which Windows would otherwise turn into its default character).
bool DecodeOne(const char *in, int size, QString &out)
{
    wchar_t buffer[4];
    const int n = ::MultiByteToWideChar(Cp932, MB_ERR_INVALID_CHARS, in, size, buffer, 4);
    if (n <= 0)
        return false;
    out.append(QString::fromWCharArray(buffer, n));
    return true;
}

// Single bytes that Windows' code page 932 maps (0x80 to U+0080, 0xA0 and 0xFD-0xFF to
// private-use characters) and CP932 as the rest of the world has it does not: they read
// as unmapped here too, so that a file reads the same on every system.
bool IsWindowsOnlySingle(unsigned char byte)
{
    return byte == 0x80 || byte == 0xA0 || byte >= 0xFD;
}

bool HasWindowsOnlySingle(const char *in, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i)
        if (IsWindowsOnlySingle(static_cast<unsigned char>(in[i])))
            return true;
    return false;
}

} // namespace

namespace SjisNative {

qsizetype Decode(const char *in, qsizetype size, QString &out)
{
    // The whole text at once when it is all mapped, which is the usual case.
    if (size > 0 && size <= 0x7fffffff && !HasWindowsOnlySingle(in, size)) {
        const int wide =
            ::MultiByteToWideChar(Cp932, MB_ERR_INVALID_CHARS, in, int(size), nullptr, 0);
        if (wide > 0) {
            std::wstring buffer(size_t(wide), L'\0');
            ::MultiByteToWideChar(Cp932, MB_ERR_INVALID_CHARS, in, int(size), buffer.data(), wide);
            out.append(QString::fromStdWString(buffer));
            return size;
        }
    }
    // Else character by character up to the first one that is not mapped.
    qsizetype at = 0;
    while (at < size) {
        const auto lead = static_cast<unsigned char>(in[at]);
        int length = 1;
        if (SjisCodec::IsLeadByte(lead)) {
            if (at + 1 >= size || !IsTrailByte(static_cast<unsigned char>(in[at + 1])))
                break;
            length = 2;
        } else if (IsWindowsOnlySingle(lead)) {
            break;
        }
        if (!DecodeOne(in + at, length, out))
            break;
        at += length;
    }
    return at;
}

std::optional<QByteArray> Encode(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    // The characters of the single bytes above, which have no CP932 form elsewhere.
    for (const QChar c : text)
        if (c.unicode() == 0x80 || (c.unicode() >= 0xF8F0 && c.unicode() <= 0xF8F3))
            return std::nullopt;
    const std::wstring wide = text.toStdWString();
    BOOL usedDefault = FALSE;
    const int n = ::WideCharToMultiByte(Cp932, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()),
                                        nullptr, 0, nullptr, &usedDefault);
    if (n <= 0 || usedDefault)
        return std::nullopt;
    QByteArray bytes(n, Qt::Uninitialized);
    ::WideCharToMultiByte(Cp932, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), bytes.data(),
                          n, nullptr, &usedDefault);
    if (usedDefault)
        return std::nullopt;
    return bytes;
}

} // namespace SjisNative
