#pragma once

#include "fetch/HttpClient.h"

#include <QBuffer>
#include <QList>
#include <QTest>

// One GET run to its end, with what the client's signals reported on the way.
struct TFetch
{
    TTransferOutcome result;
    int finishedCount = 0;
    QByteArray body;
    QList<qint64> blocks;
    bool blocksWrittenFirst = true; // every block was in the stream before its BodyWritten
};

// Starts a GET into a buffer and waits until Finished. Warns (and the caller's checks
// then fail) when it never comes.
inline TFetch Fetch(HttpClient &client, const QByteArray &url, int timeoutMs = 20000)
{
    TFetch f;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    qint64 counted = 0;
    const auto bodyWritten = QObject::connect(&client, &HttpClient::BodyWritten, [&](qint64 n) {
        counted += n;
        f.blocks.append(n);
        f.blocksWrittenFirst = f.blocksWrittenFirst && out.size() == counted;
    });
    const auto finished =
        QObject::connect(&client, &HttpClient::Finished, [&](const TTransferOutcome &r) {
            f.result = r;
            ++f.finishedCount;
        });
    client.Get(url, &out);
    if (!QTest::qWaitFor([&] { return f.finishedCount > 0; }, timeoutMs))
        qWarning("the request did not finish");
    QObject::disconnect(bodyWritten);
    QObject::disconnect(finished);
    f.body = out.data();
    return f;
}
