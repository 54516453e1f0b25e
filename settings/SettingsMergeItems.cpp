#include "settings/SettingsMergeItems.h"

#include <QHash>

#include <algorithm>
#include <deque>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// A list as numbers: equal items, or the same item, as equal numbers.
using TSeq = std::vector<int>;

// A stretch [A0, A1) of one sequence against [B0, B1) of the other.
struct TRange
{
    int A0, A1, B0, B1;
};

// Up to this many cells a stretch is matched by a full table; a longer one on the elements
// that occur once in each part (as patience diff does), then its parts in between.
constexpr qint64 TableCells = qint64(1) << 18;

// A longest common subsequence of the stretch, by the table of the lengths of its tails.
void MatchByTable(const TSeq &a, const TSeq &b, const TRange &r, std::vector<int> &match)
{
    const int n = r.A1 - r.A0;
    const int m = r.B1 - r.B0;
    std::vector<int> len(size_t(n + 1) * size_t(m + 1), 0);
    const auto at = [m](int i, int j) { return size_t(i) * size_t(m + 1) + size_t(j); };
    for (int i = n - 1; i >= 0; --i) {
        for (int j = m - 1; j >= 0; --j) {
            len[at(i, j)] = a[size_t(r.A0 + i)] == b[size_t(r.B0 + j)]
                                ? len[at(i + 1, j + 1)] + 1
                                : std::max(len[at(i + 1, j)], len[at(i, j + 1)]);
        }
    }
    int i = 0, j = 0;
    while (i < n && j < m) {
        if (a[size_t(r.A0 + i)] == b[size_t(r.B0 + j)]) {
            match[size_t(r.A0 + i)] = r.B0 + j;
            ++i;
            ++j;
        } else if (len[at(i + 1, j)] >= len[at(i, j + 1)]) {
            ++i;
        } else {
            ++j;
        }
    }
}

// The elements that occur once in each part of the stretch, as pairs of positions, the
// longest run of them in the same order in both.
std::vector<std::pair<int, int>> UniqueAnchors(const TSeq &a, const TSeq &b, const TRange &r)
{
    struct TCount
    {
        int InA = 0, InB = 0, PosB = -1;
    };
    std::unordered_map<int, TCount> counts;
    for (int i = r.A0; i < r.A1; ++i)
        ++counts[a[size_t(i)]].InA;
    for (int j = r.B0; j < r.B1; ++j) {
        const auto it = counts.find(b[size_t(j)]);
        if (it != counts.end()) {
            ++it->second.InB;
            it->second.PosB = j;
        }
    }
    std::vector<std::pair<int, int>> pairs;
    for (int i = r.A0; i < r.A1; ++i) {
        const TCount &c = counts.at(a[size_t(i)]);
        if (c.InA == 1 && c.InB == 1)
            pairs.emplace_back(i, c.PosB);
    }
    // The longest increasing run of the positions in b, by patience sorting.
    std::vector<int> tails;
    std::vector<int> prev(pairs.size(), -1);
    for (int k = 0; k < int(pairs.size()); ++k) {
        const auto it =
            std::lower_bound(tails.begin(), tails.end(), pairs[size_t(k)].second,
                             [&](int t, int pos) { return pairs[size_t(t)].second < pos; });
        if (it != tails.begin())
            prev[size_t(k)] = *(it - 1);
        if (it == tails.end())
            tails.push_back(k);
        else
            *it = k;
    }
    std::vector<std::pair<int, int>> run;
    for (int k = tails.empty() ? -1 : tails.back(); k >= 0; k = prev[size_t(k)])
        run.push_back(pairs[size_t(k)]);
    std::reverse(run.begin(), run.end());
    return run;
}

