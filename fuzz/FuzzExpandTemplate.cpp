// Template expansion on any bytes and any date: never reads past the template, never
// fails, and is the same every time.
#include "FuzzInput.h"

#include "list/ExpandTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSteer steer(data, size);
    const int day = int(steer.Next() << 8 | steer.Next());
    const QDate date = QDate(1990, 1, 1).addDays(day * 3);
    // An exact-size copy, so that AddressSanitizer sees any read past its end.
    const QByteArray tmpl = steer.Rest();
    const QByteArray once = ExpandTemplate(tmpl, date);
    FUZZ_CHECK(ExpandTemplate(tmpl, date) == once);
    return 0;
}
