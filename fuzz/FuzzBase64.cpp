// The Base64 decoder on any text: the size it promises, and bytes that come back
// through the encoder.
#include "FuzzInput.h"

#include "settings/jconvert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = Bytes(data, size);
    const QByteArray decoded = jconvert::DecodeBase64(text);
    qsizetype m = 0;
    for (const char c : text)
        m += c != '\r' && c != '\n' && c != '=';
    FUZZ_CHECK(decoded.size() == 3 * (m / 4) + qMax<qsizetype>(0, m % 4 - 1));
    FUZZ_CHECK(jconvert::DecodeBase64(jconvert::EncodeBase64(text)) == text);
    return 0;
}
