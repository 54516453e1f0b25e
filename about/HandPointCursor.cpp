#include "about/HandPointCursor.h"

#include <QBitmap>
#include <QPainter>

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

} // namespace HandPointCursor
