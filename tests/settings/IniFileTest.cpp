#include "settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "util/SjisCodec.h"

#include "TestSystem.h"

using Op = QByteArrayList; // {"write", section, key, value} or {"erase", section}

class IniFileTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reads_data();
    void reads();
    void sectionExistsOnlyWithAKey_data();
    void sectionExistsOnlyWithAKey();
    void listsSectionNamesAsWritten();
    void edits_data();
    void edits();
    void keepsEveryByteItDoesNotEdit_data();
    void keepsEveryByteItDoesNotEdit();

    void missingFileLoadsEmptyAndStaysMissing();
    void folderInPlaceOfTheFileIsAReadError();
    void savesThroughMissingFoldersAsAPrivateFile();
    void saveKeepsTheFilePermissions();
    void saveFailsWhereAFileStandsForAFolder();
    void saveFailsOnReadOnlyFileOrFolder_data();
    void saveFailsOnReadOnlyFileOrFolder();

    void readsAndKeepsUnicodeFiles_data();
    void readsAndKeepsUnicodeFiles();
    void neverOverwritesAUtf16FileItCannotKeep();
    void refusesAFileTooLargeToLoad();
};

namespace {

QByteArray Sample()
{
    return "; Quorvin\r\n"
           "[HP]\r\n"
           "URL=http://www.example.jp/\r\n"
           "[Pos]\r\n"
           "Left=10\r\n";
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QByteArray Encoded(const QString &text, IniFile::Encoding encoding)
{
    switch (encoding) {
    case IniFile::Encoding::ShiftJis:
        return *SjisCodec::FromUnicode(text);
    case IniFile::Encoding::Utf8Bom:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case IniFile::Encoding::Utf16LE:
        return "\xFF\xFE" + QByteArray(QStringEncoder(QStringConverter::Utf16LE)(text));
    case IniFile::Encoding::Utf16BE:
        return "\xFE\xFF" + QByteArray(QStringEncoder(QStringConverter::Utf16BE)(text));
    }
    return {};
}

QByteArray Sjis(const QString &text)
{
    return *SjisCodec::FromUnicode(text);
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

void IniFileTest::reads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<std::optional<QByteArray>>("value");

    auto row = [](const char *name, const QByteArray &file, const QByteArray &section,
                  const QByteArray &key, std::optional<QByteArray> value) {
        QTest::newRow(name) << file << section << key << value;
    };
    const QByteArray longValue(3000, 'v');
    // 2,046 ASCII bytes and then 表 (0x95 0x5C), which would end at byte 2,048.
    const QByteArray straddling = QByteArray(2046, 'a') + "\x95\x5c";

    row("a plain value", "[HP]\r\nURL=x\r\n", "HP", "URL", "x");
    row("section names ignore case", "[hp]\r\nURL=x\r\n", "HP", "URL", "x");
    row("key names ignore case", "[HP]\r\nurl=x\r\n", "HP", "Url", "x");
    row("a missing key has no value", "[HP]\r\nURL=x\r\n", "HP", "SaveDir", std::nullopt);
    row("a missing section has no value", "[HP]\r\nURL=x\r\n", "User", "URL", std::nullopt);
    row("a present empty key reads as empty text", "[HP]\r\nSaveDir=\r\n", "HP", "SaveDir",
        QByteArray(""));
    row("spaces around key and value are dropped", "[HP]\r\n  URL =  x y \t\r\n", "HP", "URL",
        "x y");
    row("spaces around the section name are dropped", "  [ HP ]  \r\nURL=x\r\n", "HP", "URL", "x");
    row("only the first equals sign splits", "[HP]\r\nURL=a=b\r\n", "HP", "URL", "a=b");
    row("LF-only lines", "[HP]\nURL=x\n", "HP", "URL", "x");
    row("a last line without line break", "[HP]\r\nURL=x", "HP", "URL", "x");
    row("keys before any section belong to none", "URL=x\r\n[HP]\r\n", "HP", "URL", std::nullopt);
    row("a comment line is no key", "[HP]\r\n;URL=x\r\n", "HP", "URL", std::nullopt);
    row("the first of two equal keys counts", "[HP]\r\nURL=a\r\nurl=b\r\n", "HP", "URL", "a");
    row("the first of two equal sections counts", "[HP]\r\nURL=a\r\n[HP]\r\nURL=b\r\n", "HP", "URL",
        "a");
    row("a key of another section is not found", "[HP]\r\n[User]\r\nURL=x\r\n", "HP", "URL",
        std::nullopt);
    row("Shift-JIS bytes pass unchanged", "[URL0]\r\nTITLE=\x83\x5c\x83\x74\x83\x67\x95\x5c\r\n",
        "URL0", "TITLE", "\x83\x5c\x83\x74\x83\x67\x95\x5c");
    row("letters inside double-byte names are not folded", "[S]\r\n\x83\x41=a\r\n", "S", "\x83\x61",
        std::nullopt);
    row("double-byte names match themselves", "[S]\r\n\x83\x41=a\r\n", "S", "\x83\x41", "a");
    row("a value of 2,047 bytes is read whole", "[S]\r\nk=" + longValue.left(2047) + "\r\n", "S",
        "k", longValue.left(2047));
    row("a longer value is cut at 2,047 bytes", "[S]\r\nk=" + longValue + "\r\n", "S", "k",
        longValue.left(2047));
    row("the cut does not split a double-byte character", "[S]\r\nk=" + straddling + "\r\n", "S",
        "k", straddling.left(2046));
}

void IniFileTest::reads()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(std::optional<QByteArray>, value);

    const IniFile ini = IniFile::FromBytes(file);
    QCOMPARE(ini.Value(section, key), value);
    QCOMPARE(ini.Read(section, key, "fallback"), value.value_or("fallback"));
}

void IniFileTest::sectionExistsOnlyWithAKey_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("exists");
    QTest::newRow("a section with a key") << QByteArray("[URL1]\r\nTITLE=a\r\n") << true;
    QTest::newRow("a key with an empty value counts") << QByteArray("[URL1]\r\nSTAT=\r\n") << true;
    QTest::newRow("a header without keys") << QByteArray("[URL1]\r\n[URL2]\r\nA=1\r\n") << false;
    QTest::newRow("comments and blank lines are no keys")
        << QByteArray("[URL1]\r\n; TITLE=a\r\n\r\n") << false;
    QTest::newRow("no such header") << QByteArray("[URL0]\r\nTITLE=a\r\n") << false;
    QTest::newRow("names ignore case") << QByteArray("[url1]\r\nTITLE=a\r\n") << true;
}

