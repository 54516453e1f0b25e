// Renders an SVG picture into square PNGs, for the icon theme folders of an installed
// program and for a build without Qt's SVG support, or into a Windows icon file holding
// one PNG image per size:
//   quorvin_render_icon <in.svg> <size> <out.png>
//   quorvin_render_icon --ico <in.svg> <out.ico> <size>...
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int ParseSize(const char *text)
{
    const int size = std::atoi(text);
    return size > 0 && size <= 4096 ? size : 0;
}

QByteArray RenderPng(QSvgRenderer &svg, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter, QRectF(0, 0, size, size));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// An icon file: its header, one entry per image, then the images, each a whole PNG
// (which Windows reads in icon files since Vista). A size of 256 is written as 0.
QByteArray IcoFile(const std::vector<std::pair<int, QByteArray>> &images)
{
    QByteArray out;
    const auto u16 = [&out](quint32 v) {
        out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
    };
    const auto u32 = [&](quint32 v) {
        u16(v & 0xffff);
        u16(v >> 16);
    };
    u16(0);
    u16(1); // icon
    u16(quint32(images.size()));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (const auto &[size, png] : images) {
        out.append(char(size >= 256 ? 0 : size)).append(char(size >= 256 ? 0 : size));
        out.append(char(0)).append(char(0));
        u16(1);  // planes
        u16(32); // bits per pixel
        u32(quint32(png.size()));
        u32(offset);
        offset += quint32(png.size());
    }
    for (const auto &image : images)
        out += image.second;
    return out;
}

bool WriteFile(const char *path, const QByteArray &bytes)
{
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    const bool ico = argc >= 2 && QByteArrayView(argv[1]) == "--ico";
    if (ico ? argc < 5 : argc != 4) {
        std::fprintf(stderr, "usage: quorvin_render_icon <in.svg> <size> <out.png>\n"
                             "       quorvin_render_icon --ico <in.svg> <out.ico> <size>...\n");
        return 2;
    }
    const char *in = argv[ico ? 2 : 1];
    const char *out = argv[3];
    QSvgRenderer svg(QString::fromLocal8Bit(in));
    if (!svg.isValid()) {
        std::fprintf(stderr, "quorvin_render_icon: cannot read %s\n", in);
        return 1;
    }
    QByteArray bytes;
    if (ico) {
        std::vector<std::pair<int, QByteArray>> images;
        for (int i = 4; i < argc; ++i) {
            const int size = ParseSize(argv[i]);
            if (size == 0 || size > 256) {
                std::fprintf(stderr, "quorvin_render_icon: bad size %s\n", argv[i]);
                return 2;
            }
            images.emplace_back(size, RenderPng(svg, size));
        }
        bytes = IcoFile(images);
    } else {
        const int size = ParseSize(argv[2]);
        if (size == 0) {
            std::fprintf(stderr, "quorvin_render_icon: bad size %s\n", argv[2]);
            return 2;
        }
        bytes = RenderPng(svg, size);
        out = argv[3];
    }
    if (bytes.isEmpty() || !WriteFile(out, bytes)) {
        std::fprintf(stderr, "quorvin_render_icon: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
