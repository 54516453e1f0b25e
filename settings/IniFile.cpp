#include "settings/IniFile.h"

#include "settings/FileMessage.h"
#include "settings/IniText.h"
#include "settings/PrivateFolder.h"
#include "util/NativeFile.h"
#include "util/SjisCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

using namespace IniText;

namespace {

const QByteArray Utf8Bom = "\xEF\xBB\xBF";
const QByteArray Utf16LEBom = "\xFF\xFE";
const QByteArray Utf16BEBom = "\xFE\xFF";

// The longest head of `value` of at most MaxValueBytes bytes that does not split a character.
QByteArray Cut(QByteArray value)
{
    if (value.size() <= IniFile::MaxValueBytes)
        return value;
    qsizetype end = 0;
    while (end < value.size()) {
        const bool pair =
            SjisCodec::IsLeadByte(static_cast<unsigned char>(value[end])) && end + 1 < value.size();
        const qsizetype next = end + (pair ? 2 : 1);
        if (next > IniFile::MaxValueBytes)
            break;
        end = next;
    }
    value.truncate(end);
    return value;
}

// Only a LF ends a line here. A CR or a NUL inside a value stays: such a value can only
// have been read from a file (the dialogs refuse them), and it goes back as it was read.
QByteArray OneLine(QByteArray value)
{
    value.replace('\n', ' ');
    return value;
}

bool IsAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

qsizetype SlotsFor(qsizetype sections)
{
    qsizetype capacity = 16;
    while (capacity < sections + sections / 2 + 1)
        capacity *= 2;
    return capacity;
}

} // namespace

// One key line of a section, as offsets into the section's text.
struct IniFile::TLine
{
    qsizetype begin;      // first byte of the line
    qsizetype next;       // past its line end
    qsizetype equals;     // its '='
    qsizetype contentEnd; // before its CR LF
};

IniFile::IniFile() : m_begin{0}, m_erased{false}
{
    Rehash(SlotsFor(0));
}

IniFile IniFile::FromBytes(const QByteArray &bytes)
{
    IniFile ini;
    if (bytes.startsWith(Utf8Bom)) {
        ini.m_encoding = Encoding::Utf8Bom;
        ini.m_text = bytes.sliced(Utf8Bom.size());
    } else if (bytes.startsWith(Utf16LEBom) || bytes.startsWith(Utf16BEBom)) {
        const bool le = bytes.startsWith(Utf16LEBom);
        ini.m_encoding = le ? Encoding::Utf16LE : Encoding::Utf16BE;
        const QByteArray units = bytes.sliced(2);
        const auto encoding = le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        QStringDecoder decode(encoding, QStringConverter::Flag::Stateless);
        ini.m_text = QString(decode(units)).toUtf8();
        // Unpaired surrogates or an odd byte would not come back as they were.
        QStringEncoder encode(encoding, QStringConverter::Flag::Stateless);
        ini.m_lossy =
            decode.hasError() || QByteArray(encode(QString::fromUtf8(ini.m_text))) != units;
    } else {
        ini.m_text = bytes;
    }
    ini.Parse();
    return ini;
}

void IniFile::Parse()
{
    const qsizetype firstBreak = m_text.indexOf('\n');
    if (firstBreak >= 0 && (firstBreak == 0 || m_text[firstBreak - 1] != '\r'))
        m_eol = "\n";

    // Every header holds a '[': their count bounds the sections, so that nothing grows
    // by doubling while millions of lines are read.
    qsizetype brackets = 0;
    for (qsizetype at = 0; (at = FindByte(m_text, '[', at)) >= 0; ++at)
        ++brackets;
    m_begin.clear();
    m_begin.reserve(size_t(brackets + 1));
    m_begin.push_back(0);
    m_erased.assign(1, false);
    m_slots.assign(size_t(SlotsFor(brackets)), 0);
    m_used = 0;
    const char *text = m_text.constData();
    for (qsizetype pos = 0; pos < m_text.size();) {
        const TScan line = ScanLine(text + pos, m_text.size() - pos);
        if (line.header) {
            m_begin.push_back(quint32(pos));
            m_erased.push_back(false);
            IndexSection(Count() - 1, *line.header);
        }
        pos += line.next;
    }
}

