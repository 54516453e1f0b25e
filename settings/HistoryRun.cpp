#include "settings/HistoryRun.h"

#include <algorithm>

namespace {

struct TName
{
    THistoryOutcome Outcome;
    const char *Name;
};

const TName Names[] = {
    {THistoryOutcome::Fetched, "fetched"},
    {THistoryOutcome::AlreadyThere, "already-there"},
    {THistoryOutcome::Failed, "failed"},
    {THistoryOutcome::GivenUp, "given-up"},
    {THistoryOutcome::NotYetPublished, "not-yet-published"},
    {THistoryOutcome::Stopped, "stopped"},
    {THistoryOutcome::Skipped, "skipped"},
};

} // namespace

namespace HistoryOutcomeName {

QString Of(THistoryOutcome outcome)
{
    for (const TName &name : Names) {
        if (name.Outcome == outcome)
            return QLatin1String(name.Name);
    }
    return QStringLiteral("unknown");
}

THistoryOutcome Parse(const QString &text)
{
    for (const TName &name : Names) {
        if (text == QLatin1String(name.Name))
            return name.Outcome;
    }
    return THistoryOutcome::Unknown;
}

} // namespace HistoryOutcomeName

QString THistoryRun::FailureOfItsOwn() const
{
    const auto carries = [&](const THistoryFile &f) { return f.Reason == Failure; };
    if (Failure.isEmpty() || std::any_of(Files.cbegin(), Files.cend(), carries))
        return {};
    return Failure;
}

QList<THistoryRun> HistoryToShow(const QList<THistoryRun> &written, bool failedOnly, QDate since)
{
    QList<THistoryRun> runs(written.crbegin(), written.crend());
    std::stable_sort(runs.begin(), runs.end(), [](const THistoryRun &a, const THistoryRun &b) {
        return a.Start.toMSecsSinceEpoch() > b.Start.toMSecsSinceEpoch();
    });
    runs.removeIf([&](const THistoryRun &run) {
        return (since.isValid() && run.Start.date() < since) || (failedOnly && !run.HasFailure());
    });
    if (failedOnly) {
        for (THistoryRun &run : runs)
            run.Files.removeIf([](const THistoryFile &f) { return !f.IsFailure(); });
    }
    return runs;
}
