#include "fetch/SystemProxy.h"

#include "util/HostName.h"

#include <QList>
#include <QRegularExpression>

#include <optional>

namespace {

// The parts of a list separated by ";" or blanks, none empty.
QStringList ListEntries(const QString &list)
{
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    return list.split(separators, Qt::SkipEmptyParts);
}

bool IsAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// A pattern in the ASCII form of host names, lower case; none when no host can match it
// (a label in Japanese that has a "*" or no IDNA form).
std::optional<QByteArray> AsciiPattern(const QString &pattern)
{
    if (IsAscii(pattern))
        return pattern.toLatin1().toLower();
    QByteArrayList labels;
    for (const QString &label : pattern.split(u'.')) {
        if (IsAscii(label)) {
            labels.append(label.toLatin1().toLower());
            continue;
        }
        if (label.contains(u'*'))
            return std::nullopt;
        const std::optional<QByteArray> ascii =
            HostName::ToAscii(label.toUtf8(), HostName::TEncoding::Utf8);
        if (!ascii)
            return std::nullopt;
        labels.append(ascii->toLower());
    }
    return labels.join('.');
}

// True when `pattern` names all of `text`, "*" standing for any run of characters.
bool Matches(QByteArrayView pattern, QByteArrayView text)
{
    qsizetype p = 0;
    qsizetype t = 0;
    // Where the last "*" was, and the text it has taken up to now: on a mismatch it takes
    // one character more.
    qsizetype star = -1;
    qsizetype taken = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            taken = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++taken;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

QString SystemProxy::ServerFor(const TSystemProxy &setting, bool tls)
{
    if (!setting.Enabled)
        return {};
    const QLatin1StringView scheme = tls ? QLatin1StringView("https") : QLatin1StringView("http");
    QString general;
    for (const QString &entry : ListEntries(setting.Server)) {
        const qsizetype equals = entry.indexOf(u'=');
        if (equals < 0) {
            if (general.isEmpty())
                general = entry;
        } else if (equals + 1 < entry.size() &&
                   QStringView(entry).first(equals).compare(scheme, Qt::CaseInsensitive) == 0) {
            return entry.sliced(equals + 1);
        }
    }
    return general;
}

bool SystemProxy::Bypasses(const QString &override, const QByteArray &host)
{
    QByteArray name = host.toLower();
    const bool ipv6 = name.startsWith('[') && name.endsWith(']');
    if (ipv6)
        name = name.sliced(1, name.size() - 2);
    else if (name.endsWith('.'))
        name.chop(1);
    if (name.isEmpty())
        return false;
    for (const QString &entry : ListEntries(override)) {
        if (entry.compare(QLatin1StringView("<local>"), Qt::CaseInsensitive) == 0) {
            if (!ipv6 && !name.contains('.'))
                return true;
            continue;
        }
        const std::optional<QByteArray> pattern = AsciiPattern(entry);
        // An IPv6 literal may be written with its brackets or without.
        if (pattern && (Matches(*pattern, name) || (ipv6 && Matches(*pattern, host.toLower()))))
            return true;
    }
    return false;
}
