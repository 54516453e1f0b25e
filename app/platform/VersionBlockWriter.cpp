#include "app/platform/VersionBlockWriter.h"

#include <QtEndian>

namespace {

constexpr quint16 BinaryType = 0;
constexpr quint16 TextType = 1;

void Put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void Put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void PadTo4(QByteArray &out)
{
    while (out.size() % 4 != 0)
        out.append('\0');
}

void PutText(QByteArray &out, const QString &text)
{
    for (QChar c : text)
        Put16(out, c.unicode());
    Put16(out, 0);
}

// One node: header, key, value and children, each part aligned to four bytes. The
// length counts everything up to the end of the last child, without trailing padding.
QByteArray Node(const QString &key, quint16 type, quint16 valueLength, const QByteArray &value,
                const QList<QByteArray> &children = {})
{
    QByteArray out;
    Put16(out, 0);
    Put16(out, valueLength);
    Put16(out, type);
    PutText(out, key);
    if (!value.isEmpty()) {
        PadTo4(out);
        out.append(value);
    }
    for (const QByteArray &child : children) {
        PadTo4(out);
        out.append(child);
    }
    qToLittleEndian(static_cast<quint16>(out.size()), out.data());
    return out;
}

QByteArray TextNode(const QString &key, const QString &text)
{
    QByteArray value;
    PutText(value, text);
    return Node(key, TextType, static_cast<quint16>(text.size() + 1), value);
}

QByteArray FixedInfo(const TVersionBlockFields &f)
{
    QByteArray out;
    Put32(out, 0xFEEF04BD); // signature
    Put32(out, 0x00010000); // structure version 1.0
    Put32(out, quint32(f.FileVersion[0]) << 16 | f.FileVersion[1]);
    Put32(out, quint32(f.FileVersion[2]) << 16 | f.FileVersion[3]);
    Put32(out, quint32(f.ProductVersion[0]) << 16 | f.ProductVersion[1]);
    Put32(out, quint32(f.ProductVersion[2]) << 16 | f.ProductVersion[3]);
    Put32(out, 0x3F); // flags mask
    Put32(out, 0);    // flags
    Put32(out, f.FileOs);
    Put32(out, f.FileType);
    Put32(out, 0); // subtype
    Put32(out, 0); // date, high
    Put32(out, 0); // date, low
    return out;
}

} // namespace

namespace VersionBlockWriter {

QByteArray Build(const TVersionBlockFields &fields)
{
    QList<QByteArray> children;
    if (!fields.StringTables.isEmpty()) {
        QList<QByteArray> tables;
        for (const TVersionBlockFields::StringTable &table : fields.StringTables) {
            QList<QByteArray> strings;
            for (const auto &[key, text] : table.Strings)
                strings.append(TextNode(key, text));
            tables.append(Node(table.Name, TextType, 0, {}, strings));
        }
        children.append(Node(QStringLiteral("StringFileInfo"), TextType, 0, {}, tables));
    }
    if (fields.HasTranslationTable) {
        QByteArray entries;
        for (quint32 translation : fields.Translations)
            Put32(entries, translation);
        const QByteArray var = Node(QStringLiteral("Translation"), BinaryType,
                                    static_cast<quint16>(entries.size()), entries);
        children.append(Node(QStringLiteral("VarFileInfo"), TextType, 0, {}, {var}));
    }
    const QByteArray fixed = FixedInfo(fields);
    QByteArray block = Node(QStringLiteral("VS_VERSION_INFO"), BinaryType,
                            static_cast<quint16>(fixed.size()), fixed, children);
    // Lengths are 16 bits wide; every node lies inside the root.
    if (block.size() > 0xFFFF)
        return {};
    return block;
}

} // namespace VersionBlockWriter
