#include "ExeFixture.h"

#include "app/platform/TVerInf.h"
#include "app/platform/VersionBlockWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ExeFixture;

namespace {

// The program's OriginalFilename: with its extension on Windows, as the system shows it.
#ifdef Q_OS_WIN
#define QUARVIN_ORIGINAL_NAME "quarvin.exe"
#else
#define QUARVIN_ORIGINAL_NAME "quarvin"
#endif

constexpr quint32 UsUnicode = 0x04B00409;    // language 0x0409, code page 0x04B0
constexpr quint32 JapaneseSjis = 0x03A40411; // language 0x0411, code page 0x03A4

QStringList Empty()
{
    return QStringList(TVerInf::KeyCount, QString());
}

QStringList ValuesOf(const TVerInf &info)
{
    QStringList values;
    for (int i = 0; i < TVerInf::KeyCount; ++i)
        values << info.Values(i);
    return values;
}

QByteArray PeWith(const TVersionBlockFields &fields)
{
    return Pe(VersionBlockWriter::Build(fields)).Bytes;
}

QByteArray OneTable()
{
    return VersionBlockWriter::Build(Fields(UsUnicode, QStringLiteral("us")));
}

// The offset of the node whose key is `key` within a block.
qint64 NodeOf(const QByteArray &block, const QString &key)
{
    QByteArray utf16;
    for (QChar c : key + QChar(0))
        utf16 += QByteArray::fromRawData(reinterpret_cast<const char *>(&c), 2);
    const qint64 at = block.indexOf(utf16);
    return at < 0 ? -1 : at - 6;
}

} // namespace

class TVerInfTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writerLaysOutTheBlockAsAResourceCompilerDoes();
    void fields_data();
    void fields();
    void hostileFilesReadAsInvalid_data();
    void hostileFilesReadAsInvalid();
    void everyCutThroughTheBlockReadsAsInvalid_data();
    void everyCutThroughTheBlockReadsAsInvalid();
    void resourcesPastTwoGigabytes();
    void keys();

private:
    QString PathOf(const QByteArray &bytes);

    QTemporaryDir m_dir;
    int m_files = 0;
};

void TVerInfTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TVerInfTest::PathOf(const QByteArray &bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("file%1.exe").arg(m_files++));
    if (!Write(path, bytes))
        return {};
    return path;
}

void TVerInfTest::writerLaysOutTheBlockAsAResourceCompilerDoes()
{
    // What a resource compiler writes for
    //   FILEVERSION 1,2,3,4 / PRODUCTVERSION 1,2,3,4 / FILEFLAGSMASK 0x3f / FILEOS 0x4 /
    //   FILETYPE 0x1, a string table "040904B0" with "A" = "x" and "Comments" = "",
    //   and the translation 0x409, 0x4B0.
    const QByteArray expected = QByteArray::fromHex(
        "080134000000560053005f00560045005200530049004f004e005f0049004e0046004f000000"
        "0000bd04effe00000100020001000400030002000100040003003f0000000000000004000000"
        "0100000000000000000000000000000066000000010053007400720069006e00670046006900"
        "6c00650049006e0066006f000000420000000100300034003000390030003400420030000000"
        "100002000100410000000000780000001a000100010043006f006d006d0065006e0074007300"
        "000000000000440000000100560061007200460069006c00650049006e0066006f0000000000"
        "2400040000005400720061006e0073006c006100740069006f006e00000000000904b004");
    TVersionBlockFields fields;
    fields.FileVersion = {1, 2, 3, 4};
    fields.ProductVersion = {1, 2, 3, 4};
    fields.StringTables = {
        {QStringLiteral("040904B0"),
         {{QStringLiteral("A"), QStringLiteral("x")}, {QStringLiteral("Comments"), QString()}}}};
    fields.Translations = {UsUnicode};
    QCOMPARE(VersionBlockWriter::Build(fields).toHex(), expected.toHex());
}

