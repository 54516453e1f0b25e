// The redirect resolver on any Location, seen from fixed URLs or from one the input names:
// it never fails other than by an error, and what it gives is a target the client can
// request: a URL that parses back to itself, on http or https, with a path that starts with
// "/", holds no fragment and no control byte, and is free of dot segments unless it is
// the current path.
#include "FuzzInput.h"

#include "fetch/HttpRequest.h"

namespace {

const char *const Bases[] = {
    "http://www.example.jp/data/a/A20000516.lzh",
    "https://example.jp:8443/d;p?q=1",
    "http://[::1]:8080/",
    "example.jp/a/b/../c?x#frag",
    "HTTPS://h/a/./b/",
    "http://h:81",
};

QByteArray Url(const THttpTarget &t)
{
    return t.Scheme + "://" + t.Host + ':' + QByteArray::number(t.Port) + t.Path;
}

// A target's path without its query (and fragment).
QByteArray PathPart(const QByteArray &path)
{
    QByteArray part = path.left(path.indexOf('#') < 0 ? path.size() : path.indexOf('#'));
    return part.left(part.indexOf('?') < 0 ? part.size() : part.indexOf('?'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSteer steer(data, size);
    const unsigned choice = steer.Next();
    const QByteArray rest = steer.Rest();

    // Half of the inputs name the URL to start from before their first line end.
    QByteArray location = rest;
    Result<THttpTarget> current = HttpRequest::ParseUrl(Bases[(choice >> 1) % std::size(Bases)]);
    const qsizetype lineEnd = rest.indexOf('\n');
    if ((choice & 1) != 0 && lineEnd >= 0) {
        const Result<THttpTarget> named = HttpRequest::ParseUrl(rest.left(lineEnd));
        if (named && !HttpRequest::HasControlBytes(named->Path))
            current = named;
        location = rest.mid(lineEnd + 1);
    }
    FUZZ_CHECK(current.has_value());

    const Result<THttpTarget> r = HttpRequest::ResolveLocation(*current, location);
    const Result<THttpTarget> again = HttpRequest::ResolveLocation(*current, location);
    FUZZ_CHECK(r.has_value() == again.has_value() && r.error() == again.error());
    if (!r) {
        FUZZ_CHECK(!r.error().isEmpty());
        return 0;
    }
    FUZZ_CHECK(Url(*r) == Url(*again));
    const THttpTarget &t = *r;
    FUZZ_CHECK(t.Port >= 1);
    FUZZ_CHECK(t.Path.startsWith('/'));
    FUZZ_CHECK(!t.Path.contains('#'));
    FUZZ_CHECK(!HttpRequest::HasControlBytes(t.Path));
    FUZZ_CHECK(!HttpRequest::HasControlBytes(t.Host));
    FUZZ_CHECK(!HttpRequest::ConnectHost(t).isEmpty());
    // Only the schemes the client speaks; none only where the start URL had none.
    FUZZ_CHECK(t.Scheme.compare("http", Qt::CaseInsensitive) == 0 || HttpRequest::UsesTls(t) ||
               (t.Scheme.isEmpty() && current->Scheme.isEmpty()));
    // A path other than the current one is the location's, its dot segments removed.
    const QByteArray path = PathPart(t.Path);
    if (path != PathPart(current->Path))
        FUZZ_CHECK(HttpRequest::RemoveDotSegments(path) == path);

    // The result parses back to itself, and as a location it leads to itself.
    if (!t.Scheme.isEmpty()) {
        const Result<THttpTarget> parsed = HttpRequest::ParseUrl(Url(t));
        FUZZ_CHECK(parsed.has_value());
        FUZZ_CHECK(Url(*parsed) == Url(t));
        if (HttpRequest::RemoveDotSegments(path) == path) {
            const Result<THttpTarget> same = HttpRequest::ResolveLocation(*current, Url(t));
            FUZZ_CHECK(same && Url(*same) == Url(t));
        }
    }
    // The request built for it is one request line and its header lines.
    const QByteArray request = HttpRequest::Build(t, "*/*", "fuzz", true, "u", "p");
    FUZZ_CHECK(request.count("\r\n") == 7 && request.endsWith("\r\n\r\n"));
    return 0;
}
