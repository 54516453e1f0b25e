// quorvin-siteroot-check <value file> <answer file>: the settings dialog's check of a site
// root (SiteUrlCheck::SiteRoot) for the value given when configuring
// (-DQUORVIN_SITE_ROOT). The value file holds the value as CMake has it, in UTF-8; the
// check takes it as the dialog takes typed text, in Shift-JIS. The answer file gets three
// lines: "ok", the value as the program builds it in (the contents of a C string literal
// of its Shift-JIS bytes, every byte but letters, digits, "/", ".", ":" and "-" as an
// octal escape, so that no shell or build tool reads anything into it) and the value as
// text; or two: "refused" and the dialog's message. The exit status is 0 for either
// answer, 2 when a file cannot be read or written.

#include "settings/SiteUrlCheck.h"
#include "util/SjisCodec.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <cstdio>

namespace {

// Bytes as the contents of a C string literal that any build tool passes on unchanged.
QByteArray Literal(const QByteArray &bytes)
{
    QByteArray literal;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
            b == '/' || b == '.' || b == ':' || b == '-') {
            literal += c;
        } else {
            // Three octal digits: an escape never takes in the character after it.
            literal += '\\';
            literal += char('0' + (b >> 6));
            literal += char('0' + ((b >> 3) & 7));
            literal += char('0' + (b & 7));
        }
    }
    return literal;
}

QByteArray Answer(const QByteArray &value)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(value);
    if (decoder.hasError())
        return "refused\nThe value is not UTF-8 text.\n";
    const std::optional<QByteArray> sjis = SjisCodec::FromUnicode(text);
    if (!sjis)
        return "refused\n" + SjisCodec::UnmappableMessage(text).toUtf8() + '\n';
    const Result<QByteArray> root = SiteUrlCheck::SiteRoot(*sjis);
    if (!root)
        return "refused\n" + root.error().toUtf8() + '\n';
    return "ok\n" + Literal(*root) + '\n' + SjisCodec::ToUnicode(*root).toUtf8() + '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        fprintf(stderr, "usage: quorvin-siteroot-check <value file> <answer file>\n");
        return 2;
    }
    QFile in(arguments.at(1));
    if (!in.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "cannot read %s\n", qPrintable(arguments.at(1)));
        return 2;
    }
    const QByteArray answer = Answer(in.readAll());
    QFile out(arguments.at(2));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(answer) != answer.size() || !out.flush()) {
        fprintf(stderr, "cannot write %s\n", qPrintable(arguments.at(2)));
        return 2;
    }
    return 0;
}