void TVerInfTest::fields_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("values");

    const QStringList us = Texts(QStringLiteral("us"));
    const QStringList jp = Texts(QStringLiteral("jp"));

    QTest::newRow("the program's own executable")
        << QStringLiteral(QUARVIN_EXE) << true
        << QStringList{QStringLiteral("ZEL"),
                       QStringLiteral("データ提供会社のWebサイトから会員向けのデータを一括して"
                                      "ダウンロードします。"),
                       QStringLiteral("1.0.0.27"), QStringLiteral("Quarvin"),
                       QStringLiteral("Copyright (C) 2026 ZEL"),
                       // "LegalTrademarks" in the block: keys are compared without case
                       QStringLiteral("Quorvin"), QStringLiteral(QUARVIN_ORIGINAL_NAME),
                       QStringLiteral("Quorvin"), QStringLiteral("1.0"), QString()};

    {
        // The first translation names the table; the other table is not read.
        TVersionBlockFields fields = Fields(UsUnicode, QStringLiteral("us"));
        fields.StringTables.prepend(Fields(JapaneseSjis, QStringLiteral("jp")).StringTables[0]);
        QTest::newRow("translation 0409/04B0 is read from table 040904B0")
            << PathOf(PeWith(fields)) << true << us;
        QTest::newRow("a 64-bit program")
            << PathOf(Pe(VersionBlockWriter::Build(fields), true).Bytes) << true << us;
        fields.StringTables[1].Name = QStringLiteral("040904b0");
        QTest::newRow("a table name in lower case") << PathOf(PeWith(fields)) << true << us;
    }
    {
        TVersionBlockFields fields = Fields(JapaneseSjis, QStringLiteral("jp"));
        fields.StringTables.append(Fields(UsUnicode, QStringLiteral("us")).StringTables[0]);
        fields.Translations = {JapaneseSjis, UsUnicode};
        QTest::newRow("two translations: only the first is read")
            << PathOf(PeWith(fields)) << true << jp;
        fields.Translations = {UsUnicode, JapaneseSjis};
        QTest::newRow("two translations the other way round")
            << PathOf(PeWith(fields)) << true << us;
    }
    {
        TVersionBlockFields fields = Fields(UsUnicode, QStringLiteral("us"));
        fields.StringTables[0].Strings = {{QStringLiteral("ProductName"), QStringLiteral("P")},
                                          {QStringLiteral("Comments"), QString()}};
        QStringList values = Empty();
        values[7] = QStringLiteral("P");
        QTest::newRow("missing keys stay empty, still valid")
            << PathOf(PeWith(fields)) << true << values;
        fields.StringTables.clear();
        QTest::newRow("no string table at all, still valid")
            << PathOf(PeWith(fields)) << true << Empty();
    }
    {
        TVersionBlockFields fields = Fields(UsUnicode, QStringLiteral("us"));
        fields.HasTranslationTable = false;
        QTest::newRow("no translation table") << PathOf(PeWith(fields)) << false << Empty();
        fields.HasTranslationTable = true;
        fields.Translations.clear();
        QTest::newRow("an empty translation table") << PathOf(PeWith(fields)) << false << Empty();
    }
    {
        // A node of zero length would hold the walk in place: the walk ends there.
        QByteArray block = OneTable();
        Put16(block, NodeOf(block, QStringLiteral("LegalCopyright")), 0);
        QStringList values = us.mid(0, 4) + Empty().mid(4);
        QTest::newRow("a string of zero length ends its table")
            << PathOf(Pe(block).Bytes) << true << values;
        // A key that runs to the end of its node.
        block = OneTable();
        Put16(block, NodeOf(block, QStringLiteral("Translation")), 6 + 8);
        QTest::newRow("a translation key without its end")
            << PathOf(Pe(block).Bytes) << false << Empty();
    }
    {
        TPe pe = Pe(OneTable());
        Put32(pe.Bytes, pe.VersionTypeEntry, 17);
        QTest::newRow("no version resource") << PathOf(pe.Bytes) << false << Empty();
    }
    {
        TPe pe = Pe(OneTable());
        // The resource says it is shorter than the block it holds.
        Put32(pe.Bytes, pe.DataEntry + 4, static_cast<quint32>(OneTable().size() - 40));
        QTest::newRow("a truncated block") << PathOf(pe.Bytes) << false << Empty();
    }
    QTest::newRow("an ELF file with the section")
        << PathOf(Elf(TVerInf::VersionSection, OneTable()).Bytes) << true << us;
    QTest::newRow("a 32-bit big-endian ELF file with the section")
        << PathOf(Elf(TVerInf::VersionSection, OneTable(), true).Bytes) << true << us;
    QTest::newRow("an ELF file without the section")
        << PathOf(Elf(".quorvin.versions", OneTable()).Bytes) << false << Empty();
    QTest::newRow("a text file") << PathOf("Quorvin 1.0.0.27\nCompanyName=ZEL\n") << false
                                 << Empty();
    QTest::newRow("an empty file") << PathOf({}) << false << Empty();
    QTest::newRow("a missing file")
        << m_dir.filePath(QStringLiteral("missing.exe")) << false << Empty();
    QTest::newRow("a folder") << m_dir.path() << false << Empty();
}

