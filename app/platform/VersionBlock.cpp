#include "app/platform/VersionBlock.h"

#include "app/platform/ByteReader.h"

#include <QList>

#include <algorithm>

namespace {

constexpr qint64 HeaderSize = 6; // wLength, wValueLength, wType
constexpr quint16 TextType = 1;

qint64 Align4(qint64 offset)
{
    return (offset + 3) & ~qint64(3);
}

struct Node
{
    qint64 End = 0;
    QString Key;
    qint64 ValueBegin = 0;
    qint64 ValueBytes = 0;
    qint64 ChildrenBegin = 0;
};

// The node at `begin`, which must end no later than `limit`.
std::optional<Node> ParseNode(const ByteReader &bytes, qint64 begin, qint64 limit)
{
    const auto length = bytes.U16(begin);
    const auto valueLength = bytes.U16(begin + 2);
    const auto type = bytes.U16(begin + 4);
    if (!length || !valueLength || !type || *length < HeaderSize || *length > limit - begin)
        return std::nullopt;

    Node node;
    node.End = begin + *length;
    qint64 at = begin + HeaderSize;
    for (;;) {
        if (at + 2 > node.End)
            return std::nullopt; // key without its terminating zero
        const quint16 c = *bytes.U16(at);
        at += 2;
        if (c == 0)
            break;
        node.Key.append(QChar(c));
    }
    // Text values count UTF-16 units, binary ones bytes. Writers disagree about the
    // count, so the value is cut at the end of its node.
    node.ValueBegin = std::min(Align4(at), node.End);
    const qint64 declared = *type == TextType ? qint64(*valueLength) * 2 : qint64(*valueLength);
    node.ValueBytes = std::min(declared, node.End - node.ValueBegin);
    node.ChildrenBegin = std::min(Align4(node.ValueBegin + node.ValueBytes), node.End);
    return node;
}

std::optional<Node> FindChild(const ByteReader &bytes, const Node &parent, QStringView key)
{
    qint64 at = parent.ChildrenBegin;
    while (at + HeaderSize <= parent.End) {
        const std::optional<Node> child = ParseNode(bytes, at, parent.End);
        if (!child)
            return std::nullopt;
        if (QStringView(child->Key).compare(key, Qt::CaseInsensitive) == 0)
            return child;
        at = Align4(child->End); // a node is at least six bytes long: the walk moves on
    }
    return std::nullopt;
}

std::optional<Node> FindNode(const ByteReader &bytes, QStringView path)
{
    std::optional<Node> node = ParseNode(bytes, 0, bytes.Size());
    const QList<QStringView> keys = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (QStringView key : keys) {
        if (!node)
            break;
        node = FindChild(bytes, *node, key);
    }
    return node;
}

} // namespace

namespace VersionBlock {

QString TableName(quint32 translation)
{
    const QString hex = QStringLiteral("%1").arg(translation, 8, 16, QLatin1Char('0')).toUpper();
    return hex.right(4) + hex.left(4);
}

std::optional<QByteArray> Value(QByteArrayView block, QStringView path)
{
    const ByteReader bytes(block);
    const std::optional<Node> node = FindNode(bytes, path);
    if (!node)
        return std::nullopt;
    return block.sliced(node->ValueBegin, node->ValueBytes).toByteArray();
}

std::optional<QString> Text(QByteArrayView block, QStringView path)
{
    const ByteReader bytes(block);
    const std::optional<Node> node = FindNode(bytes, path);
    if (!node)
        return std::nullopt;
    QString text;
    for (qint64 at = node->ValueBegin; at + 2 <= node->ValueBegin + node->ValueBytes; at += 2) {
        const quint16 c = *bytes.U16(at);
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    return text;
}

} // namespace VersionBlock
