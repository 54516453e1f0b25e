#include "about/HandPointCursor.h"
#include "about/TURLLabel.h"

#include <QBitmap>
#include <QDesktopServices>
#include <QTest>
#include <QUrl>

namespace {

const QColor Blue(0, 0, 255);
const QColor Black(0, 0, 0);
const QColor Aqua(0, 255, 255);
const QColor Red(255, 0, 0);

// A window with a link label and, beside it, somewhere else to point at.
struct LinkWindow
{
    explicit LinkWindow(const QString &caption)
    {
        window.resize(300, 100);
        link = new TURLLabel(&window);
        link->setObjectName(QStringLiteral("Link"));
        link->setGeometry(10, 10, 200, 20);
        link->setText(caption);
        link->SetFontColor(Blue);
        link->SetOpener([this](const QString &text) { Opened << text; });
        elsewhere = new QWidget(&window);
        elsewhere->setGeometry(10, 50, 200, 40);
        // The pointer starts away from the window, whatever the test before left.
        window.move(100, 100);
        QCursor::setPos(20, 20);
        window.show();
    }

    QPoint Inside() const { return link->rect().center(); }
    QPoint Outside() const { return link->mapFrom(&window, elsewhere->geometry().center()); }

    QWidget window;
    TURLLabel *link = nullptr;
    QWidget *elsewhere = nullptr;
    QStringList Opened;
};

} // namespace

class TestURLLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void handCursor();
    void pressOpens_data();
    void pressOpens();
    void colourStates_data();
    void colourStates();
    void formEventsComeBeforeTheLabelsReaction();
    void desktopReceivesTheLink_data();
    void desktopReceivesTheLink();

    // QDesktopServices hands links here instead of to a browser or mail program.
    void OpenUrl(const QUrl &url) { m_desktop.append(url); }

private:
    QList<QUrl> m_desktop;
};

void TestURLLabel::defaults()
{
    const TURLLabel link;
    QVERIFY(!link.Executable());
    QVERIFY(link.HotTrack());
    QCOMPARE(link.HotColor(), Aqua);
    QCOMPARE(link.PushedColor(), Red);
    QCOMPARE(link.cursor().shape(), Qt::BitmapCursor);
}

void TestURLLabel::handCursor()
{
    const QCursor cursor = TURLLabel().cursor();
    QCOMPARE(cursor.hotSpot(), QPoint(7, 1));
    const QImage bitmap = cursor.bitmap().toImage().convertToFormat(QImage::Format_Mono);
    const QImage mask = cursor.mask().toImage().convertToFormat(QImage::Format_Mono);
    QCOMPARE(bitmap.size(), QSize(32, 32));
    QCOMPARE(mask.size(), QSize(32, 32));
    // The hot spot is the black tip of the finger, with nothing drawn above it.
    const auto black = [&](int x, int y) { return bitmap.pixelColor(x, y) == Qt::black; };
    const auto opaque = [&](int x, int y) { return mask.pixelColor(x, y) == Qt::black; };
    QVERIFY(black(7, 1) && opaque(7, 1));
    for (int x = 0; x < 32; ++x)
        QVERIFY(!opaque(x, 0));
    // Two colours: black outline, white inside.
    QVERIFY(opaque(7, 3) && !black(7, 3));
}

void TestURLLabel::pressOpens_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("opened");

    QTest::newRow("a mail address gets mailto: in front")
        << QStringLiteral("a@b") << QStringLiteral("mailto:a@b");
    QTest::newRow("a mailto: link stays as it is")
        << QStringLiteral("mailto:a@b") << QStringLiteral("mailto:a@b");
    QTest::newRow("a capital MAILTO: gets a second, lower-case one")
        << QStringLiteral("MAILTO:a@b") << QStringLiteral("mailto:MAILTO:a@b");
    QTest::newRow("a web address stays as it is")
        << QStringLiteral("https://www.example.jp/quorvin/")
        << QStringLiteral("https://www.example.jp/quorvin/");
}

void TestURLLabel::pressOpens()
{
    QFETCH(QString, caption);
    QFETCH(QString, opened);
    LinkWindow w(caption);
    w.link->SetExecutable(true);
    QTest::mousePress(w.link, Qt::LeftButton, {}, w.Inside());
    QCOMPARE(w.Opened, QStringList{opened});
    QTest::mouseRelease(w.link, Qt::LeftButton, {}, w.Inside());
    QCOMPARE(w.Opened, QStringList{opened});
}