void TVerInfTest::fields()
{
    QFETCH(QString, path);
    QFETCH(bool, valid);
    QFETCH(QStringList, values);
    QVERIFY(!path.isEmpty());

    const TVerInf info(path);
    QCOMPARE(info.Valid(), valid);
    QCOMPARE(ValuesOf(info), values);
}

void TVerInfTest::hostileFilesReadAsInvalid_data()
{
    QTest::addColumn<QString>("path");

    const auto pe = [this](const char *name, auto &&breakIt) {
        TPe image = Pe(OneTable());
        QVERIFY(TVerInf(PathOf(image.Bytes)).Valid());
        breakIt(image);
        QTest::newRow(name) << PathOf(image.Bytes);
    };
    pe("PE header offset past the end", [](TPe &p) { Put32(p.Bytes, 0x3C, 0xFFFFFF00); });
    pe("PE header offset in the last bytes",
       [](TPe &p) { Put32(p.Bytes, 0x3C, static_cast<quint32>(p.Bytes.size() - 2)); });
    pe("no PE signature", [](TPe &p) { p.Bytes[0x41] = 'X'; });
    pe("more sections than the file holds", [](TPe &p) { Put16(p.Bytes, p.SectionCount, 0xFFFF); });
    pe("no sections", [](TPe &p) { Put16(p.Bytes, p.SectionCount, 0); });
    pe("optional header past the end", [](TPe &p) { Put16(p.Bytes, p.OptionalSize, 0xFFFF); });
    pe("optional header too short for its directories",
       [](TPe &p) { Put16(p.Bytes, p.OptionalSize, 96); });
    pe("unknown optional header", [](TPe &p) { Put16(p.Bytes, p.Magic, 0x107); });
    pe("no resource directory entry", [](TPe &p) { Put32(p.Bytes, p.DirectoryCount, 2); });
    pe("resources outside every section",
       [](TPe &p) { Put32(p.Bytes, p.ResourceDirectory, 0x9000); });
    pe("resources at address 4 GiB less one",
       [](TPe &p) { Put32(p.Bytes, p.ResourceDirectory, 0xFFFFFFFF); });
    pe("a directory with 65535 entries", [](TPe &p) { Put16(p.Bytes, p.RootIdCount, 0xFFFF); });
    pe("version type pointing to data, not a directory",
       [](TPe &p) { Put32(p.Bytes, p.VersionTypeEntry + 4, 0x78); });
    pe("version type pointing back to the root",
       [](TPe &p) { Put32(p.Bytes, p.VersionTypeEntry + 4, 0x80000000); });
    pe("language entry pointing to a directory",
       [](TPe &p) { Put32(p.Bytes, p.LanguageEntry + 4, 0x80000000); });
    pe("directory offset past the section",
       [](TPe &p) { Put32(p.Bytes, p.VersionTypeEntry + 4, 0xFFFFFFF0); });
    pe("block address outside every section",
       [](TPe &p) { Put32(p.Bytes, p.DataEntry, 0x7FFFFFF0); });
    pe("block longer than its section", [](TPe &p) { Put32(p.Bytes, p.DataEntry + 4, 0xF000); });
    pe("block of 1 GiB", [](TPe &p) { Put32(p.Bytes, p.DataEntry + 4, 0x40000000); });
    pe("block of 4 GiB less one", [](TPe &p) { Put32(p.Bytes, p.DataEntry + 4, 0xFFFFFFFF); });
    pe("block of no bytes", [](TPe &p) { Put32(p.Bytes, p.DataEntry + 4, 0); });
    pe("block longer than its resource",
       [](TPe &p) { Put16(p.Bytes, p.Block, static_cast<quint16>(OneTable().size() + 4)); });
    pe("block shorter than a node header", [](TPe &p) { Put16(p.Bytes, p.Block, 4); });

    const auto elf = [this](const char *name, auto &&breakIt) {
        TElf image = Elf(TVerInf::VersionSection, OneTable());
        QVERIFY(TVerInf(PathOf(image.Bytes)).Valid());
        breakIt(image);
        QTest::newRow(name) << PathOf(image.Bytes);
    };
    elf("section table past the end", [](TElf &e) { Put64(e.Bytes, e.SectionTable, 1ull << 40); });
    elf("section table at the last byte",
        [](TElf &e) { Put64(e.Bytes, e.SectionTable, static_cast<quint64>(e.Bytes.size() - 1)); });
    elf("section headers shorter than their fields",
        [](TElf &e) { Put16(e.Bytes, e.EntrySize, 16); });
    elf("more sections than the file holds",
        [](TElf &e) { Put16(e.Bytes, e.EntrySize + 2, 0xFFFF); });
    elf("names section index out of range", [](TElf &e) { Put16(e.Bytes, e.EntrySize + 4, 3); });
    elf("names past the end of the file",
        [](TElf &e) { Put64(e.Bytes, e.Names + 24, 1ull << 62); });
    elf("names of 2 GiB", [](TElf &e) { Put64(e.Bytes, e.Names + 32, 0x80000000); });
    elf("section name past the names", [](TElf &e) { Put32(e.Bytes, e.Section, 0x7FFFFFFF); });
    elf("section names without their end", [](TElf &e) {
        Put64(e.Bytes, e.Names + 32, static_cast<quint64>(11 + qstrlen(TVerInf::VersionSection)));
    });
    elf("section that takes no room in the file",
        [](TElf &e) { Put32(e.Bytes, e.Section + 4, 8); });
    elf("section past the end of the file",
        [](TElf &e) { Put64(e.Bytes, e.Section + 24, 0xFFFFFFFFFFFFFF00ull); });
    elf("section over 64 KiB", [](TElf &e) { Put64(e.Bytes, e.Section + 32, 0x10001); });
    elf("unknown class", [](TElf &e) { e.Bytes[4] = 3; });
    elf("unknown byte order", [](TElf &e) { e.Bytes[5] = 0; });
    QTest::newRow("only the ELF magic") << PathOf("\x7F"
                                                  "ELF");
    QTest::newRow("only the MZ magic") << PathOf("MZ");
}