// For each element of `a`, the position of the same element of `b` in a common
// subsequence of the two, or -1. It is a longest one for sequences without repeats (the
// ids below) and for short stretches; a long stretch with repeats may match fewer.
// Common ends are matched first, so that a list of many items with a few changes costs
// little.
std::vector<int> Match(const TSeq &a, const TSeq &b)
{
    std::vector<int> match(a.size(), -1);
    std::vector<TRange> work{{0, int(a.size()), 0, int(b.size())}};
    while (!work.empty()) {
        TRange r = work.back();
        work.pop_back();
        while (r.A0 < r.A1 && r.B0 < r.B1 && a[size_t(r.A0)] == b[size_t(r.B0)])
            match[size_t(r.A0++)] = r.B0++;
        while (r.A0 < r.A1 && r.B0 < r.B1 && a[size_t(r.A1 - 1)] == b[size_t(r.B1 - 1)])
            match[size_t(--r.A1)] = --r.B1;
        if (r.A0 == r.A1 || r.B0 == r.B1)
            continue;
        if (qint64(r.A1 - r.A0 + 1) * qint64(r.B1 - r.B0 + 1) <= TableCells) {
            MatchByTable(a, b, r, match);
            continue;
        }
        const std::vector<std::pair<int, int>> anchors = UniqueAnchors(a, b, r);
        if (anchors.empty())
            continue;
        int a0 = r.A0, b0 = r.B0;
        for (const auto &[i, j] : anchors) {
            match[size_t(i)] = j;
            work.push_back({a0, i, b0, j});
            a0 = i + 1;
            b0 = j + 1;
        }
        work.push_back({a0, r.A1, b0, r.B1});
    }
    return match;
}

// One side's list against the base.
struct TSide
{
    // The side's list, each item as its id: the position of the base item it is, or an id
    // of its own above those for an item added.
    TSeq Ids;
    // For each base item, its position in the side's list, or -1 when removed there.
    std::vector<int> Index;
};

// Between two items kept in place: a removed item and an added one are one item edited.
// First an added item that kept a removed one's template or data name, then by position.
void PairEdits(const TUrlList &base, const TUrlList &side, const TRange &r, std::vector<int> &index,
               std::vector<int> &owner)
{
    std::vector<int> removed, added;
    for (int i = r.A0; i < r.A1; ++i) {
        if (index[size_t(i)] < 0)
            removed.push_back(i);
    }
    for (int j = r.B0; j < r.B1; ++j) {
        if (owner[size_t(j)] < 0)
            added.push_back(j);
    }
    if (removed.empty() || added.empty())
        return;
    const auto pair = [&](int i, int j) {
        index[size_t(i)] = j;
        owner[size_t(j)] = i;
    };
    QHash<QByteArray, std::deque<int>> byUrl, byTitle;
    for (const int i : removed) {
        if (!base[i].Url.isEmpty())
            byUrl[base[i].Url].push_back(i);
        if (!base[i].Title.isEmpty())
            byTitle[base[i].Title].push_back(i);
    }
    const auto take = [&](QHash<QByteArray, std::deque<int>> &by, const QByteArray &key) {
        const auto it = key.isEmpty() ? by.end() : by.find(key);
        if (it == by.end())
            return -1;
        while (!it->empty() && index[size_t(it->front())] >= 0)
            it->pop_front();
        return it->empty() ? -1 : it->front();
    };
    for (const int j : added) {
        int i = take(byUrl, side[j].Url);
        if (i < 0)
            i = take(byTitle, side[j].Title);
        if (i >= 0)
            pair(i, j);
    }
    auto next = removed.begin();
    for (const int j : added) {
        if (owner[size_t(j)] >= 0)
            continue;
        while (next != removed.end() && index[size_t(*next)] >= 0)
            ++next;
        if (next == removed.end())
            break;
        pair(*next, j);
    }
}

// Tells which item of the side is which item of the base (see MergeItems); `nextId` is
// the id of the next added item.
TSide PairItems(const TSeq &baseSym, const TUrlList &base, const TSeq &sideSym,
                const TUrlList &side, int &nextId)
{
    const int nBase = int(base.size());
    const int nSide = int(side.size());
    const std::vector<int> kept = Match(baseSym, sideSym);
    TSide s;
    s.Index.assign(size_t(nBase), -1);
    std::vector<int> owner(size_t(nSide), -1);
    for (int i = 0; i < nBase; ++i) {
        if (kept[size_t(i)] >= 0) {
            s.Index[size_t(i)] = kept[size_t(i)];
            owner[size_t(kept[size_t(i)])] = i;
        }
    }
    // An equal item elsewhere is the same item moved.
    std::unordered_map<int, std::deque<int>> unpaired;
    for (int i = 0; i < nBase; ++i) {
        if (s.Index[size_t(i)] < 0)
            unpaired[baseSym[size_t(i)]].push_back(i);
    }
    for (int j = 0; j < nSide; ++j) {
        if (owner[size_t(j)] >= 0)
            continue;
        const auto it = unpaired.find(sideSym[size_t(j)]);
        if (it == unpaired.end() || it->second.empty())
            continue;
        s.Index[size_t(it->second.front())] = j;
        owner[size_t(j)] = it->second.front();
        it->second.pop_front();
    }
    int i0 = 0, j0 = 0;
    for (int i = 0; i <= nBase; ++i) {
        if (i < nBase && kept[size_t(i)] < 0)
            continue;
        const int j = i < nBase ? kept[size_t(i)] : nSide;
        PairEdits(base, side, {i0, i, j0, j}, s.Index, owner);
        i0 = i + 1;
        j0 = j + 1;
    }
    s.Ids.resize(size_t(nSide));
    for (int j = 0; j < nSide; ++j)
        s.Ids[size_t(j)] = owner[size_t(j)] >= 0 ? owner[size_t(j)] : nextId++;
    return s;
}

