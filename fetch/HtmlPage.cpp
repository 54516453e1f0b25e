#include "fetch/HtmlPage.h"

#include "util/SjisCodec.h"

#include <QStringDecoder>

#include <optional>

namespace {

QByteArrayView TrimBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// The position of `what` in `text` from `from` on, ASCII letter case ignored; -1 if none.
qsizetype FindCaseless(QByteArrayView text, QByteArrayView what, qsizetype from)
{
    for (qsizetype i = from; i >= 0 && i + what.size() <= text.size(); ++i) {
        if (text.sliced(i, what.size()).compare(what, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool EndsTagName(char c)
{
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Where the tag `name` ("<title") starts from `from` on, -1 if nowhere; comments skipped.
qsizetype FindTag(QByteArrayView bytes, QByteArrayView name, qsizetype from)
{
    for (qsizetype i = bytes.indexOf('<', from); i >= 0; i = bytes.indexOf('<', i + 1)) {
        const QByteArrayView rest = bytes.sliced(i);
        if (rest.startsWith("<!--")) {
            const qsizetype end = bytes.indexOf("-->", i + 4);
            if (end < 0)
                return -1;
            i = end + 2;
            continue;
        }
        if (rest.size() > name.size() &&
            rest.first(name.size()).compare(name, Qt::CaseInsensitive) == 0 &&
            EndsTagName(rest[name.size()]))
            return i;
    }
    return -1;
}

bool IsCharsetByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

// The charset a <meta> tag names, as <meta charset="..."> or in the content of
// <meta http-equiv="Content-Type" content="text/html; charset=...">; empty when none does.
QByteArray MetaCharset(QByteArrayView bytes)
{
    for (qsizetype at = FindTag(bytes, "<meta", 0); at >= 0; at = FindTag(bytes, "<meta", at + 1)) {
        const qsizetype end = bytes.indexOf('>', at);
        const QByteArrayView tag = bytes.sliced(at, (end < 0 ? bytes.size() : end) - at);
        const qsizetype name = FindCaseless(tag, "charset", 0);
        if (name < 0)
            continue;
        qsizetype i = name + 7;
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t'))
            ++i;
        if (i >= tag.size() || tag[i] != '=')
            continue;
        ++i;
        while (i < tag.size() &&
               (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '"' || tag[i] == '\''))
            ++i;
        qsizetype last = i;
        while (last < tag.size() && IsCharsetByte(tag[last]))
            ++last;
        if (last > i)
            return tag.sliced(i, last - i).toByteArray();
    }
    return {};
}

// The bytes between <title> and </title>, or to the end of `bytes` when the end tag is not
// among them; nothing when there is no <title>.
std::optional<QByteArrayView> TitleBytes(QByteArrayView bytes)
{
    const qsizetype at = FindTag(bytes, "<title", 0);
    if (at < 0)
        return std::nullopt;
    const qsizetype open = bytes.indexOf('>', at);
    if (open < 0)
        return QByteArrayView();
    const qsizetype close = FindCaseless(bytes, "</title", open + 1);
    return bytes.sliced(open + 1, (close < 0 ? bytes.size() : close) - open - 1);
}

// The text of `bytes` in the charset named. Shift-JIS under any of its names is the
// program's own codec, so that it reads on every system; any other is Qt's, where it knows
// the name. A page whose <title> was found byte by byte is no UTF-16 or UTF-32 page,
// whatever it says.
QString Decode(QByteArrayView bytes, const QByteArray &charset)
{
    const QByteArray name = charset.trimmed().toLower();
    for (const char *sjis : {"shift_jis", "shift-jis", "sjis", "x-sjis", "ms_kanji", "csshiftjis",
                             "windows-31j", "cp932", "ms932"}) {
        if (name == sjis)
            return SjisCodec::ToUnicode(bytes.toByteArray());
    }
    if (!name.isEmpty() && !name.startsWith("utf-16") && !name.startsWith("utf-32")) {
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

// The text without its tags: a "<" followed by a letter, "/", "!" or "?" up to the next ">".
QString StripTags(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        const bool startsTag = c == u'<' && ((next.unicode() < 0x80 && next.isLetter()) ||
                                             next == u'/' || next == u'!' || next == u'?');
        if (!startsTag) {
            out += c;
            continue;
        }
        const qsizetype end = text.indexOf(u'>', i + 1);
        if (end < 0)
            break;
        i = end;
    }
    return out;
}

// The value of an ASCII digit in base 10 or 16; -1 for any other character.
int DigitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    return value < base ? value : -1;
}

// The code point of a numeric reference's digits, U+FFFD for none that may stand in text.
char32_t NumericReference(QStringView digits, int base)
{
    char32_t value = 0;
    for (const QChar c : digits) {
        value = value * char32_t(base) + char32_t(DigitValue(c, base));
        if (value > 0x10FFFF)
            return 0xFFFD;
    }
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF))
        return 0xFFFD;
    return value;
}

// The text with the references &amp; &lt; &gt; &quot; &apos; &nbsp;, &#nnn; and &#xhh;
// decoded; any other "&" stays as it is.
QString DecodeReferences(const QString &text)
{
    static const struct
    {
        const char16_t *Name;
        char16_t Char;
    } Named[] = {{u"amp;", u'&'},  {u"lt;", u'<'},    {u"gt;", u'>'},
                 {u"quot;", u'"'}, {u"apos;", u'\''}, {u"nbsp;", u'\u00a0'}};
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out += text[i];
            continue;
        }
        const QStringView rest = QStringView(text).sliced(i + 1);
        bool done = false;
        for (const auto &named : Named) {
            const QStringView name(named.Name);
            if (rest.startsWith(name)) {
                out += QChar(named.Char);
                i += name.size();
                done = true;
                break;
            }
        }
        if (done)
            continue;
        if (rest.startsWith(u'#')) {
            const bool hex = rest.size() > 1 && (rest[1] == u'x' || rest[1] == u'X');
            const int base = hex ? 16 : 10;
            const qsizetype first = hex ? 2 : 1;
            qsizetype last = first;
            while (last < rest.size() && DigitValue(rest[last], base) >= 0)
                ++last;
            if (last > first && last < rest.size() && rest[last] == u';') {
                const char32_t code = NumericReference(rest.sliced(first, last - first), base);
                out += QString::fromUcs4(&code, 1);
                i += last + 1;
                continue;
            }
        }
        out += u'&';
    }
    return out;
}

// The number of characters of `text`, a surrogate pair counted as one.
qsizetype CodePoints(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return count;
}

// One line of at most HtmlPage::MaxTitleChars characters: control characters and runs of
// white space become one space, and a longer text ends in "…".
QString Tidy(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    text = text.simplified();
    if (CodePoints(text) <= HtmlPage::MaxTitleChars)
        return text;
    qsizetype end = 0;
    for (int kept = 0; kept < HtmlPage::MaxTitleChars - 1; ++kept) {
        const bool pair =
            text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
    }
    QString cut = text.left(end);
    while (cut.endsWith(u' '))
        cut.chop(1);
    return cut + u'…';
}

} // namespace

bool HtmlPage::IsHtml(QByteArrayView contentType)
{
    const qsizetype semicolon = contentType.indexOf(';');
    const QByteArrayView media =
        TrimBlanks(semicolon < 0 ? contentType : contentType.first(semicolon));
    return media.compare("text/html", Qt::CaseInsensitive) == 0;
}

bool HtmlPage::NamesPage(QByteArrayView fileName)
{
    const auto endsWith = [fileName](QByteArrayView suffix) {
        return fileName.size() >= suffix.size() &&
               fileName.last(suffix.size()).compare(suffix, Qt::CaseInsensitive) == 0;
    };
    return endsWith(".htm") || endsWith(".html");
}

QByteArray HtmlPage::Charset(QByteArrayView contentType)
{
    qsizetype at = contentType.indexOf(';');
    while (at >= 0) {
        const qsizetype next = contentType.indexOf(';', at + 1);
        const QByteArrayView parameter =
            contentType.sliced(at + 1, (next < 0 ? contentType.size() : next) - at - 1);
        at = next;
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 ||
            TrimBlanks(parameter.first(equals)).compare("charset", Qt::CaseInsensitive) != 0)
            continue;
        QByteArrayView value = TrimBlanks(parameter.sliced(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.sliced(1, value.size() - 2);
        return value.toByteArray();
    }
    return {};
}

QString HtmlPage::Title(QByteArrayView start, QByteArrayView headerCharset)
{
    QByteArray charset = headerCharset.toByteArray();
    if (start.startsWith("\xEF\xBB\xBF")) {
        start = start.sliced(3);
        charset = "utf-8";
    } else if (charset.isEmpty()) {
        charset = MetaCharset(start);
    }
    const std::optional<QByteArrayView> bytes = TitleBytes(start);
    if (!bytes)
        return {};
    return Tidy(DecodeReferences(StripTags(Decode(*bytes, charset))));
}

QString HtmlPage::ResultText(const QString &words, const QString &title)
{
    return title.isEmpty() ? words : words + QStringLiteral(": ") + title;
}
