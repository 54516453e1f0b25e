#include "app/ProgressPanel.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

const QColor Background(200, 200, 200);
const QColor Navy(0, 0, 128);

// Paints a panel of the given width at the left of a wider image, so that whatever
// runs past the panel's right edge can be seen.
QImage PaintPanel(int width, const QString &text, qint64 received, qint64 length)
{
    QImage image(width + 60, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ProgressPanel::Paint(painter, QRect(0, 0, width, 20), Background, text, received, length);
    return image;
}

// Length of the navy run along the bottom row, where the text never reaches.
int BarLength(const QImage &image)
{
    int x = 0;
    while (x < image.width() && image.pixelColor(x, image.height() - 1) == Navy)
        ++x;
    return x;
}

bool HasRed(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                return true;
        }
    return false;
}

} // namespace

class TestProgressPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paint_data();
    void paint();
};

void TestProgressPanel::paint_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("bar");
    QTest::addColumn<bool>("textShown");

    QTest::newRow("an empty panel text draws the background alone")
        << 20 << QString() << qint64(3) << qint64(8) << 0 << false;
    QTest::newRow("an unknown size draws the background alone, never dividing by zero")
        << 20 << QStringLiteral("3") << qint64(3) << qint64(0) << 0 << false;
    QTest::newRow("3 of 8 bytes in 20 pixels is a bar of 8 (7.5 to even)")
        << 20 << QStringLiteral("3") << qint64(3) << qint64(8) << 8 << true;
    QTest::newRow("1 of 8 bytes in 20 pixels is a bar of 2 (2.5 to even)")
        << 20 << QStringLiteral("1") << qint64(1) << qint64(8) << 2 << true;
    QTest::newRow("half of the size covers half of the panel")
        << 50 << QStringLiteral("1024000") << qint64(1024000) << qint64(2048000) << 25 << true;
    QTest::newRow("more bytes than announced run past the panel's right edge")
        << 20 << QStringLiteral("12") << qint64(12) << qint64(8) << 30 << true;
}

void TestProgressPanel::paint()
{
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(qint64, received);
    QFETCH(qint64, length);
    QFETCH(int, bar);
    QFETCH(bool, textShown);

    const QImage image = PaintPanel(width, text, received, length);
    QCOMPARE(BarLength(image), bar);
    QCOMPARE(HasRed(image), textShown);
    // The background fills the panel beyond the bar, and nothing beyond the panel
    // except a bar that runs past it.
    const int y = image.height() - 1;
    if (bar < width)
        QCOMPARE(image.pixelColor(width - 1, y), Background);
    QCOMPARE(image.pixelColor(image.width() - 1, y), QColor(Qt::white));
}

QTEST_MAIN(TestProgressPanel)
#include "tst_ProgressPanel.moc"
