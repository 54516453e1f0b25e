#include "app/platform/FramePosValues.h"

#include "util/StrParse.h"

namespace {

constexpr int FieldCount = 9;

bool IsBlank(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

// A quoted field from `pos`, which holds the opening quote; leaves `pos` after the
// closing quote, or at the end when there is none.
QByteArray QuotedField(const QByteArray &text, qsizetype end, qsizetype &pos)
{
    QByteArray field;
    ++pos;
    while (pos < end) {
        if (text[pos] == '"') {
            if (pos + 1 < end && text[pos + 1] == '"') {
                field += '"';
                pos += 2;
                continue;
            }
            ++pos;
            return field;
        }
        field += text[pos++];
    }
    return field;
}

} // namespace

QList<QByteArray> SplitCommaText(const QByteArray &text)
{
    QList<QByteArray> fields;
    const qsizetype nul = text.indexOf('\0');
    const qsizetype end = nul < 0 ? text.size() : nul;
    qsizetype pos = 0;
    while (pos < end && IsBlank(text[pos]))
        ++pos;
    while (pos < end) {
        if (text[pos] == '"') {
            fields.append(QuotedField(text, end, pos));
        } else {
            const qsizetype start = pos;
            while (pos < end && !IsBlank(text[pos]) && text[pos] != ',')
                ++pos;
            fields.append(text.mid(start, pos - start));
        }
        while (pos < end && IsBlank(text[pos]))
            ++pos;
        if (pos < end && text[pos] == ',') {
            ++pos;
            while (pos < end && IsBlank(text[pos]))
                ++pos;
        }
    }
    return fields;
}

std::optional<int> ParseWholeNumber(const QByteArray &field)
{
    StrParse::TCursor at(field);
    const bool negative = at.TakeSign();
    const StrParse::TNumber n = at.Decimal(qint64(1) << 31);
    if (!n.Ok() || !at.AtEnd())
        return std::nullopt;
    return StrParse::SignedInt(negative, n.Value);
}

bool FlagOf(std::optional<int> field)
{
    return (static_cast<unsigned>(field.value_or(1)) & 0xFFu) != 0;
}

QByteArray FormatFormPos(const TFormPos &pos)
{
    QByteArray text;
    for (int value :
         {pos.Left, pos.Top, pos.Right, pos.Bottom, pos.MinX, pos.MinY, pos.MaxX, pos.MaxY}) {
        text += QByteArray::number(value) + ',';
    }
    return text + QByteArray::number(pos.WindowState);
}

std::optional<TStoredFormPos> ParseFormPos(const QByteArray &text)
{
    const QList<QByteArray> fields = SplitCommaText(text);
    if (fields.size() < FieldCount)
        return std::nullopt;
    TStoredFormPos stored;
    for (size_t i = 0; i < stored.Fields.size(); ++i)
        stored.Fields[i] = ParseWholeNumber(fields[qsizetype(i)]);
    stored.WindowState = fields[8];
    return stored;
}

QByteArray FormatBandPos(const TBandPos &pos)
{
    QByteArray text;
    for (int value : {pos.Visible ? 1 : 0, pos.Docked ? 1 : 0, pos.Top, pos.Left, pos.FloatWidth,
                      pos.FloatHeight, pos.DockWidth, pos.DockHeight}) {
        text += QByteArray::number(value) + ',';
    }
    return text + pos.Container;
}

std::optional<TStoredBandPos> ParseBandPos(const QByteArray &text)
{
    const QList<QByteArray> fields = SplitCommaText(text);
    if (fields.size() < FieldCount)
        return std::nullopt;
    TStoredBandPos stored;
    for (size_t i = 0; i < stored.Fields.size(); ++i)
        stored.Fields[i] = ParseWholeNumber(fields[qsizetype(i)]);
    stored.Container = fields[8];
    return stored;
}
