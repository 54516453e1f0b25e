#pragma once

#include "list/UrlRec.h"

#include <QList>

#include <optional>

// One item that the window and the file both changed, each its own way; the window's
// change is the one merged.
struct TItemConflict
{
    TUrlRec Base;                // as the window last read or wrote it
    std::optional<TUrlRec> Mine; // as the window holds it; none when removed there
    std::optional<TUrlRec> Disk; // as the file holds it; none when removed there

    friend bool operator==(const TItemConflict &, const TItemConflict &) = default;
};

struct TItemsMerge
{
    TUrlList Merged;
    // In the order of `base`.
    QList<TItemConflict> Conflicts;
};

// Three-way merge of the item list, item by item, as diff3 merges the lines of a text:
// `base` is the list the window last read or wrote, `mine` the window's list, `disk` the
// file's. Items are compared whole (DayFlags, Url and Title). An item added, removed,
// edited or moved on one side only is taken from that side. An item that both sides
// changed, each its own way, is a conflict, which the window wins: edited on both, edited
// on one side and removed on the other, or moved on both to different places. An item
// moved on one side and edited on the other is no conflict: it takes the new place and
// the new content. An item moved on one side and removed on the other is removed (the
// place of an item that is gone means nothing). Where both sides added items at the same
// place, the window's come first; the same item added there on both sides is taken once.
//
// Which item is which: an item equal to one of `base` is that item, unchanged (in the
// order of a longest common subsequence first, then anywhere, as a move). Of the rest, an
// item between the same unchanged neighbours as a removed one counts as that one edited:
// first one that kept its data name or template, then by position.
TItemsMerge MergeItems(const TUrlList &base, const TUrlList &mine, const TUrlList &disk);
