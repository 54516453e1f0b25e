// Speed of the list rebuild: template expansion alone, and the whole row computation
// with one existence test per due item against a real folder; the holiday and closed-day
// questions the rows, the catch-up and the calendar ask.
#include "list/ClosedDays.h"
#include "list/ExpandTemplate.h"
#include "list/JapaneseHolidays.h"
#include "list/ListRows.h"
#include "list/SaveDirProbe.h"
#include "util/SjisCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

const QDate ProvisionDate(2000, 5, 16);

struct NamedTemplate
{
    const char *label;
    QByteArray tmpl;
};

const NamedTemplate Templates[] = {
    {"one escape", "A%0D.txt"},
    {"two escapes in two segments", "%0D/%1I.lzh"},
    {"three shifts", "data/B%1d_%1d_%2i.csv"},
    {"no escape", "static/readme.txt"},
    {"double-byte name", QByteArray("\x83\x66\x81\x5b\x83\x5e/\x95\x5c%0D.txt")},
};

void BM_ExpandTemplate(benchmark::State &state)
{
    const NamedTemplate &t = Templates[state.range(0)];
    state.SetLabel(t.label);
    for (auto _ : state) {
        QByteArray out = ExpandTemplate(t.tmpl, ProvisionDate);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpandTemplate)->DenseRange(0, std::size(Templates) - 1);

// A save folder holding the files of every even item, made once per size and kept for
// the whole run so that the timed loops only read it.
struct Folder
{
    QTemporaryDir dir;
    QByteArray saveDir;
    TUrlList items;
};

const Folder &FolderOf(int count)
{
    static std::map<int, std::unique_ptr<Folder>> folders;
    std::unique_ptr<Folder> &slot = folders[count];
    if (slot)
        return *slot;
    slot = std::make_unique<Folder>();
    slot->saveDir = QFile::encodeName(slot->dir.path() + QLatin1Char('/'));
    slot->items.reserve(count);
    for (int i = 0; i < count; ++i) {
        TUrlRec item;
        item.DayFlags.fill(true);
        item.Url = "data/F" + QByteArray::number(i) + "_%0D.lzh";
        item.Title = "item " + QByteArray::number(i);
        if (i % 2 == 0) {
            QFile f(slot->dir.filePath(QStringLiteral("F%1_20000516.lzh").arg(i)));
            if (!f.open(QIODevice::WriteOnly))
                qFatal("cannot create the benchmark files");
        }
        slot->items.append(std::move(item));
    }
    return *slot;
}

void BM_ComputeRows(benchmark::State &state)
{
    const Folder &folder = FolderOf(static_cast<int>(state.range(0)));
    const int weekday = WeekdayOf(ProvisionDate);
    qsizetype fetched = 0;
    for (auto _ : state) {
        const QList<TListRow> rows =
            ComputeRows(folder.items, ProvisionDate, weekday, folder.saveDir);
        fetched =
            std::count_if(rows.begin(), rows.end(), [](const TListRow &r) { return !r.Checked; });
        benchmark::DoNotOptimize(rows.constData());
    }
    if (fetched != state.range(0) / 2)
        state.SkipWithError("half of the files should have been found");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ComputeRows)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same rows with no item due: what the expansion and the row copies cost alone.
void BM_ComputeRowsNoneDue(benchmark::State &state)
{
    const Folder &folder = FolderOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const QList<TListRow> rows = ComputeRows(folder.items, ProvisionDate, 0, folder.saveDir);
        benchmark::DoNotOptimize(rows.constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ComputeRowsNoneDue)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The parts of one existence test, over the 1,000-item folder.
void BM_FileExistsIn(benchmark::State &state)
{
    const Folder &folder = FolderOf(1000);
    int i = 0;
    for (auto _ : state) {
        const QByteArray name = "F" + QByteArray::number(i) + "_20000516.lzh";
        benchmark::DoNotOptimize(FileExistsIn(folder.saveDir, name));
        i = (i + 1) % 1000;
    }
}
BENCHMARK(BM_FileExistsIn);

// The lookup that ComputeRows makes: one name in the folder opened once.
void BM_SaveDirProbe(benchmark::State &state)
{
    const Folder &folder = FolderOf(1000);
    const SaveDirProbe probe(folder.saveDir);
    int i = 0;
    for (auto _ : state) {
        const QByteArray name = "F" + QByteArray::number(i) + "_20000516.lzh";
        benchmark::DoNotOptimize(probe.HasFile(name));
        i = (i + 1) % 1000;
    }
}
BENCHMARK(BM_SaveDirProbe);

void BM_LocalPath(benchmark::State &state)
{
    const Folder &folder = FolderOf(1000);
    const QByteArray name = "F1_20000516.lzh";
    for (auto _ : state)
        benchmark::DoNotOptimize(LocalPath(folder.saveDir, name));
}
BENCHMARK(BM_LocalPath);

void BM_QFileInfoIsFile(benchmark::State &state)
{
    const Folder &folder = FolderOf(1000);
    int i = 0;
    for (auto _ : state) {
        const QByteArray name = "F" + QByteArray::number(i) + "_20000516.lzh";
        benchmark::DoNotOptimize(QFileInfo(LocalPath(folder.saveDir, name)).isFile());
        i = (i + 1) % 1000;
    }
}
BENCHMARK(BM_QFileInfoIsFile);

// One date's holiday name, as the row builder asks on a date change: every day of 2019
// in turn, so that holidays and working days both count.
void BM_JapaneseHolidayName(benchmark::State &state)
{
    const QDate first(2019, 1, 1);
    int i = 0;
    int holidays = 0;
    for (auto _ : state) {
        const std::optional<QString> name = JapaneseHolidayName(first.addDays(i));
        holidays += name.has_value();
        benchmark::DoNotOptimize(name);
        i = (i + 1) % 365;
    }
    if (state.iterations() >= 365 && holidays == 0)
        state.SkipWithError("2019 has holidays");
}
BENCHMARK(BM_JapaneseHolidayName);

// A calendar month's six weeks and a catch-up's 31 days, in one call.
void BM_JapaneseHolidaysBetween(benchmark::State &state)
{
    const QDate first(2019, 4, 28);
    const QDate last = first.addDays(state.range(0) - 1);
    for (auto _ : state) {
        const QList<TJapaneseHoliday> days = JapaneseHolidaysBetween(first, last);
        benchmark::DoNotOptimize(days.constData());
    }
}
BENCHMARK(BM_JapaneseHolidaysBetween)->Arg(31)->Arg(42);

// The row result's question for one date, holidays on, with the new-year closure.
void BM_ClosedReason(benchmark::State &state)
{
    TClosedDays closed;
    closed.NationalHolidays = true;
    closed.Yearly = *ClosedDays::ParseYearly(u"12/31,01/02,01/03");
    closed.Dates = *ClosedDays::ParseDates(u"2027-05-06");
    const QDate first(2026, 1, 1);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ClosedDays::Reason(closed, first.addDays(i)));
        i = (i + 1) % 365;
    }
}
BENCHMARK(BM_ClosedReason);

} // namespace

BENCHMARK_MAIN();
