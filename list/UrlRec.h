#pragma once

#include <QByteArray>
#include <QList>
#include <array>

// One download item. Texts are Shift-JIS bytes.
struct TUrlRec
{
    std::array<bool, 7> DayFlags{}; // index 0 Sunday ... 6 Saturday
    QByteArray Url;                 // relative URL template with date escapes
    QByteArray Title;               // data name

    friend bool operator==(const TUrlRec &, const TUrlRec &) = default;
};

// The ordered item list; its order is the order of the rows and of the item sections.
using TUrlList = QList<TUrlRec>;
