#pragma once

#include <QByteArray>
#include <QList>

#include <array>
#include <optional>

// The text forms in which window and band placements are stored: nine comma-separated
// fields each, no blanks.

// Splits a stored text into fields: leading blanks are skipped; a field ends at a comma
// or at any byte from 1 to 32; blanks after a field and after its comma are skipped; a
// field that begins with a double quote runs to the closing quote, a doubled quote
// standing for one; two commas in a row give an empty field; a comma at the very end
// adds none. A NUL byte ends the text.
QList<QByteArray> SplitCommaText(const QByteArray &text);

// A field read as a whole decimal number with an optional sign; nothing when it is not
// one or does not fit an int.
std::optional<int> ParseWholeNumber(const QByteArray &field);

// A flag field: set when its lowest byte is not zero, and set when it is no number.
bool FlagOf(std::optional<int> field);

// A window: its normal frame rectangle (right = left + width, bottom = top + height),
// its minimised and maximised positions, and its state.
struct TFormPos
{
    enum State
    {
        Normal = 0,
        Minimized = 1,
        Maximized = 2
    };

    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int MinX = -1;
    int MinY = -1;
    int MaxX = -1;
    int MaxY = -1;
    int WindowState = Normal;
};

// "%d,%d,%d,%d,%d,%d,%d,%d,%d" in the order of the members.
QByteArray FormatFormPos(const TFormPos &pos);

// A stored window value as read: the first eight fields in the order of TFormPos, each
// nothing when it is not a whole number, and the ninth as written.
struct TStoredFormPos
{
    std::array<std::optional<int>, 8> Fields;
    QByteArray WindowState;
};

// Nothing when the text has fewer than nine fields; fields after the ninth are ignored.
std::optional<TStoredFormPos> ParseFormPos(const QByteArray &text);

// A band: shown, docked or floating, its place (within its container when docked, on
// the screen when floating; top before left), the sizes it keeps for floating and
// docking, and the name of its container ("nil" when floating).
struct TBandPos
{
    bool Visible = true;
    bool Docked = true;
    int Top = 0;
    int Left = 0;
    int FloatWidth = 0;
    int FloatHeight = 0;
    int DockWidth = 0;
    int DockHeight = 0;
    QByteArray Container;
};

// "%d,%d,%d,%d,%d,%d,%d,%d,%s" in the order of the members, the flags as 1 or 0.
QByteArray FormatBandPos(const TBandPos &pos);

// A stored band value as read: the first eight fields in the order of TBandPos, each
// nothing when it is not a whole number, and the container name.
struct TStoredBandPos
{
    std::array<std::optional<int>, 8> Fields;
    QByteArray Container;

    bool Visible() const { return FlagOf(Fields[0]); }
    bool Docked() const { return FlagOf(Fields[1]); }
};

// Nothing when the text has fewer than nine fields; fields after the ninth are ignored.
std::optional<TStoredBandPos> ParseBandPos(const QByteArray &text);
