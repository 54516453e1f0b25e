#include "about/HandPointCursor.h"

#include "about/ResourceCursor.h"

#include <QBitmap>
#include <QPainter>

#include <optional>

namespace {

// '#' black, '.' white, anything else transparent; rows past the end are empty.
constexpr const char *Rows[] = {
    "",
    "      ###",
    "     #...#",
    "     #...#",
    "     #...#",
    "     #...#",
    "     #...###",
    "     #...#..###",
    "     #...#..#..###",
    "     #...#..#..#..#",
    " ##  #...#..#..#..#",
    " #..##...#..#..#..#",
    " #...#...#..#..#..#",
    "  #...............#",
    "   #..............#",
    "   #..............#",
    "    #.............#",
    "    #............#",
    "     #...........#",
    "     #...........#",
    "      #.........#",
    "      #.........#",
    "      ###########",
};

constexpr int Size = 32;

} // namespace

namespace HandPointCursor {

QCursor Make()
{
    if (std::optional<QCursor> cursor = ResourceCursor(QStringLiteral("HANDPOINT")))
        return *cursor;
    QBitmap bitmap(Size, Size);
    QBitmap mask(Size, Size);
    bitmap.fill(Qt::color0);
    mask.fill(Qt::color0);
    {
        QPainter black(&bitmap);
        QPainter opaque(&mask);
        black.setPen(Qt::color1);
        opaque.setPen(Qt::color1);
        int y = 0;
        for (const char *row : Rows) {
            for (int x = 0; row[x] != '\0' && x < Size; ++x) {
                if (row[x] == '#')
                    black.drawPoint(x, y);
                if (row[x] == '#' || row[x] == '.')
                    opaque.drawPoint(x, y);
            }
            ++y;
        }
    }
    return QCursor(bitmap, mask, HotX, HotY);
}

QByteArray CursorFile()
{
    // Rows of 32 pixels, one bit each, bottom row first: the colour (XOR) bits, 1 for
    // white, then the mask (AND) bits, 1 for transparent.
    constexpr int RowBytes = Size / 8;
    QByteArray colour(Size * RowBytes, '\0');
    QByteArray mask(Size * RowBytes, '\xff');
    int y = 0;
    for (const char *row : Rows) {
        const int line = (Size - 1 - y) * RowBytes;
        for (int x = 0; row[x] != '\0' && x < Size; ++x) {
            const char bit = char(0x80 >> (x % 8));
            if (row[x] == '.')
                colour[line + x / 8] = char(colour[line + x / 8] | bit);
            if (row[x] == '#' || row[x] == '.')
                mask[line + x / 8] = char(mask[line + x / 8] & ~bit);
        }
        ++y;
    }
    QByteArray out;
    const auto u16 = [&out](quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto u32 = [&](quint32 v) {
        u16(quint16(v & 0xffff));
        u16(quint16(v >> 16));
    };
    constexpr quint32 HeaderBytes = 40;
    constexpr quint32 PaletteBytes = 2 * 4;
    const quint32 imageBytes = HeaderBytes + PaletteBytes + quint32(colour.size() + mask.size());
    // The file header: reserved, type 2 (cursor), one image.
    u16(0);
    u16(2);
    u16(1);
    // The image's entry: width, height, colours, reserved, hot spot, size, offset.
    out.append(char(Size)).append(char(Size)).append(char(2)).append(char(0));
    u16(HotX);
    u16(HotY);
    u32(imageBytes);
    u32(6 + 16);
    // The bitmap header: its height counts the colour and the mask rows.
    u32(HeaderBytes);
    u32(Size);
    u32(Size * 2);
    u16(1); // planes
    u16(1); // bits per pixel
    u32(0); // no compression
    u32(quint32(colour.size() + mask.size()));
    u32(0);
    u32(0);
    u32(2); // colours used
    u32(0);
    // The palette: black, white.
    u32(0x00000000);
    u32(0x00ffffff);
    out += colour;
    out += mask;
    return out;
}

} // namespace HandPointCursor
