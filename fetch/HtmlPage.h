#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A web page where a data file was asked for. A members-only site may answer an expired
// session or its maintenance with an HTML page and status 200; saved under the data
// file's name it would pass for the day's data. Such a reply is known by its
// Content-Type, and its title tells the user what the site said.
class HtmlPage
{
public:
    // How much of a page's start is kept, in memory only, to find its title: a huge page
    // costs no more than this.
    static constexpr qsizetype ScanBytes = 8 * 1024;
    // The longest title shown, in characters, its last one "…" when it was cut.
    static constexpr int MaxTitleChars = 80;
    // The words of a row's result in the core's English; the title follows after ": ".
    static constexpr const char *Words = "an HTML page came instead of the data";

    // The media type of the Content-Type value is text/html, letter case and parameters
    // ignored.
    static bool IsHtml(QByteArrayView contentType);
    // The file name ends in ".htm" or ".html", letter case ignored: a page is the data
    // asked for.
    static bool NamesPage(QByteArrayView fileName);
    // The "charset" parameter of a Content-Type value, without quotes; empty when none.
    static QByteArray Charset(QByteArrayView contentType);
    // The title of a page from the first bytes of its body, as plain text: tags stripped,
    // the character references &amp; &lt; &gt; &quot; &apos; &nbsp; and numeric ones
    // decoded (others left as they are), control characters and runs of white space made
    // one space, cut to MaxTitleChars. Decoded from a UTF-8 byte-order mark, else from
    // `headerCharset`, else from the charset a <meta> names, when it is a Shift-JIS name
    // or one Qt knows; else as UTF-8, with U+FFFD for bytes that are not UTF-8. Empty
    // when the bytes hold no <title>, and when its text is blank.
    static QString Title(QByteArrayView start, QByteArrayView headerCharset);
    // "<words>: <title>", or the words alone when there is no title.
    static QString ResultText(const QString &words, const QString &title);
};
