// The HTTP response parser and the chunked-body decoder, fed whole and fed split at
// points chosen by the input: the results must be the same.
#include "FuzzInput.h"

#include "fetch/ChunkedDecoder.h"
#include "fetch/HttpResponseParser.h"

#include <QList>

namespace {

struct TParsed
{
    HttpResponseParser::State state;
    int status;
    QByteArray reason;
    qint64 contentLength;
    bool hasLocation;
    QByteArray location;
    bool chunked;
    QByteArray error;
    qsizetype used;
    // The chunked body decoded from what follows the header.
    ChunkedDecoder::State bodyState;
    QByteArray content;
    QByteArray bodyError;

    bool operator==(const TParsed &o) const = default;
};

TParsed Parse(const QByteArray &response, const QList<qsizetype> &cuts)
{
    HttpResponseParser parser;
    ChunkedDecoder decoder;
    TParsed p{};
    qsizetype at = 0;
    qsizetype used = 0;
    QList<qsizetype> ends = cuts;
    ends.append(response.size());
    for (const qsizetype end : ends) {
        if (end <= at)
            continue;
        QByteArray piece = response.mid(at, end - at);
        at = end;
        qsizetype took = 0;
        if (parser.state() == HttpResponseParser::State::Header) {
            took = parser.Feed(piece);
            FUZZ_CHECK(took >= 0 && took <= piece.size());
            used += took;
        }
        if (parser.state() == HttpResponseParser::State::Complete && parser.Chunked() &&
            decoder.state() == ChunkedDecoder::State::Body && took < piece.size()) {
            QByteArray body = piece.mid(took);
            const qsizetype n = decoder.Feed(body, body.data());
            FUZZ_CHECK(n >= 0 && n <= body.size());
            p.content += body.left(n);
        }
    }
    p.state = parser.state();
    p.status = parser.Status();
    p.reason = parser.Reason();
    p.contentLength = parser.ContentLength();
    p.hasLocation = parser.HasLocation();
    p.location = parser.Location();
    p.chunked = parser.Chunked();
    p.error = parser.Error();
    // A refusal may come before the line that shows it has ended.
    const bool refused = parser.state() == HttpResponseParser::State::Malformed ||
                         parser.state() == HttpResponseParser::State::NotHttp;
    p.used = refused ? 0 : used;
    p.bodyState = decoder.state();
    p.bodyError = decoder.Error();
    // After a fault the decoder may have written part of the block it refused.
    if (p.bodyState == ChunkedDecoder::State::Malformed)
        p.content.clear();
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const TSplitInput input = SplitInput(data, size);
    const QByteArray &response = input.Bytes;
    const QList<qsizetype> &cuts = input.Cuts;

    const TParsed whole = Parse(response, {});
    const TParsed split = Parse(response, cuts);
    FUZZ_CHECK(whole == split);
    FUZZ_CHECK(whole.content.size() <= response.size());
    return 0;
}