struct THashRec
{
    size_t operator()(const TUrlRec &rec) const
    {
        uint days = 0;
        for (size_t d = 0; d < rec.DayFlags.size(); ++d)
            days |= uint(rec.DayFlags[d]) << d;
        return qHashMulti(0, rec.Url, rec.Title, days);
    }
};

// The neighbours of the item at `index` in `ids`: before it (-1 at the start) and after
// it (-2 at the end).
std::pair<int, int> Neighbours(const TSeq &ids, int index)
{
    return {index > 0 ? ids[size_t(index - 1)] : -1,
            index + 1 < int(ids.size()) ? ids[size_t(index + 1)] : -2};
}

} // namespace

TItemsMerge MergeItems(const TUrlList &base, const TUrlList &mine, const TUrlList &disk)
{
    if (mine == base)
        return {disk, {}};
    if (disk == base || disk == mine)
        return {mine, {}};

    std::unordered_map<TUrlRec, int, THashRec> symbols;
    const auto symbolsOf = [&](const TUrlList &list) {
        TSeq seq;
        seq.reserve(size_t(list.size()));
        for (const TUrlRec &rec : list)
            seq.push_back(symbols.try_emplace(rec, int(symbols.size())).first->second);
        return seq;
    };
    const TSeq baseSym = symbolsOf(base);
    const TSeq mineSym = symbolsOf(mine);
    const TSeq diskSym = symbolsOf(disk);
    const int nBase = int(base.size());
    int ids = nBase;
    const TSide m = PairItems(baseSym, base, mineSym, mine, ids);
    const TSide d = PairItems(baseSym, base, diskSym, disk, ids);

    // What each item holds when merged; none for an item removed. An added item has the
    // symbol of its content, so that the same item added on both sides is told.
    std::vector<const TUrlRec *> content(size_t(ids), nullptr);
    std::vector<int> addedSym(size_t(ids), -1);
    for (int j = 0; j < int(mine.size()); ++j) {
        if (const int id = m.Ids[size_t(j)]; id >= nBase) {
            content[size_t(id)] = &mine[j];
            addedSym[size_t(id)] = mineSym[size_t(j)];
        }
    }
    for (int j = 0; j < int(disk.size()); ++j) {
        if (const int id = d.Ids[size_t(j)]; id >= nBase) {
            content[size_t(id)] = &disk[j];
            addedSym[size_t(id)] = diskSym[size_t(j)];
        }
    }

    // The order: diff3 over the ids, so that an edit is no change of the order. An item
    // that only one side moved is not in that side's common subsequence with the base.
    TSeq baseIds(static_cast<size_t>(nBase));
    std::iota(baseIds.begin(), baseIds.end(), 0);
    const std::vector<int> inMine = Match(baseIds, m.Ids);
    const std::vector<int> inDisk = Match(baseIds, d.Ids);
    // Where the two lists put an item in different places, the one that moved it (the
    // window when both did) says where.
    std::vector<bool> placedByMine(size_t(ids), false), placedByDisk(size_t(ids), false);

    TItemsMerge result;
    for (int i = 0; i < nBase; ++i) {
        const int mi = m.Index[size_t(i)];
        const int di = d.Index[size_t(i)];
        const TUrlRec *mr = mi >= 0 ? &mine[mi] : nullptr;
        const TUrlRec *dr = di >= 0 ? &disk[di] : nullptr;
        const bool mineEdited = mr && *mr != base[i];
        const bool diskEdited = dr && *dr != base[i];
        bool conflict = false;
        if (!mr) {
            conflict = diskEdited;
        } else if (!dr) {
            if (mineEdited) {
                content[size_t(i)] = mr;
                conflict = true;
            }
        } else {
            content[size_t(i)] = mineEdited ? mr : dr;
            conflict = mineEdited && diskEdited && *mr != *dr;
            const bool movedInMine = inMine[size_t(i)] < 0;
            const bool movedInDisk = inDisk[size_t(i)] < 0;
            placedByMine[size_t(i)] = movedInMine;
            placedByDisk[size_t(i)] = movedInDisk && !movedInMine;
            if (movedInMine && movedInDisk) {
                // Moved on both: to the same place when the same item comes before it, or
                // after it, in both lists.
                const auto [mineBefore, mineAfter] = Neighbours(m.Ids, mi);
                const auto [diskBefore, diskAfter] = Neighbours(d.Ids, di);
                conflict = conflict || (mineBefore != diskBefore && mineAfter != diskAfter);
            }
        }
        if (conflict) {
            TItemConflict &c = result.Conflicts.emplace_back();
            c.Base = base[i];
            if (mr)
                c.Mine = *mr;
            if (dr)
                c.Disk = *dr;
        }
    }

    std::vector<bool> emitted(size_t(ids), false);
    const auto take = [&](int id) {
        emitted[size_t(id)] = true;
        result.Merged.append(*content[size_t(id)]);
    };
    const auto placeable = [&](int id, bool fromMine) {
        return content[size_t(id)] && !emitted[size_t(id)] &&
               !(fromMine ? placedByDisk[size_t(id)] : placedByMine[size_t(id)]);
    };
    // One stretch that not both sides kept as in the base: the order of the side that
    // changed it (the window's when both did), with the other side's items woven in
    // before the next item they share.
    const auto mergeStretch = [&](const TSeq &bs, const TSeq &ms, const TSeq &ds) {
        const bool mineLeads = ms != bs;
        const TSeq &lead = mineLeads ? ms : ds;
        const TSeq &other = mineLeads ? ds : ms;
        TSeq order;
        std::unordered_map<int, int> addedHere;
        for (const int id : lead) {
            if (placeable(id, mineLeads)) {
                order.push_back(id);
                if (id >= nBase)
                    ++addedHere[addedSym[size_t(id)]];
            }
        }
        const std::unordered_set<int> here(order.begin(), order.end());
        std::unordered_map<int, TSeq> before;
        TSeq pending;
        for (const int id : other) {
            if (here.count(id)) {
                if (!pending.empty())
                    before[id] = std::exchange(pending, {});
            } else if (placeable(id, !mineLeads)) {
                const auto same =
                    id >= nBase ? addedHere.find(addedSym[size_t(id)]) : addedHere.end();
                if (same != addedHere.end() && same->second > 0) {
                    --same->second;
                    content[size_t(id)] = nullptr; // it is the window's
                    continue;
                }
                pending.push_back(id);
            }
        }
        for (const int id : order) {
            if (const auto woven = before.find(id); woven != before.end()) {
                for (const int w : woven->second)
                    take(w);
            }
            take(id);
        }
        for (const int id : pending)
            take(id);
    };

    const int nMine = int(m.Ids.size());
    const int nDisk = int(d.Ids.size());
    int b = 0, mb = 0, db = 0;
    for (;;) {
        while (b < nBase && inMine[size_t(b)] == mb && inDisk[size_t(b)] == db) {
            take(b);
            ++b;
            ++mb;
            ++db;
        }
        if (b == nBase && mb == nMine && db == nDisk)
            break;
        // The stretch up to the next item both keep in order.
        int e = b;
        while (e < nBase && (inMine[size_t(e)] < 0 || inDisk[size_t(e)] < 0))
            ++e;
        const int me = e < nBase ? inMine[size_t(e)] : nMine;
        const int de = e < nBase ? inDisk[size_t(e)] : nDisk;
        mergeStretch(TSeq(baseIds.begin() + b, baseIds.begin() + e),
                     TSeq(m.Ids.begin() + mb, m.Ids.begin() + me),
                     TSeq(d.Ids.begin() + db, d.Ids.begin() + de));
        b = e;
        mb = me;
        db = de;
    }
#ifndef QT_NO_DEBUG
    // Every item that is not removed has found its place.
    for (size_t id = 0; id < content.size(); ++id)
        Q_ASSERT(!content[id] || emitted[id]);
#endif
    return result;
}