QByteArray IniFile::ToBytes() const
{
    const QByteArray text = WorkingText();
    switch (m_encoding) {
    case Encoding::ShiftJis:
        return text;
    case Encoding::Utf8Bom:
        return Utf8Bom + text;
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        const bool le = m_encoding == Encoding::Utf16LE;
        QStringEncoder encode(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                              QStringConverter::Flag::Stateless);
        return (le ? Utf16LEBom : Utf16BEBom) + QByteArray(encode(QString::fromUtf8(text)));
    }
    }
    return text;
}

QByteArray IniFile::WorkingText() const
{
    if (m_own.isEmpty() && std::none_of(m_erased.begin(), m_erased.end(), [](bool e) { return e; }))
        return m_text;
    QByteArray text;
    text.reserve(m_text.size() + 1024);
    // Untouched sections that follow each other in the file are copied as one span.
    qsizetype spanBegin = -1;
    qsizetype spanEnd = -1;
    const auto flush = [&] {
        if (spanBegin >= 0)
            text.append(m_text.constData() + spanBegin, spanEnd - spanBegin);
        spanBegin = -1;
    };
    const qsizetype original = qsizetype(m_begin.size());
    for (qsizetype i = 0; i < Count(); ++i) {
        if (m_erased[size_t(i)])
            continue;
        if (i < original && !m_own.contains(i)) {
            const qsizetype begin = m_begin[size_t(i)];
            const qsizetype end = i + 1 < original ? m_begin[size_t(i) + 1] : m_text.size();
            if (spanBegin >= 0 && spanEnd == begin) {
                spanEnd = end;
            } else {
                flush();
                spanBegin = begin;
                spanEnd = end;
            }
            continue;
        }
        flush();
        text += m_own.value(i);
    }
    flush();
    return text;
}

Result<IniFile> IniFile::Load(const QString &path)
{
    using TOutcome = NativeFile::TRead::TOutcome;
    const NativeFile::TRead read = NativeFile::ReadRegularFile(path, MaxFileBytes);
    switch (read.Outcome) {
    case TOutcome::Read:
        return FromBytes(read.Bytes);
    case TOutcome::Missing:
        return IniFile{}; // a missing file reads as an empty one
    case TOutcome::NotRegular:
        return Fail(QStringLiteral("Not a regular file"));
    case TOutcome::TooLarge:
        return Fail(QStringLiteral("File too large (over %1 MiB)").arg(MaxFileBytes >> 20));
    case TOutcome::Folder:
    case TOutcome::Failed:
        break;
    }
    return Fail(read.Reason);
}

Result<void> IniFile::Save(const QString &path) const
{
    const auto fail = [&](const QString &why) -> Result<void> {
        return Fail(FileMessage::CannotWrite(path, why));
    };
    if (m_lossy)
        return fail(QStringLiteral("UTF-16 として正しくない部分があるため、上書きしません"));
    if (const Result<void> made = EnsurePrivateFolder(QFileInfo(path).absolutePath()); !made)
        return fail(made.error());
    const bool isNew = NativeFile::Status(path).Kind == NativeFile::TKind::Missing;
    // Asked here so that the reason is the system's own words.
    if (!isNew) {
        if (const Result<void> writable = NativeFile::CheckWritable(path); !writable)
            return fail(writable.error());
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (isNew)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = ToBytes();
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(file.errorString());
    return Ok();
}

QByteArrayView IniFile::Text(qsizetype section) const
{
    if (!m_own.isEmpty()) {
        const auto it = m_own.constFind(section);
        if (it != m_own.cend())
            return *it;
    }
    const qsizetype original = qsizetype(m_begin.size());
    const qsizetype begin = m_begin[size_t(section)];
    const qsizetype end = section + 1 < original ? m_begin[size_t(section) + 1] : m_text.size();
    return QByteArrayView(m_text).sliced(begin, end - begin);
}

QByteArray &IniFile::OwnText(qsizetype section)
{
    auto it = m_own.find(section);
    if (it == m_own.end())
        it = m_own.insert(section, Text(section).toByteArray());
    return *it;
}

QByteArrayView IniFile::HeaderName(qsizetype section) const
{
    if (section == 0)
        return {};
    const QByteArrayView text = Text(section);
    return ScanLine(text.data(), text.size()).header.value_or(QByteArrayView());
}

// FNV-1a over the name with ASCII letters folded; in Shift-JIS the second byte of a
// double-byte character is taken as it is.
quint32 IniFile::Hash(QByteArrayView name) const
{
    const bool sjis = m_encoding == Encoding::ShiftJis;
    quint32 h = 2166136261u;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (sjis && IsLead(c) && i + 1 < name.size()) {
            h = (h ^ uchar(c)) * 16777619u;
            c = name[++i];
        } else {
            c = FoldAscii(c);
        }
        h = (h ^ uchar(c)) * 16777619u;
    }
    return h;
}

