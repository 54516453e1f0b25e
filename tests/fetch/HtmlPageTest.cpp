#include "fetch/HtmlPage.h"

#include <QTest>

class HtmlPageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void knowsAPageByItsMediaType_data();
    void knowsAPageByItsMediaType();
    void knowsAPageByItsFileName_data();
    void knowsAPageByItsFileName();
    void readsTheTitleAsPlainText_data();
    void readsTheTitleAsPlainText();
    void looksForTheTitleOnlyInTheBytesItIsGiven();
};

void HtmlPageTest::knowsAPageByItsMediaType_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QByteArray>("charset");

    QTest::newRow("text/html") << QByteArray("text/html") << true << QByteArray();
    QTest::newRow("in capitals, with a charset")
        << QByteArray("TEXT/HTML; charset=Shift_JIS") << true << QByteArray("Shift_JIS");
    QTest::newRow("a quoted charset after another parameter")
        << QByteArray("text/html;level=1 ; Charset = \"EUC-JP\"") << true << QByteArray("EUC-JP");
    QTest::newRow("blanks around the media type")
        << QByteArray("text/html ;") << true << QByteArray();
    QTest::newRow("XHTML is data") << QByteArray("application/xhtml+xml") << false << QByteArray();
    QTest::newRow("text/plain is data")
        << QByteArray("text/plain; charset=utf-8") << false << QByteArray("utf-8");
    QTest::newRow("a type that only begins like it")
        << QByteArray("text/htmlx") << false << QByteArray();
    QTest::newRow("no Content-Type") << QByteArray() << false << QByteArray();
}

void HtmlPageTest::knowsAPageByItsMediaType()
{
    QFETCH(QByteArray, contentType);
    QFETCH(bool, html);
    QFETCH(QByteArray, charset);
    QCOMPARE(HtmlPage::IsHtml(contentType), html);
    QCOMPARE(HtmlPage::Charset(contentType), charset);
}

void HtmlPageTest::knowsAPageByItsFileName_data()
{
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<bool>("page");

    QTest::newRow("a data file") << QByteArray("H20261214.csv") << false;
    QTest::newRow(".html") << QByteArray("index.html") << true;
    QTest::newRow(".HTML") << QByteArray("INDEX.HTML") << true;
    QTest::newRow(".htm") << QByteArray("news.htm") << true;
    QTest::newRow(".Htm") << QByteArray("news.Htm") << true;
    QTest::newRow("html without its dot") << QByteArray("pagehtml") << false;
    QTest::newRow(".html in the middle") << QByteArray("a.html.csv") << false;
    QTest::newRow(".xhtml") << QByteArray("a.xhtml") << false;
}

void HtmlPageTest::knowsAPageByItsFileName()
{
    QFETCH(QByteArray, fileName);
    QFETCH(bool, page);
    QCOMPARE(HtmlPage::NamesPage(fileName), page);
}