void IniFileTest::sectionExistsOnlyWithAKey()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, exists);
    QCOMPARE(IniFile::FromBytes(file).SectionExists("URL1"), exists);
}

void IniFileTest::listsSectionNamesAsWritten()
{
    const IniFile ini = IniFile::FromBytes("k=v\r\n[HP]\r\n[ url12 ]\r\nA=1\r\n; [x]\r\n[Pos]\r\n");
    QCOMPARE(ini.SectionNames(), QByteArrayList({"HP", "url12", "Pos"}));
}

void IniFileTest::edits_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QList<Op>>("ops");
    QTest::addColumn<QByteArray>("after");

    auto row = [](const char *name, const QByteArray &before, const QList<Op> &ops,
                  const QByteArray &after) { QTest::newRow(name) << before << ops << after; };
    const QByteArray ab = "[A]\r\nx=1\r\ny=2\r\n; note\r\n\r\n[B]\r\nz=3\r\n";

    row("a value is replaced where it stands", ab, {{"write", "A", "x", "9"}},
        "[A]\r\nx=9\r\ny=2\r\n; note\r\n\r\n[B]\r\nz=3\r\n");
    row("a new key follows the last key of its section", ab, {{"write", "A", "w", "0"}},
        "[A]\r\nx=1\r\ny=2\r\nw=0\r\n; note\r\n\r\n[B]\r\nz=3\r\n");
    row("a new key in a section without keys follows the header", "[A]\r\n; c\r\n[B]\r\n",
        {{"write", "A", "k", "v"}}, "[A]\r\nk=v\r\n; c\r\n[B]\r\n");
    row("a new section goes to the end of the file", ab, {{"write", "C", "k", "v"}},
        ab + "[C]\r\nk=v\r\n");
    row("sections come in the order of their first write", "",
        {{"write", "Columns", "Col0", "80"},
         {"write", "User", "Name", "u"},
         {"write", "Columns", "Col1", "81"}},
        "[Columns]\r\nCol0=80\r\nCol1=81\r\n[User]\r\nName=u\r\n");
    row("the key keeps its spelling and spacing", "[A]\r\n  Key = old \r\n",
        {{"write", "a", "KEY", "new"}}, "[A]\r\n  Key = new\r\n");
    row("writing the value it has leaves the line alone", "[A]\r\nk =  1 \r\n",
        {{"write", "A", "k", "1"}}, "[A]\r\nk =  1 \r\n");
    row("a value read with a NUL and a lone CR, written back, leaves the line alone",
        QByteArray("[A]\r\nk=a\0b\rc\r\n", 13), {{"write", "A", "k", QByteArray("a\0b\rc", 5)}},
        QByteArray("[A]\r\nk=a\0b\rc\r\n", 13));
    row("an LF file gets LF lines", "[A]\nx=1\n",
        {{"write", "A", "y", "2"}, {"write", "B", "z", "3"}}, "[A]\nx=1\ny=2\n[B]\nz=3\n");
    row("a file without a final line break gets one before new lines", "[A]\r\nx=1",
        {{"write", "B", "k", "v"}}, "[A]\r\nx=1\r\n[B]\r\nk=v\r\n");
    row("a replaced last line keeps having no line break", "[A]\r\nx=1", {{"write", "A", "x", "2"}},
        "[A]\r\nx=2");
    row("a value with line breaks is written on one line", "",
        {{"write", "A", "k", "a\r\n[User]\nPass=b"}}, "[A]\r\nk=a\r [User] Pass=b\r\n");
    row("a CR and a NUL inside a value are written as they are", "",
        {{"write", "A", "k", QByteArray("a\0b\rc", 5)}}, QByteArray("[A]\r\nk=a\0b\rc\r\n", 14));
    row("an empty value is written as key and equals sign", "", {{"write", "A", "k", ""}},
        "[A]\r\nk=\r\n");
    row("erasing takes the header and every line up to the next section", ab, {{"erase", "A"}},
        "[B]\r\nz=3\r\n");
    row("erasing the last section keeps the ones before", ab, {{"erase", "b"}},
        "[A]\r\nx=1\r\ny=2\r\n; note\r\n\r\n");
    row("erasing takes every section of that name", "[A]\r\nx=1\r\n[B]\r\n[a]\r\ny=2\r\n",
        {{"erase", "A"}}, "[B]\r\n");
    row("erasing a missing section changes nothing", ab, {{"erase", "C"}}, ab);
    row("lines before the first section survive an erase", "; top\r\nk=v\r\n[A]\r\nx=1\r\n",
        {{"erase", "A"}}, "; top\r\nk=v\r\n");
    row("a header without keys takes a written key", "[A]\r\n", {{"write", "A", "k", "v"}},
        "[A]\r\nk=v\r\n");
    row("a header without a line break takes a written key", "[A]", {{"write", "A", "k", "v"}},
        "[A]\r\nk=v\r\n");
}