bool IniFile::SameName(QByteArrayView a, QByteArrayView b) const
{
    if (a.size() != b.size())
        return false;
    const bool sjis = m_encoding == Encoding::ShiftJis;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (sjis && IsLead(a[i]) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
        } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

void IniFile::Rehash(qsizetype capacity)
{
    m_slots.assign(size_t(capacity), 0);
    m_used = 0;
    for (qsizetype i = 1; i < Count(); ++i) {
        if (!m_erased[size_t(i)])
            IndexSection(i, HeaderName(i));
    }
}

// Makes `section`, whose name is `name`, findable by it unless a section of that name
// comes before it.
void IniFile::IndexSection(qsizetype section, QByteArrayView name)
{
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = Hash(name) & mask;; slot = (slot + 1) & mask) {
        const quint32 taken = m_slots[slot];
        if (taken == 0) {
            m_slots[slot] = quint32(section + 1);
            ++m_used;
            break;
        }
        if (SameName(HeaderName(taken - 1), name)) {
            // Every section of an erased name was erased: a new one takes the name over.
            if (m_erased[taken - 1])
                m_slots[slot] = quint32(section + 1);
            return;
        }
    }
    if (m_used * 4 > qsizetype(m_slots.size()) * 3)
        Rehash(qsizetype(m_slots.size()) * 2);
}

qsizetype IniFile::Find(QByteArrayView name) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = Hash(name) & mask;; slot = (slot + 1) & mask) {
        const quint32 taken = m_slots[slot];
        if (taken == 0)
            return -1;
        if (SameName(HeaderName(taken - 1), name))
            return m_erased[taken - 1] ? -1 : qsizetype(taken - 1);
    }
}

std::optional<IniFile::TLine> IniFile::FindKey(QByteArrayView text, QByteArrayView key) const
{
    std::optional<TLine> found;
    ForEachLine(text, [&](qsizetype begin, qsizetype next) {
        const QByteArrayView content = Content(text.sliced(begin, next - begin));
        const qsizetype eq = EqualsOf(content);
        if (eq >= 0 && SameName(Trim(content.first(eq)), key)) {
            found = TLine{begin, next, begin + eq, begin + content.size()};
            return false;
        }
        return true;
    });
    return found;
}

bool IniFile::HasKey(QByteArrayView text) const
{
    bool has = false;
    ForEachLine(text, [&](qsizetype begin, qsizetype next) {
        has = EqualsOf(Content(text.sliced(begin, next - begin))) >= 0;
        return !has;
    });
    return has;
}

// Names and values given to us are Shift-JIS; a Unicode file holds them as UTF-8.
QByteArray IniFile::ToWorking(const QByteArray &sjis) const
{
    if (m_encoding == Encoding::ShiftJis || IsAscii(sjis))
        return sjis;
    return SjisCodec::ToUnicode(sjis).toUtf8();
}

QByteArray IniFile::FromWorking(QByteArrayView text) const
{
    if (m_encoding == Encoding::ShiftJis || IsAscii(text))
        return text.toByteArray();
    return SjisCodec::FromUnicodeLossy(QString::fromUtf8(text));
}

bool IniFile::SectionExists(const QByteArray &section) const
{
    const qsizetype i = Find(ToWorking(section));
    return i >= 0 && HasKey(Text(i));
}

QList<QByteArray> IniFile::SectionNames() const
{
    QList<QByteArray> names;
    VisitSections([&](QByteArrayView name) { names.append(name.toByteArray()); });
    return names;
}

void IniFile::VisitSections(const std::function<void(QByteArrayView name)> &visit) const
{
    for (qsizetype i = 1; i < Count(); ++i) {
        if (!m_erased[size_t(i)])
            visit(NameOf(i));
    }
}

