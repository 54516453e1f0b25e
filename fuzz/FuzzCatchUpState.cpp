// The catch-up state's text read strictly: any bytes are read or refused without a fault,
// and a state that is read is written and read back as the same state.
#include "FuzzInput.h"

#include "settings/CatchUpStateText.h"

namespace {

// The files not found in the order the writer keeps them.
QList<CatchUp::TNotFound> Ordered(QList<CatchUp::TNotFound> notFound)
{
    std::sort(notFound.begin(), notFound.end(),
              [](const CatchUp::TNotFound &a, const CatchUp::TNotFound &b) {
                  return a.Date != b.Date ? a.Date < b.Date : a.Expansion < b.Expansion;
              });
    return notFound;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Result<CatchUp::TCompleted> read = CatchUpStateText::Parse(Bytes(data, size));
    if (!read) {
        FUZZ_CHECK(!read.error().isEmpty());
        return 0;
    }
    FUZZ_CHECK(read->Kind == CatchUp::TCompleted::TKind::Through && read->Last.isValid());
    // The bound is no limit here: every line of the state is written.
    const QByteArray text = CatchUpStateText::Text(*read, "/x", qint64(1) << 40);
    const Result<CatchUp::TCompleted> again = CatchUpStateText::Parse(text);
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->Last == read->Last && again->Also == read->Also);
    FUZZ_CHECK(Ordered(again->NotFound) == Ordered(read->NotFound));
    return 0;
}
