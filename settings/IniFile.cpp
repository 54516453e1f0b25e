#include "settings/IniFile.h"

#include "settings/PrivateFolder.h"
#include "util/SjisCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <cerrno>
#include <sys/stat.h>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Neither blanks, '=', '[' nor ';' can be the second byte of a double-byte character,
// so trimming and splitting on bytes is safe for Shift-JIS.
QByteArray Trim(const QByteArray &bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && IsBlank(bytes[begin]))
        ++begin;
    while (end > begin && IsBlank(bytes[end - 1]))
        --end;
    return bytes.mid(begin, end - begin);
}

// ASCII letters folded; the second byte of a double-byte character is left alone, since
// 0x41-0x5A there belong to other characters than 0x61-0x7A.
QByteArray Fold(const QByteArray &name)
{
    QByteArray folded = name;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const auto c = static_cast<unsigned char>(folded[i]);
        if (SjisCodec::IsLeadByte(c))
            ++i;
        else if (c >= 'A' && c <= 'Z')
            folded[i] = char(c - 'A' + 'a');
    }
    return folded;
}

// The longest head of `value` of at most MaxValueBytes bytes that does not split a character.
QByteArray Cut(const QByteArray &value)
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
    return value.left(end);
}

QByteArray Content(const QByteArray &raw)
{
    qsizetype end = raw.size();
    if (end > 0 && raw[end - 1] == '\n') {
        --end;
        if (end > 0 && raw[end - 1] == '\r')
            --end;
    }
    return raw.left(end);
}

QByteArray OneLine(QByteArray value)
{
    for (char &c : value) {
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    }
    return value;
}

QString WriteError(const QString &path)
{
    return QStringLiteral("%1 に書き込めません").arg(QFileInfo(path).absoluteFilePath());
}

QString ReadError(const QString &path)
{
    return QStringLiteral("%1 を読み込めません").arg(QFileInfo(path).absoluteFilePath());
}

bool IsMissing(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return false;
    return errno == ENOENT || errno == ENOTDIR;
}

} // namespace

IniFile::Line IniFile::ParseLine(const QByteArray &raw)
{
    Line line;
    line.raw = raw;
    const QByteArray content = Content(raw);
    qsizetype start = 0;
    while (start < content.size() && IsBlank(content[start]))
        ++start;
    if (start == content.size())
        return line;
    if (content[start] == '[') {
        const qsizetype close = content.lastIndexOf(']');
        if (close > start) {
            line.kind = Line::Header;
            line.name = Trim(content.mid(start + 1, close - start - 1));
            line.folded = Fold(line.name);
            return line;
        }
    }
    if (content[start] == ';')
        return line;
    const qsizetype eq = content.indexOf('=', start);
    if (eq >= 0) {
        line.kind = Line::Key;
        line.name = Trim(content.mid(start, eq - start));
        line.folded = Fold(line.name);
    }
    return line;
}

IniFile IniFile::FromBytes(const QByteArray &bytes)
{
    IniFile ini;
    const qsizetype firstBreak = bytes.indexOf('\n');
    if (firstBreak >= 0 && (firstBreak == 0 || bytes[firstBreak - 1] != '\r'))
        ini.m_eol = "\n";

    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype next = bytes.indexOf('\n', pos);
        next = next < 0 ? bytes.size() : next + 1;
        Line line = ParseLine(bytes.mid(pos, next - pos));
        if (line.kind == Line::Header)
            ini.m_sections.append(Section{line.folded, {}, true});
        ini.m_sections.last().lines.append(std::move(line));
        pos = next;
    }
    ini.Reindex();
    return ini;
}

QByteArray IniFile::ToBytes() const
{
    QByteArray bytes;
    for (const Section &section : m_sections) {
        for (const Line &line : section.lines)
            bytes += line.raw;
    }
    return bytes;
}

std::optional<IniFile> IniFile::Load(const QString &path, QString *error)
{
    if (IsMissing(path))
        return IniFile{};
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = ReadError(path);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = ReadError(path);
        return std::nullopt;
    }
    return FromBytes(bytes);
}