// A section's name as Shift-JIS; without a copy where the file is Shift-JIS or the
// name is ASCII.
QByteArrayView IniFile::NameOf(qsizetype section) const
{
    const QByteArrayView name = HeaderName(section);
    if (m_encoding == Encoding::ShiftJis || IsAscii(name))
        return name;
    m_nameBuffer = FromWorking(name);
    return m_nameBuffer;
}

std::optional<QByteArray> IniFile::Value(const QByteArray &section, const QByteArray &key) const
{
    const qsizetype i = Find(ToWorking(section));
    if (i < 0)
        return std::nullopt;
    const QByteArrayView text = Text(i);
    const std::optional<TLine> line = FindKey(text, ToWorking(key));
    if (!line)
        return std::nullopt;
    return Cut(
        FromWorking(Trim(text.sliced(line->equals + 1, line->contentEnd - line->equals - 1))));
}

QByteArray IniFile::Read(const QByteArray &section, const QByteArray &key,
                         const QByteArray &fallback) const
{
    return Value(section, key).value_or(fallback);
}

void IniFile::Write(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    const QByteArray text = OneLine(value);
    const QByteArray name = ToWorking(section);
    const QByteArray keyName = ToWorking(key);
    const QByteArray working = ToWorking(text);
    const qsizetype i = Find(name);
    if (i < 0) {
        EndLastLine();
        const qsizetype added = Count();
        m_own.insert(added, '[' + name + ']' + m_eol + keyName + '=' + working + m_eol);
        m_erased.push_back(false);
        IndexSection(added, name);
        return;
    }

    const QByteArrayView current = Text(i);
    if (const std::optional<TLine> line = FindKey(current, keyName)) {
        const QByteArrayView stored =
            Trim(current.sliced(line->equals + 1, line->contentEnd - line->equals - 1));
        // An unchanged value stays as it is, down to characters Shift-JIS lacks and
        // bytes that a value written anew could not hold.
        if (stored == working || FromWorking(stored) == value)
            return;
        // Keep the key as spelled and spaced in the file; only the value changes.
        const qsizetype valueStart = SkipBlanks(current.first(line->contentEnd), line->equals + 1);
        OwnText(i).replace(valueStart, line->contentEnd - valueStart, working);
        return;
    }

    // A new key goes after the section's last key, or right after its header.
    qsizetype insertAt = -1;
    ForEachLine(current, [&](qsizetype begin, qsizetype next) {
        if (insertAt < 0 || EqualsOf(Content(current.sliced(begin, next - begin))) >= 0)
            insertAt = next;
        return true;
    });
    QByteArray &own = OwnText(i);
    if (insertAt > 0 && own[insertAt - 1] != '\n') {
        own.insert(insertAt, m_eol);
        insertAt += m_eol.size();
    }
    own.insert(insertAt, keyName + '=' + working + m_eol);
}

void IniFile::EraseSection(const QByteArray &section)
{
    EraseSections({section});
}

void IniFile::EraseSections(const QList<QByteArray> &sections)
{
    QList<QByteArray> names;
    for (const QByteArray &section : sections)
        names.append(ToWorking(section));
    EraseSectionsWhere([&](QByteArrayView name) {
        const QByteArray working = ToWorking(name.toByteArray());
        return std::any_of(names.begin(), names.end(),
                           [&](const QByteArray &n) { return SameName(n, working); });
    });
}

void IniFile::EraseSectionsWhere(const std::function<bool(QByteArrayView name)> &erase)
{
    std::vector<quint32> doomed;
    for (qsizetype i = 1; i < Count(); ++i) {
        if (!m_erased[size_t(i)] && erase(NameOf(i)))
            doomed.push_back(quint32(i));
    }
    // Their texts stay: the name index still compares against them.
    for (const quint32 i : doomed)
        m_erased[i] = true;
}

void IniFile::EndLastLine()
{
    for (qsizetype i = Count() - 1; i >= 0; --i) {
        if (m_erased[size_t(i)])
            continue;
        const QByteArrayView text = Text(i);
        if (text.isEmpty())
            continue;
        if (!text.endsWith('\n'))
            OwnText(i) += m_eol;
        return;
    }
}
