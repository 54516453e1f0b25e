// The comma-text splitter and the placement formats on any text.
#include "FuzzInput.h"

#include "app/platform/FramePosValues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = Bytes(data, size);
    const QList<QByteArray> fields = SplitCommaText(text);
    qsizetype total = 0;
    for (const QByteArray &field : fields)
        total += field.size();
    FUZZ_CHECK(total <= text.size());
    for (const QByteArray &field : fields)
        FlagOf(ParseWholeNumber(field));
    if (const auto form = ParseFormPos(text))
        FUZZ_CHECK(fields.size() >= 9);
    if (const auto band = ParseBandPos(text))
        FUZZ_CHECK(fields.size() >= 9);
    return 0;
}