void IniFileTest::edits()
{
    QFETCH(QByteArray, before);
    QFETCH(QList<Op>, ops);
    QFETCH(QByteArray, after);

    IniFile ini = IniFile::FromBytes(before);
    for (const Op &op : ops) {
        if (op.first() == "write")
            ini.Write(op[1], op[2], op[3]);
        else
            ini.EraseSection(op[1]);
    }
    QCOMPARE(ini.ToBytes(), after);
    // What was written reads back as written, apart from the line breaks.
    for (const Op &op : ops) {
        if (op.first() == "write" && !op[3].contains('\n'))
            QCOMPARE(ini.Value(op[1], op[2]), std::optional<QByteArray>(op[3]));
    }
}

void IniFileTest::keepsEveryByteItDoesNotEdit_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("an empty file") << QByteArray();
    QTest::newRow("mixed line endings") << QByteArray("[A]\r\nx=1\ny=2\r\n\r\n\n; c\r\n[B]\nz=3");
    QTest::newRow("odd lines") << QByteArray(
        "[unclosed\r\n=novalue\r\nno equals\r\n\t[A] tail\r\n");
    QTest::newRow("bytes of every kind") << QByteArray("[S]\r\nk=\x00\x01\xff\x95\x5c\r\r\n", 14);
}

