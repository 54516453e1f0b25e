// The parser of a proxy's answer to CONNECT, fed whole and fed split at points chosen by
// the input: the results must be the same, and it never takes more than it was given.
#include "FuzzInput.h"

#include "fetch/ConnectResponseParser.h"

#include <QList>

namespace {

struct TParsed
{
    ConnectResponseParser::State state;
    int status;
    QByteArray reason;
    QByteArray error;
    qsizetype used;

    bool operator==(const TParsed &o) const = default;
};

TParsed Parse(const QByteArray &answer, const QList<qsizetype> &cuts)
{
    ConnectResponseParser parser;
    qsizetype at = 0;
    qsizetype used = 0;
    QList<qsizetype> ends = cuts;
    ends.append(answer.size());
    for (const qsizetype end : ends) {
        if (end <= at || parser.state() != ConnectResponseParser::State::Header)
            continue;
        const QByteArrayView piece = QByteArrayView(answer).sliced(at, end - at);
        at = end;
        const qsizetype took = parser.Feed(piece);
        FUZZ_CHECK(took >= 0 && took <= piece.size());
        used += took;
    }
    FUZZ_CHECK(parser.Reason().size() <= ConnectResponseParser::MaxLineBytes);
    // A fault may be found before the line that shows it has ended.
    const bool malformed = parser.state() == ConnectResponseParser::State::Malformed;
    return {parser.state(), parser.Status(), parser.Reason(), parser.Error(), malformed ? 0 : used};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const TSplitInput input = SplitInput(data, size);
    const QByteArray &answer = input.Bytes;
    const QList<qsizetype> &cuts = input.Cuts;

    const TParsed whole = Parse(answer, {});
    const TParsed split = Parse(answer, cuts);
    FUZZ_CHECK(whole == split);
    return 0;
}
