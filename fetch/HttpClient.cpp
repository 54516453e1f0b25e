#include "fetch/HttpClient.h"

#include <QIODevice>
#include <QTimer>

// placeholder implementation
struct HttpClient::Private
{
    bool busy = false;
};

HttpClient::HttpClient(QObject *parent) : QObject(parent), d(new Private) {}
HttpClient::~HttpClient() { delete d; }

void HttpClient::Get(const QByteArray &, QIODevice *)
{
    d->busy = true;
    QTimer::singleShot(0, this, [this] {
        d->busy = false;
        Q_EMIT Finished(THttpResult{THttpResult::Kind::HttpStatus, 404, "can't resolve hostname to IP address"});
    });
}

void HttpClient::Abort() {}
bool HttpClient::Busy() const { return d->busy; }
qint64 HttpClient::ContentLength() const { return -1; }
QByteArray HttpClient::LastRequest() const { return {}; }