void IniFileTest::keepsEveryByteItDoesNotEdit()
{
    QFETCH(QByteArray, file);
    IniFile ini = IniFile::FromBytes(file);
    QCOMPARE(ini.ToBytes(), file);
    ini.Write("New", "k", "v");
    ini.EraseSection("New");
    QVERIFY(ini.ToBytes().startsWith(file));
}

void IniFileTest::missingFileLoadsEmptyAndStaysMissing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none/Quorvin.INI"));
    const auto ini = IniFile::Load(path);
    QVERIFY(ini.has_value());
    QCOMPARE(ini->ToBytes(), QByteArray());
    QVERIFY(ini.error().isEmpty());
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none"))));
}

void IniFileTest::folderInPlaceOfTheFileIsAReadError()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvin.INI"));
    QVERIFY(QDir().mkdir(path));
    const auto ini = IniFile::Load(path);
    QCOMPARE(ini.has_value(), false);
    QCOMPARE(ini.error(), QStringLiteral("Is a directory"));
}

void IniFileTest::savesThroughMissingFoldersAsAPrivateFile()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("config/Quorvin"));
    const QString path = folder + QStringLiteral("/Quorvin.INI");
    const Result<void> saved = IniFile::FromBytes(Sample()).Save(path);
    QVERIFY2(saved, qPrintable(saved.error()));
    QCOMPARE(ReadAll(path), Sample());
    QCOMPARE(QFile::permissions(path),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QCOMPARE(QFile::permissions(folder) & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("Quorvin.INI")});
}

void IniFileTest::saveKeepsTheFilePermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvin.INI"));
    WriteAll(path, "[A]\r\n");
    const auto shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                        QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(path, shared));
    const Result<void> saved = IniFile::FromBytes(Sample()).Save(path);
    QVERIFY2(saved, qPrintable(saved.error()));
    QCOMPARE(ReadAll(path), Sample());
    QCOMPARE(QFile::permissions(path), shared);
}

void IniFileTest::saveFailsWhereAFileStandsForAFolder()
{
    // Refused even for root: the folder of the settings file is a regular file.
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("config"));
    WriteAll(notAFolder, "plain file");
    const QString path = notAFolder + QStringLiteral("/Quorvin.INI");
    const Result<void> saved = IniFile::FromBytes(Sample()).Save(path);
    QVERIFY(!saved);
    QCOMPARE(saved.error(), path + QStringLiteral(" に書き込めません: Not a directory"));
    QCOMPARE(ReadAll(notAFolder), QByteArray("plain file"));
}

void IniFileTest::saveFailsOnReadOnlyFileOrFolder_data()
{
    QTest::addColumn<bool>("lockFolder");
    QTest::newRow("a read-only file") << false;
    QTest::newRow("a read-only folder") << true;
}

void IniFileTest::saveFailsOnReadOnlyFileOrFolder()
{
    if (TestSystem::PermissionsDoNotStop())
        QSKIP("file permissions do not stop root");
    QFETCH(bool, lockFolder);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvin.INI"));
    WriteAll(path, Sample());
    const QString locked = lockFolder ? dir.path() : path;
    const auto before = QFile::permissions(locked);
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));

    IniFile ini = IniFile::FromBytes(Sample());
    ini.Write("HP", "URL", "changed");
    const Result<void> result = ini.Save(path);
    const bool saved = result.has_value();
    const QString error = result.error();
    QFile::setPermissions(locked, before);
    QVERIFY(!saved);
    QCOMPARE(error, path + QStringLiteral(" に書き込めません: Permission denied"));
    QCOMPARE(ReadAll(path), Sample());
}