void TVerInfTest::hostileFilesReadAsInvalid()
{
    QFETCH(QString, path);
    const TVerInf info(path);
    QVERIFY(!info.Valid());
    QCOMPARE(ValuesOf(info), Empty());
}

void TVerInfTest::everyCutThroughTheBlockReadsAsInvalid_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("blockEnd");

    const TPe pe = Pe(OneTable());
    QTest::newRow("PE") << pe.Bytes << pe.Block + OneTable().size();
    const QByteArray elf = Elf(TVerInf::VersionSection, OneTable()).Bytes;
    QTest::newRow("ELF") << elf << qint64(elf.size());
}

void TVerInfTest::everyCutThroughTheBlockReadsAsInvalid()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, blockEnd);
    const QString path = m_dir.filePath(QStringLiteral("cut.exe"));
    for (qint64 size = 0; size < blockEnd; ++size) {
        // A fresh file each time: truncating one in place may wait for the disk.
        QFile::remove(path);
        QVERIFY(Write(path, bytes.left(size)));
        const TVerInf info(path);
        QVERIFY2(!info.Valid(), qPrintable(QString::number(size)));
        QCOMPARE(ValuesOf(info), Empty());
    }
    QVERIFY(Write(path, bytes.left(blockEnd)));
    QVERIFY(TVerInf(path).Valid());
}

void TVerInfTest::resourcesPastTwoGigabytes()
{
    // The resource section sits at 3 GiB in a sparse file: offsets over 2^31 are
    // followed, and only the few bytes asked for are read.
    constexpr quint32 RawOffset = 0xC0000000;
    TPe pe = Pe(OneTable());
    const QByteArray resources = pe.Bytes.mid(0x200);
    Put32(pe.Bytes, pe.Magic + 224 + 20, RawOffset);
    const QString path = m_dir.filePath(QStringLiteral("sparse.exe"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(pe.Bytes.left(0x200)) == 0x200);
    QVERIFY(file.seek(RawOffset));
    QVERIFY(file.write(resources) == resources.size());
    file.close();
    QCOMPARE(QFileInfo(path).size(), qint64(RawOffset) + resources.size());

    const TVerInf info(path);
    QVERIFY(info.Valid());
    QCOMPARE(ValuesOf(info), Texts(QStringLiteral("us")));
    QFile::remove(path);
}

void TVerInfTest::keys()
{
    QCOMPARE(TVerInf::Key(0), QStringLiteral("CompanyName"));
    QCOMPARE(TVerInf::Key(5), QStringLiteral("LegalTradeMarks"));
    QCOMPARE(TVerInf::Key(9), QStringLiteral("Comments"));
    QCOMPARE(TVerInf::Key(-1), QString());
    QCOMPARE(TVerInf::Key(10), QString());
    const TVerInf info(QStringLiteral(QUARVIN_EXE));
    QCOMPARE(info.Values(-1), QString());
    QCOMPARE(info.Values(10), QString());
}

QTEST_GUILESS_MAIN(TVerInfTest)
#include "TVerInfTest.moc"
