// Build tool: writes the link labels' pointing hand as a Windows cursor file, from which
// the Windows build makes the program's resource "HANDPOINT".
//   quorvin_make_cursor <out.cur>
#include "about/HandPointCursor.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvin_make_cursor <out.cur>\n");
        return 2;
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    const QByteArray bytes = HandPointCursor::CursorFile();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() ||
        !out.flush()) {
        std::fprintf(stderr, "quorvin_make_cursor: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