Q_DECLARE_METATYPE(IniFile::Encoding)

void IniFileTest::readsAndKeepsUnicodeFiles_data()
{
    QTest::addColumn<IniFile::Encoding>("encoding");
    QTest::newRow("UTF-8 with a byte-order mark") << IniFile::Encoding::Utf8Bom;
    QTest::newRow("UTF-16, little-endian") << IniFile::Encoding::Utf16LE;
    QTest::newRow("UTF-16, big-endian") << IniFile::Encoding::Utf16BE;
}

void IniFileTest::readsAndKeepsUnicodeFiles()
{
    QFETCH(IniFile::Encoding, encoding);
    // 😀 and 한 have no Shift-JIS form; 表 has 0x5C as its second byte there.
    const QString text = QStringLiteral("; メモ 😀\r\n"
                                        "[HP]\r\nURL=http://例え.jp/\r\n"
                                        "[url0]\r\nTITLE=日本語😀\r\nURL=表/%0D.txt\r\n"
                                        "[URL1]\r\nTITLE=한\r\n");
    const QByteArray file = Encoded(text, encoding);
    IniFile ini = IniFile::FromBytes(file);
    QCOMPARE(ini.encoding(), encoding);
    QCOMPARE(ini.SectionNames(), QByteArrayList({"HP", "url0", "URL1"}));
    QCOMPARE(ini.Value("HP", "URL"), Sjis(QStringLiteral("http://例え.jp/")));
    QCOMPARE(ini.Value("URL0", "TITLE"), Sjis(QStringLiteral("日本語")) + '?');
    QCOMPARE(ini.Value("URL0", "URL"), Sjis(QStringLiteral("表/%0D.txt")));
    QCOMPARE(ini.ToBytes(), file);

    // Values written back unchanged keep what Shift-JIS cannot hold.
    ini.Write("URL0", "TITLE", *ini.Value("URL0", "TITLE"));
    ini.Write("URL1", "TITLE", *ini.Value("URL1", "TITLE"));
    QCOMPARE(ini.ToBytes(), file);

    ini.Write("URL0", "URL", Sjis(QStringLiteral("新/%0D.txt")));
    ini.Write("User", "Name", Sjis(QStringLiteral("山田")));
    ini.EraseSection("URL1");
    QCOMPARE(ini.ToBytes(), Encoded(QStringLiteral("; メモ 😀\r\n"
                                                   "[HP]\r\nURL=http://例え.jp/\r\n"
                                                   "[url0]\r\nTITLE=日本語😀\r\nURL=新/%0D.txt\r\n"
                                                   "[User]\r\nName=山田\r\n"),
                                    encoding));
}

void IniFileTest::neverOverwritesAUtf16FileItCannotKeep()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvin.INI"));
    // A lone high surrogate (D800) would not come back as it was.
    const QByteArray file = QByteArray("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0\x00\xD8\r\0\n\0", 22);
    WriteAll(path, file);
    Result<IniFile> ini = IniFile::Load(path);
    QVERIFY(ini);
    QVERIFY(ini->SectionExists("A"));
    ini->Write("A", "k", "new");
    const Result<void> saved = ini->Save(path);
    QVERIFY(!saved);
    const QString error = saved.error();
    QVERIFY2(error.startsWith(path + QStringLiteral(" に書き込めません")), qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("UTF-16")), qPrintable(error));
    QCOMPARE(ReadAll(path), file);
}

void IniFileTest::refusesAFileTooLargeToLoad()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvin.INI"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(IniFile::MaxFileBytes + 1)); // sparse: no disk space taken
    }
    const auto ini = IniFile::Load(path);
    QVERIFY(!ini);
    QCOMPARE(ini.error(), QStringLiteral("File too large (over 512 MiB)"));
}

QTEST_GUILESS_MAIN(IniFileTest)
#include "IniFileTest.moc"