void TestURLLabel::colourStates_data()
{
    QTest::addColumn<bool>("hotTrack");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("opened");

    const auto steps = [](const char *list) {
        return QString::fromLatin1(list).split(QLatin1Char(' '));
    };
    QTest::newRow("pointing at it shows the hot colour")
        << true << true << steps("enter") << Aqua << 0;
    QTest::newRow("leaving brings back its colour")
        << true << true << steps("enter leave") << Blue << 0;
    QTest::newRow("a left press shows the pushed colour and opens")
        << true << true << steps("enter press-left") << Red << 1;
    QTest::newRow("a release inside shows the hot colour")
        << true << true << steps("enter press-left pointer-inside release-left") << Aqua << 1;
    QTest::newRow("press, drag out, release: opened on the press, colour as before")
        << true << true << steps("enter press-left pointer-outside release-left") << Blue << 1;
    QTest::newRow("press, drag out, leave, release")
        << true << true << steps("enter press-left pointer-outside leave release-left") << Blue
        << 1;
    QTest::newRow("a right press changes no colour and opens nothing")
        << true << true << steps("enter press-right pointer-inside release-right") << Aqua << 0;
    QTest::newRow("hot tracking off: a left press opens, the colour stays")
        << false << true << steps("enter press-left pointer-inside release-left") << Blue << 1;
    QTest::newRow("not executable: a left press only shows the pushed colour")
        << true << false << steps("enter press-left") << Red << 0;
    QTest::newRow("leaving before ever entering turns it black")
        << true << true << steps("leave") << Black << 0;
}

void TestURLLabel::colourStates()
{
    QFETCH(bool, hotTrack);
    QFETCH(bool, executable);
    QFETCH(QStringList, steps);
    QFETCH(QColor, colour);
    QFETCH(int, opened);

    LinkWindow w(QStringLiteral("https://www.example.jp/"));
    w.link->SetHotTrack(hotTrack);
    w.link->SetExecutable(executable);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    for (const QString &step : steps) {
        if (step == u"enter") {
            QTest::mouseMove(w.link, w.Inside());
            QTRY_VERIFY(w.link->underMouse());
        } else if (step == u"leave") {
            // The button may be held: the leave arrives as the platform reports it.
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(w.link, &leave);
        } else if (step == u"pointer-inside") {
            QCursor::setPos(w.link->mapToGlobal(w.Inside()));
        } else if (step == u"pointer-outside") {
            QCursor::setPos(w.link->mapToGlobal(w.Outside()));
        } else if (step == u"press-left") {
            QTest::mousePress(w.link, Qt::LeftButton, {}, w.Inside());
        } else if (step == u"press-right") {
            QTest::mousePress(w.link, Qt::RightButton, {}, w.Inside());
        } else if (step == u"release-left") {
            // The event says inside; where the pointer really is decides.
            QTest::mouseRelease(w.link, Qt::LeftButton, {}, w.Inside());
        } else if (step == u"release-right") {
            QTest::mouseRelease(w.link, Qt::RightButton, {}, w.Inside());
        } else {
            QFAIL(qPrintable(step));
        }
    }
    QCOMPARE(w.link->FontColor(), colour);
    QCOMPARE(w.Opened.size(), opened);
}

void TestURLLabel::formEventsComeBeforeTheLabelsReaction()
{
    LinkWindow w(QStringLiteral("a@b"));
    w.link->SetExecutable(true);
    QStringList seen;
    connect(w.link, &TURLLabel::OnMouseDown, this,
            [&](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
                seen << QStringLiteral("down %1 at %2,%3, %4 opened, colour %5")
                            .arg(int(button))
                            .arg(pos.x())
                            .arg(pos.y())
                            .arg(w.Opened.size())
                            .arg(w.link->FontColor().name());
            });
    connect(w.link, &TURLLabel::OnMouseUp, this,
            [&](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
                seen << QStringLiteral("up %1, colour %2")
                            .arg(int(button))
                            .arg(w.link->FontColor().name());
            });
    QCursor::setPos(w.link->mapToGlobal(w.Inside()));
    QTest::mousePress(w.link, Qt::RightButton, {}, QPoint(3, 4));
    QTest::mouseRelease(w.link, Qt::RightButton, {}, QPoint(3, 4));
    QTest::mousePress(w.link, Qt::LeftButton, {}, QPoint(5, 6));
    QTest::mouseRelease(w.link, Qt::LeftButton, {}, QPoint(5, 6));
    QCOMPARE(seen, (QStringList{QStringLiteral("down 2 at 3,4, 0 opened, colour #0000ff"),
                                QStringLiteral("up 2, colour #0000ff"),
                                QStringLiteral("down 1 at 5,6, 0 opened, colour #0000ff"),
                                QStringLiteral("up 1, colour #ff0000")}));
    QCOMPARE(w.Opened, QStringList{QStringLiteral("mailto:a@b")});
}

void TestURLLabel::desktopReceivesTheLink_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("web page") << QStringLiteral("https://www.example.jp/quorvin/")
                              << QUrl(QStringLiteral("https://www.example.jp/quorvin/"));
    QTest::newRow("mail address") << QStringLiteral("support@example.jp")
                                  << QUrl(QStringLiteral("mailto:support@example.jp"));
}

void TestURLLabel::desktopReceivesTheLink()
{
    QFETCH(QString, caption);
    QFETCH(QUrl, url);
    m_desktop.clear();
    for (const char *scheme : {"https", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "OpenUrl");
    TURLLabel link;
    link.setText(caption);
    link.SetExecutable(true);
    link.resize(200, 20);
    QTest::mousePress(&link, Qt::LeftButton, {}, QPoint(5, 5));
    for (const char *scheme : {"https", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    QCOMPARE(m_desktop, QList<QUrl>{url});
}

QTEST_MAIN(TestURLLabel)
#include "tst_URLLabel.moc"