void HtmlPageTest::readsTheTitleAsPlainText_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("headerCharset");
    QTest::addColumn<QString>("title");

    const QByteArray maintenanceSjis = "\x83\x81\x83\x93\x83\x65\x83\x69\x83\x93\x83\x58\x92\x86";
    const QString maintenance = QStringLiteral("メンテナンス中");

    QTest::newRow("a plain title") << QByteArray("<html><head><title>Session expired</title>")
                                   << QByteArray() << QStringLiteral("Session expired");
    QTest::newRow("no title") << QByteArray("<html><body>Please log in</body></html>")
                              << QByteArray() << QString();
    QTest::newRow("an empty title")
        << QByteArray("<title> \n </title>") << QByteArray() << QString();
    QTest::newRow("tag names in capitals, with attributes")
        << QByteArray("<HTML><TITLE lang=\"en\">Closed</TITLE>") << QByteArray()
        << QStringLiteral("Closed");
    QTest::newRow("a tag that only begins like title is not it")
        << QByteArray("<titlebar>x</titlebar><title>Real</title>") << QByteArray()
        << QStringLiteral("Real");
    QTest::newRow("a title in a comment is not the title")
        << QByteArray("<!-- <title>Old</title> --><title>New</title>") << QByteArray()
        << QStringLiteral("New");
    QTest::newRow("references decoded, unknown ones left")
        << QByteArray("<title>A &amp; B &lt;C&gt; &quot;D&quot; &apos;E&apos; &#72;&#x49; &copy; "
                      "& F</title>")
        << QByteArray() << QStringLiteral("A & B <C> \"D\" 'E' HI &copy; & F");
    QTest::newRow("an escaped tag stays as text, a real one goes")
        << QByteArray("<title>&lt;b&gt;Hello <b>World</b></title>") << QByteArray()
        << QStringLiteral("<b>Hello World");
    QTest::newRow("a lone less-than sign stays")
        << QByteArray("<title>1 < 2</title>") << QByteArray() << QStringLiteral("1 < 2");
    QTest::newRow("white space, no-break spaces and controls made one space")
        << QByteArray("<title>\r\n  Under\tmaintenance&nbsp;&nbsp;&#1;until\x7f"
                      "09:00\n</title>")
        << QByteArray() << QStringLiteral("Under maintenance until 09:00");
    QTest::newRow("references to nothing that may stand in text")
        << QByteArray("<title>a&#0;b&#xD800;c&#x110000;d&#99999999999;</title>") << QByteArray()
        << QStringLiteral("a\uFFFDb\uFFFDc\uFFFDd\uFFFD");
    QTest::newRow("cut to 80 characters") << "<title>" + QByteArray(100, 'x') + "</title>"
                                          << QByteArray() << QString(79, u'x') + u'…';
    QTest::newRow("exactly 80 characters stay whole")
        << "<title>" + QByteArray(80, 'y') + "</title>" << QByteArray() << QString(80, u'y');
    QTest::newRow("a pair of surrogates is one character and never cut in two")
        << "<title>" + QByteArray(78, 'z') + QStringLiteral("😀😀😀").toUtf8() + "</title>"
        << QByteArray() << QString(78, u'z') + QStringLiteral("😀…");
    QTest::newRow("a title without its end tag runs to the end of the bytes")
        << QByteArray("<title>Maintenance until") << QByteArray()
        << QStringLiteral("Maintenance until");
    QTest::newRow("Shift_JIS named by the header")
        << "<title>" + maintenanceSjis + "</title>" << QByteArray("Shift_JIS") << maintenance;
    QTest::newRow("Shift_JIS named by a meta charset")
        << "<head><meta charset=\"shift_jis\"><title>" + maintenanceSjis + "</title>"
        << QByteArray() << maintenance;
    QTest::newRow("Windows-31J named by a meta http-equiv")
        << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Windows-31J\">"
           "<title>" +
               maintenanceSjis + "</title>"
        << QByteArray() << maintenance;
#ifndef Q_OS_WIN // Qt without ICU (the Windows build) decodes no EUC-JP
    QTest::newRow("EUC-JP, which Qt decodes")
        << QByteArray("<title>\xa5\xe1\xa5\xf3\xa5\xc6\xa5\xca\xa5\xf3\xa5\xb9\xc3\xe6</title>")
        << QByteArray("EUC-JP") << maintenance;
#endif
    QTest::newRow("the header's charset before the page's")
        << "<meta charset=\"utf-8\"><title>" + maintenanceSjis + "</title>"
        << QByteArray("shift_jis") << maintenance;
    QTest::newRow("a UTF-8 byte-order mark before any charset named")
        << "\xEF\xBB\xBF<title>" + maintenance.toUtf8() + "</title>" << QByteArray("shift_jis")
        << maintenance;
    QTest::newRow("an unknown charset reads as UTF-8")
        << "<title>" + maintenance.toUtf8() + "</title>" << QByteArray("x-no-such-charset")
        << maintenance;
    QTest::newRow("UTF-16 named for a page read byte by byte reads as UTF-8")
        << QByteArray("<title>Closed</title>") << QByteArray("utf-16") << QStringLiteral("Closed");
    QTest::newRow("bytes that are not UTF-8 are replaced")
        << QByteArray("<title>a\xff\xfe b</title>") << QByteArray()
        << QStringLiteral("a\uFFFD\uFFFD b");
}

void HtmlPageTest::readsTheTitleAsPlainText()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, headerCharset);
    QFETCH(QString, title);
    QCOMPARE(HtmlPage::Title(page, headerCharset), title);
}

// The client hands over at most ScanBytes; a title after them is not looked for.
void HtmlPageTest::looksForTheTitleOnlyInTheBytesItIsGiven()
{
    const QByteArray page = "<html><head><script>" + QByteArray(HtmlPage::ScanBytes, ' ') +
                            "</script><title>Late</title>";
    QCOMPARE(HtmlPage::Title(page.first(HtmlPage::ScanBytes), {}), QString());
    QCOMPARE(HtmlPage::Title(page, {}), QStringLiteral("Late"));
    QCOMPARE(HtmlPage::ResultText(QStringLiteral("words"), QString()), QStringLiteral("words"));
    QCOMPARE(HtmlPage::ResultText(QStringLiteral("words"), QStringLiteral("Late")),
             QStringLiteral("words: Late"));
}

QTEST_APPLESS_MAIN(HtmlPageTest)
#include "HtmlPageTest.moc"