bool IniFile::Save(const QString &path, QString *error) const
{
    const auto fail = [&] {
        if (error)
            *error = WriteError(path);
        return false;
    };
    if (!EnsurePrivateFolder(QFileInfo(path).absolutePath()))
        return fail();
    const bool isNew = IsMissing(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    if (isNew)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = ToBytes();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return fail();
    }
    if (!file.commit())
        return fail();
    return true;
}

void IniFile::Reindex()
{
    // Files with a thousand item sections are read and written key by key.
    m_index.clear();
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].hasHeader && !m_index.contains(m_sections[i].folded))
            m_index.insert(m_sections[i].folded, i);
    }
}

const IniFile::Section *IniFile::FindSection(const QByteArray &folded) const
{
    const auto it = m_index.constFind(folded);
    return it == m_index.cend() ? nullptr : &m_sections[*it];
}

IniFile::Section *IniFile::FindSection(const QByteArray &folded)
{
    return const_cast<Section *>(std::as_const(*this).FindSection(folded));
}

bool IniFile::SectionExists(const QByteArray &section) const
{
    const Section *found = FindSection(Fold(section));
    if (!found)
        return false;
    return std::any_of(found->lines.begin(), found->lines.end(),
                       [](const Line &line) { return line.kind == Line::Key; });
}

QList<QByteArray> IniFile::SectionNames() const
{
    QList<QByteArray> names;
    for (const Section &section : m_sections) {
        if (section.hasHeader)
            names.append(section.lines.first().name);
    }
    return names;
}

std::optional<QByteArray> IniFile::Value(const QByteArray &section, const QByteArray &key) const
{
    const Section *found = FindSection(Fold(section));
    if (!found)
        return std::nullopt;
    const QByteArray foldedKey = Fold(key);
    for (const Line &line : found->lines) {
        if (line.kind == Line::Key && line.folded == foldedKey) {
            const QByteArray content = Content(line.raw);
            return Cut(Trim(content.mid(content.indexOf('=') + 1)));
        }
    }
    return std::nullopt;
}

QByteArray IniFile::Read(const QByteArray &section, const QByteArray &key,
                         const QByteArray &fallback) const
{
    return Value(section, key).value_or(fallback);
}

void IniFile::Write(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    const QByteArray text = OneLine(value);
    Section *found = FindSection(Fold(section));
    if (!found) {
        EndLastLine();
        Section added{Fold(section), {}, true};
        added.lines.append(ParseLine('[' + section + ']' + m_eol));
        added.lines.append(ParseLine(key + '=' + text + m_eol));
        m_index.insert(added.folded, m_sections.size());
        m_sections.append(std::move(added));
        return;
    }

    const QByteArray foldedKey = Fold(key);
    qsizetype insertAt = 1; // after the header unless the section has keys
    for (qsizetype i = 0; i < found->lines.size(); ++i) {
        Line &line = found->lines[i];
        if (line.kind != Line::Key)
            continue;
        if (line.folded != foldedKey) {
            insertAt = i + 1;
            continue;
        }
        // Keep the key as spelled and spaced in the file; only the value changes.
        const QByteArray content = Content(line.raw);
        const QByteArray ending = line.raw.mid(content.size());
        qsizetype valueStart = content.indexOf('=') + 1;
        if (Trim(content.mid(valueStart)) == text)
            return;
        while (valueStart < content.size() && IsBlank(content[valueStart]))
            ++valueStart;
        line.raw = content.left(valueStart) + text + ending;
        return;
    }
    Line &before = found->lines[insertAt - 1];
    if (!before.raw.endsWith('\n'))
        before.raw += m_eol;
    found->lines.insert(insertAt, ParseLine(key + '=' + text + m_eol));
}

void IniFile::EraseSection(const QByteArray &section)
{
    EraseSections({section});
}

void IniFile::EraseSections(const QList<QByteArray> &sections)
{
    QSet<QByteArray> folded;
    for (const QByteArray &section : sections)
        folded.insert(Fold(section));
    const auto erased = [&](const Section &s) { return s.hasHeader && folded.contains(s.folded); };
    if (m_sections.removeIf(erased) > 0)
        Reindex();
}

void IniFile::EndLastLine()
{
    for (auto it = m_sections.rbegin(); it != m_sections.rend(); ++it) {
        if (it->lines.isEmpty())
            continue;
        QByteArray &raw = it->lines.last().raw;
        if (!raw.endsWith('\n'))
            raw += m_eol;
        return;
    }
}
