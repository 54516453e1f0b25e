#include "InPlaceOfFile.h"

#include "settings/FileMessage.h"
#include "settings/IniFile.h"
#include "settings/PasswordStore.h"
#include "settings/Settings.h"
#include "settings/jconvert.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

const QByteArray DefaultSaveDir = "/home/u/Downloads/Quorvin/";

using Days = std::array<bool, 7>;

TUrlRec Item(const QByteArray &title, const QByteArray &url, Days days = {})
{
    TUrlRec rec;
    rec.Title = title;
    rec.Url = url;
    rec.DayFlags = days;
    return rec;
}

TUrlList Items(qsizetype count)
{
    TUrlList list;
    for (qsizetype i = 0; i < count; ++i) {
        Days days{};
        days[size_t(i % 7)] = true;
        list.append(Item("Data " + QByteArray::number(i), "d/%0D_" + QByteArray::number(i), days));
    }
    return list;
}

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void noFileGivesTheDefaults();
    void firstSaveAddsSectionsInOrder_data();
    void firstSaveAddsSectionsInOrder();
    void reducesSaveDirToItsFolder_data();
    void reducesSaveDirToItsFolder();
    void readsColumnWidths_data();
    void readsColumnWidths();
    void readsItemsWhileTheirSectionsExist_data();
    void readsItemsWhileTheirSectionsExist();
    void readsDaysFromStat_data();
    void readsDaysFromStat();
    void cutsLongValues();

    void saveErasesTheSectionAfterAGap();
    void saveKeepsWhatItDoesNotWrite();
    void shrinkingErasesTheStaleSections();
    void moreThanAThousandItemsSurvive();
    void emptyPasswordIsStoredEmpty();
    void olderPasswordIsSealedAtTheNextSave();
    void shiftJisTextsSurviveByteForByte();

    void filesSavedByWindowsEditorsKeepTheirItems_data();
    void filesSavedByWindowsEditorsKeepTheirItems();
    void unreadableFileLoadsDefaultsAndIsNotReplaced_data();
    void unreadableFileLoadsDefaultsAndIsNotReplaced();
    void failedSaveSaysWhyAndChangesNothing_data();
    void failedSaveSaysWhyAndChangesNothing();
    void unchangedValuesAreWrittenBackAsRead_data();
    void unchangedValuesAreWrittenBackAsRead();
    void movedItemsKeepTheirBytes();
    void aPasswordThatCannotBeStoredKeepsTheStoredOne_data();
    void aPasswordThatCannotBeStoredKeepsTheStoredOne();
    void anUnchangedPasswordIsWrittenBackAsRead_data();
    void anUnchangedPasswordIsWrittenBackAsRead();
    void theProxyIsWrittenOnceItIsNamed();
    void theCalendarIsReadAndWritten_data();
    void theCalendarIsReadAndWritten();
    void aNewFileStartsWithHolidaysOff();

private:
    QString Path() const { return m_dir->filePath(QStringLiteral("Quorvin.INI")); }
    QByteArray FileBytes() const;
    void WriteFile(const QByteArray &bytes) const;
    static void WriteFileAt(const QString &path, const QByteArray &bytes);
    void Load(TSettings &settings, TUrlList &list) const;
    bool Save(const TSettings &settings, const TUrlList &list, QString *error = nullptr,
              QString *warning = nullptr) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PasswordStore> m_passwords;
};

void SettingsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_passwords = std::make_unique<PasswordStore>(m_dir->filePath(QStringLiteral("key/q.key")));
}

QByteArray SettingsTest::FileBytes() const
{
    QFile file(Path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

void SettingsTest::WriteFile(const QByteArray &bytes) const
{
    WriteFileAt(Path(), bytes);
}

void SettingsTest::WriteFileAt(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void SettingsTest::Load(TSettings &settings, TUrlList &list) const
{
    LoadSettings(Path(), DefaultSaveDir, *m_passwords, settings, list);
}

bool SettingsTest::Save(const TSettings &settings, const TUrlList &list, QString *error,
                        QString *warning) const
{
    const Result<TSettingsSaved> result = SaveSettings(Path(), settings, list, *m_passwords);
    const bool saved = result.has_value();
    const QString message = result.error();
    const QString caution = saved ? result->PasswordWarning : QString();
    if (error)
        *error = message;
    else if (!saved)
        qWarning("%s", qPrintable(message));
    if (warning)
        *warning = caution;
    else if (!caution.isEmpty())
        qWarning("%s", qPrintable(caution));
    return saved;
}

void SettingsTest::noFileGivesTheDefaults()
{
    TSettings settings;
    settings.ColWidths = {1, 2, 3, 4};
    TUrlList list;
    Load(settings, list);
    QCOMPARE(settings.HomeUrl, QByteArray(QUORVIN_DEFAULT_SITE_ROOT));
    QCOMPARE(settings.SaveDir, DefaultSaveDir);
    QCOMPARE(settings.ColWidths, (std::array<int, 4>{80, 80, 80, 80}));
    QCOMPARE(settings.UserName, QByteArray());
    QCOMPARE(settings.Password, QByteArray());
    QVERIFY(list.isEmpty());
    QVERIFY(!QFile::exists(Path()));
}

void SettingsTest::firstSaveAddsSectionsInOrder_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("no file at all") << QByteArray();
    QTest::newRow("after the placement section") << QByteArray("[Pos]\r\nLeft=10\r\n");
}

void SettingsTest::firstSaveAddsSectionsInOrder()
{
    QFETCH(QByteArray, before);
    if (!before.isEmpty())
        WriteFile(before);
    TSettings settings;
    settings.HomeUrl = DefaultHomeUrl();
    settings.SaveDir = "/data/";
    settings.UserName = "M0123";
    settings.ColWidths = {60, 120, -1, 250};
    const TUrlList list{Item("A", "a/%0D.txt", {true, false, false, false, false, false, true}),
                        Item("", "", {})};
    QVERIFY(Save(settings, list));
    QCOMPARE(FileBytes(), before +
                              "[Columns]\r\nCol0=60\r\nCol1=120\r\nCol2=-1\r\nCol3=250\r\n"
                              "[User]\r\nName=M0123\r\nPass=\r\n"
                              "[HP]\r\nURL=" +
                              DefaultHomeUrl() +
                              "\r\nSaveDir=/data/\r\n"
                              "[Calendar]\r\nHolidays=0\r\n"
                              "[URL0]\r\nTITLE=A\r\nURL=a/%0D.txt\r\nSTAT=1000001\r\n"
                              "[URL1]\r\nTITLE=\r\nURL=\r\nSTAT=0000000\r\n");

    TSettings loaded;
    TUrlList loadedList;
    Load(loaded, loadedList);
    QCOMPARE(loaded.ColWidths, settings.ColWidths);
    QCOMPARE(loaded.UserName, settings.UserName);
    QCOMPARE(loaded.SaveDir, settings.SaveDir);
    QCOMPARE(loadedList, list);
}

void SettingsTest::reducesSaveDirToItsFolder_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("saveDir");
    QTest::newRow("a folder path without the last backslash")
        << QByteArray("SaveDir=D:\\Data") << QByteArray("D:\\");
    QTest::newRow("a folder path ending in a backslash")
        << QByteArray("SaveDir=D:\\Data\\") << QByteArray("D:\\Data\\");
    QTest::newRow("a present empty key stays empty") << QByteArray("SaveDir=") << QByteArray();
    QTest::newRow("a missing key gives the default folder") << QByteArray() << DefaultSaveDir;
    QTest::newRow("a drive and a name keep the drive")
        << QByteArray("SaveDir=C:file") << QByteArray("C:");
    QTest::newRow("no separator at all gives empty") << QByteArray("SaveDir=Data") << QByteArray();
    QTest::newRow("a Linux path keeps its last slash")
        << QByteArray("SaveDir=/home/u/data") << QByteArray("/home/u/");
    QTest::newRow("0x5C as the second byte of hyo is no separator")
        << QByteArray("SaveDir=D:\\\x95\x5c") << QByteArray("D:\\");
    QTest::newRow("a folder name ending in so keeps its backslash")
        << QByteArray("SaveDir=D:\\\x83\x5c\x83\x74\x83\x67\\x")
        << QByteArray("D:\\\x83\x5c\x83\x74\x83\x67\\");
    QTest::newRow("a lead byte at the very end")
        << QByteArray("SaveDir=D:\\a\x95") << QByteArray("D:\\");
}

void SettingsTest::reducesSaveDirToItsFolder()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, saveDir);
    WriteFile("[HP]\r\nURL=http://x/\r\n" + line + "\r\n");
    TSettings settings;
    TUrlList list;
    Load(settings, list);
    QCOMPARE(settings.SaveDir, saveDir);
}

void SettingsTest::readsColumnWidths_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("width");
    QTest::newRow("decimal") << QByteArray("Col1=120") << 120;
    QTest::newRow("with a plus sign") << QByteArray("Col1=+7") << 7;
    QTest::newRow("negative") << QByteArray("Col1=-5") << -5;
    QTest::newRow("hexadecimal after 0x") << QByteArray("Col1=0x64") << 100;
    QTest::newRow("hexadecimal after 0X") << QByteArray("Col1=0X64") << 100;
    QTest::newRow("hexadecimal after a dollar") << QByteArray("Col1=$64") << 100;
    QTest::newRow("hexadecimal wraps at 32 bits") << QByteArray("Col1=$FFFFFFFF") << -1;
    QTest::newRow("spaces around the number") << QByteArray("Col1 =  90 ") << 90;
    QTest::newRow("letters are no number") << QByteArray("Col1=abc") << 80;
    QTest::newRow("a unit after the number") << QByteArray("Col1=12px") << 80;
    QTest::newRow("an empty value") << QByteArray("Col1=") << 80;
    QTest::newRow("only a sign") << QByteArray("Col1=-") << 80;
    QTest::newRow("only a prefix") << QByteArray("Col1=0x") << 80;
    QTest::newRow("beyond 32 bits") << QByteArray("Col1=99999999999") << 80;
    QTest::newRow("a missing key") << QByteArray("Col9=1") << 80;
}

void SettingsTest::readsColumnWidths()
{
    QFETCH(QByteArray, value);
    QFETCH(int, width);
    WriteFile("[Columns]\r\nCol0=10\r\n" + value + "\r\nCol2=30\r\n");
    TSettings settings;
    TUrlList list;
    Load(settings, list);
    QCOMPARE(settings.ColWidths, (std::array<int, 4>{10, width, 30, 80}));
}

void SettingsTest::readsItemsWhileTheirSectionsExist_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<TUrlList>("items");
    const QByteArray url0 = "[URL0]\r\nTITLE=T0\r\nURL=u0\r\nSTAT=1111111\r\n";
    const TUrlList item0{Item("T0", "u0", {true, true, true, true, true, true, true})};

    QTest::newRow("a gap ends the list") << url0 + "[URL1]\r\nTITLE=T1\r\n[URL3]\r\nTITLE=T3\r\n"
                                         << item0 + TUrlList{Item("T1", "")};
    QTest::newRow("a section without keys ends the list")
        << url0 + "[URL1]\r\n; nothing\r\n[URL2]\r\nTITLE=T2\r\n"
        << item0;
    QTest::newRow("missing keys give empty texts and no day")
        << QByteArray("[URL0]\r\nOther=1\r\n") << TUrlList{Item("", "")};
    QTest::newRow("section and key names ignore case")
        << QByteArray("[url0]\r\ntitle=T0\r\nUrl=u0\r\nstat=1111111\r\n") << item0;
    QTest::newRow("numbers with leading zeros are other sections")
        << QByteArray("[URL00]\r\nTITLE=x\r\n") << TUrlList{};
}

void SettingsTest::readsItemsWhileTheirSectionsExist()
{
    QFETCH(QByteArray, file);
    QFETCH(TUrlList, items);
    WriteFile(file);
    TSettings settings;
    TUrlList list;
    Load(settings, list);
    QCOMPARE(list, items);
}

void SettingsTest::readsDaysFromStat_data()
{
    QTest::addColumn<QByteArray>("stat");
    QTest::addColumn<Days>("days");
    const bool o = true;
    const bool x = false;
    QTest::newRow("1000000 is Sunday only") << QByteArray("1000000") << Days{o, x, x, x, x, x, x};
    QTest::newRow("0000001 is Saturday only") << QByteArray("0000001") << Days{x, x, x, x, x, x, o};
    QTest::newRow("other characters than 1 are clear")
        << QByteArray("2111111") << Days{x, o, o, o, o, o, o};
    QTest::newRow("fewer than seven characters are no day") << QByteArray("111") << Days{};
    QTest::newRow("characters after the seventh are ignored")
        << QByteArray("00000011111") << Days{x, x, x, x, x, x, o};
    QTest::newRow("an empty value is no day") << QByteArray() << Days{};
}

void SettingsTest::readsDaysFromStat()
{
    QFETCH(QByteArray, stat);
    QFETCH(Days, days);
    WriteFile("[URL0]\r\nSTAT=" + stat + "\r\n");
    TSettings settings;
    TUrlList list;
    Load(settings, list);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].DayFlags, days);
}

void SettingsTest::cutsLongValues()
{
    const QByteArray longTitle(3000, 't');
    WriteFile("[URL0]\r\nTITLE=" + longTitle + "\r\n[User]\r\nName=" + longTitle + "\r\n");
    TSettings settings;
    TUrlList list;
    Load(settings, list);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].Title, longTitle.left(2047));
    QCOMPARE(settings.UserName, longTitle.left(2047));
}

void SettingsTest::saveErasesTheSectionAfterAGap()
{
    WriteFile(
        "[URL0]\r\nTITLE=T0\r\n[URL1]\r\nTITLE=T1\r\n[URL3]\r\nTITLE=T3\r\n[Pos]\r\nTop=1\r\n");
    TSettings settings;
    TUrlList list;
    Load(settings, list);
    QCOMPARE(list.size(), 2);
    QVERIFY(Save(settings, list));
    const IniFile saved = IniFile::FromBytes(FileBytes());
    QVERIFY(!saved.SectionExists("URL3"));
    QVERIFY(saved.SectionExists("URL1"));
    QCOMPARE(saved.Value("Pos", "Top"), std::optional<QByteArray>("1"));
}

void SettingsTest::saveKeepsWhatItDoesNotWrite()
{
    // LF lines, comments, blank lines, unknown keys and sections and "Pos" all stay.
    WriteFile("; settings\n"
              "\n"
              "[Pos]\n"
              "Left=10\n"
              "[HP]\n"
              "URL = http://old/\n"
              "; save folder below\n"
              "SaveDir=/old/\n"
              "Proxy=none\n"
              "\n"
              "[URL0]\n"
              "TITLE=T0\n"
              "Memo=kept\n"
              "[Other]\n"
              "x=y");
    TSettings settings;
    TUrlList list;
    Load(settings, list);
    settings.SaveDir = "/new/";
    list[0].Url = "n/%0D";
    QVERIFY(Save(settings, list));
    QCOMPARE(FileBytes(), QByteArray("; settings\n"
                                     "\n"
                                     "[Pos]\n"
                                     "Left=10\n"
                                     "[HP]\n"
                                     "URL = http://old/\n"
                                     "; save folder below\n"
                                     "SaveDir=/new/\n"
                                     "Proxy=none\n"
                                     "\n"
                                     "[URL0]\n"
                                     "TITLE=T0\n"
                                     "Memo=kept\n"
                                     "URL=n/%0D\n"
                                     "STAT=0000000\n"
                                     "[Other]\n"
                                     "x=y\n"
                                     "[Columns]\n"
                                     "Col0=80\n"
                                     "Col1=80\n"
                                     "Col2=80\n"
                                     "Col3=80\n"
                                     "[User]\n"
                                     "Name=\n"
                                     "Pass=\n"));

    list.clear();
    QVERIFY(Save(settings, list));
    QVERIFY(!FileBytes().contains("Memo=kept"));
    QVERIFY(FileBytes().contains("[Pos]\nLeft=10\n"));
}

void SettingsTest::shrinkingErasesTheStaleSections()
{
    TSettings settings;
    QVERIFY(Save(settings, Items(5)));
    const TUrlList three{Items(5)[4], Items(5)[0], Item("new", "n")};
    QVERIFY(Save(settings, three));

    TUrlList list;
    Load(settings, list);
    QCOMPARE(list, three);
    const IniFile saved = IniFile::FromBytes(FileBytes());
    QCOMPARE(saved.SectionNames(),
             QByteArrayList({"Columns", "User", "HP", "Calendar", "URL0", "URL1", "URL2"}));
}

void SettingsTest::moreThanAThousandItemsSurvive()
{
    WriteFile("[Pos]\r\nLeft=1\r\n");
    TSettings settings;
    const TUrlList many = Items(1205);
    QVERIFY(Save(settings, many));
    TUrlList list;
    Load(settings, list);
    QCOMPARE(list.size(), many.size());
    QCOMPARE(list, many);

    QVERIFY(Save(settings, Items(3)));
    const IniFile saved = IniFile::FromBytes(FileBytes());
    QCOMPARE(saved.SectionNames(),
             QByteArrayList({"Pos", "Columns", "User", "HP", "Calendar", "URL0", "URL1", "URL2"}));
}

void SettingsTest::emptyPasswordIsStoredEmpty()
{
    TSettings settings;
    settings.UserName = "M1";
    QVERIFY(Save(settings, {}));
    QVERIFY(FileBytes().contains("[User]\r\nName=M1\r\nPass=\r\n"));
    TSettings loaded;
    loaded.Password = "stale";
    TUrlList list;
    Load(loaded, list);
    QCOMPARE(loaded.Password, QByteArray());
    QVERIFY2(!QFile::exists(m_passwords->KeyFile()), "an empty password needs no key");
}

void SettingsTest::olderPasswordIsSealedAtTheNextSave()
{
    using namespace jconvert;
    const QByteArray older = EncodeBase64(EncodeBase64(EncodeBase64("pass\x95\x5c") + '!'));
    WriteFile("[User]\r\nName=M1\r\nPass=" + older + "\r\n");
    TSettings settings;
    TUrlList list;
    Load(settings, list);
    QCOMPARE(settings.Password, QByteArray("pass\x95\x5c"));

    QVERIFY(Save(settings, list));
    const QByteArray pass = *IniFile::FromBytes(FileBytes()).Value("User", "Pass");
    QVERIFY(pass != older);
    QVERIFY(DecodeBase64(pass).startsWith("QVS1"));
    TSettings reloaded;
    Load(reloaded, list);
    QCOMPARE(reloaded.Password, settings.Password);
}

void SettingsTest::shiftJisTextsSurviveByteForByte()
{
    // ソフト表, ｶﾀｶﾅ and 日本語: second bytes 0x5C, single-byte katakana, plain double bytes.
    const QByteArray soft = "\x83\x5c\x83\x74\x83\x67\x95\x5c";
    const QByteArray kana = "\xb6\xc0\xb6\xc5";
    const QByteArray nihongo = "\x93\xfa\x96\x7b\x8c\xea";
    TSettings settings;
    settings.HomeUrl = "http://www.example.jp/" + nihongo + "/";
    settings.SaveDir = "/home/" + soft + "/";
    settings.UserName = kana;
    settings.Password = soft + kana;
    const TUrlList items{Item(soft + " " + kana, nihongo + "/%0D" + soft + ".txt")};
    QVERIFY(Save(settings, items));
    QVERIFY(FileBytes().contains("TITLE=" + soft + " " + kana + "\r\n"));

    TSettings loaded;
    TUrlList list;
    Load(loaded, list);
    QCOMPARE(loaded.HomeUrl, settings.HomeUrl);
    QCOMPARE(loaded.SaveDir, settings.SaveDir);
    QCOMPARE(loaded.UserName, settings.UserName);
    QCOMPARE(loaded.Password, settings.Password);
    QCOMPARE(list, items);
}

void SettingsTest::filesSavedByWindowsEditorsKeepTheirItems_data()
{
    QTest::addColumn<QByteArray>("bom");
    QTest::addColumn<int>("encoding"); // QStringConverter::Encoding
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF") << int(QStringConverter::Utf8);
    QTest::newRow("UTF-16 with a byte-order mark")
        << QByteArray("\xFF\xFE") << int(QStringConverter::Utf16LE);
}

void SettingsTest::filesSavedByWindowsEditorsKeepTheirItems()
{
    QFETCH(QByteArray, bom);
    QFETCH(int, encoding);
    const auto encode = [&](const QString &text) {
        return bom + QByteArray(QStringEncoder(QStringConverter::Encoding(encoding))(text));
    };
    WriteFile(encode(QStringLiteral("[HP]\r\nSaveDir=/data/\r\n"
                                    "[URL0]\r\nTITLE=日経\r\nURL=a/%0D.txt\r\nSTAT=0100000\r\n"
                                    "[URL1]\r\nTITLE=second\r\nURL=b.txt\r\nSTAT=0010000\r\n")));
    TSettings settings;
    TUrlList list;
    Load(settings, list);
    QCOMPARE(settings.SaveDir, QByteArray("/data/"));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].Title, QByteArray("\x93\xfa\x8c\x6f")); // 日経 in Shift-JIS
    QCOMPARE(list[1].Url, QByteArray("b.txt"));

    list.append(Item("\x90\x56", "c.txt")); // 新
    QVERIFY(Save(settings, list));
    const QByteArray saved = FileBytes();
    QVERIFY(saved.startsWith(bom +
                             encode(QStringLiteral("[HP]\r\nSaveDir=/data/\r\n")).mid(bom.size())));
    TSettings reloaded;
    TUrlList again;
    Load(reloaded, again);
    QCOMPARE(again, list);
}

void SettingsTest::unreadableFileLoadsDefaultsAndIsNotReplaced_data()
{
    AddUnreadableRows();
}

void SettingsTest::unreadableFileLoadsDefaultsAndIsNotReplaced()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    if (!StopsThisUser(kind))
        QSKIP("file permissions do not stop root");
    QVERIFY(MakeInPlaceOfFile(kind, Path(), "[HP]\r\nURL=http://h/\r\n"));
    const QByteArray before = Describe(Path());
    std::optional<FifoUnblocker> unblocker;
    if (kind == QLatin1String("fifo"))
        unblocker.emplace(Path());

    TSettings settings;
    TUrlList list;
    QString unreadable = QStringLiteral("stale");
    LoadSettings(Path(), DefaultSaveDir, *m_passwords, settings, list, &unreadable);
    QCOMPARE(unreadable, reason);
    QCOMPARE(settings.HomeUrl, DefaultHomeUrl());
    QCOMPARE(settings.SaveDir, DefaultSaveDir);
    QString error;
    QVERIFY(!Save(settings, Items(1), &error));
    QCOMPARE(error, Path() + QStringLiteral(" に書き込めません: ") + reason);
    QCOMPARE(Describe(Path()), before);
}

void SettingsTest::failedSaveSaysWhyAndChangesNothing_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a file where the folder goes")
        << QStringLiteral("file-for-folder") << QStringLiteral("Not a directory");
    QTest::newRow("a UTF-16 file that would not come back exactly")
        << QStringLiteral("utf16")
        << QStringLiteral("UTF-16 として正しくない部分があるため、上書きしません");
    QTest::newRow("a read-only file")
        << QStringLiteral("read-only") << QStringLiteral("Permission denied");
    QTest::newRow("a folder that cannot be written")
        << QStringLiteral("read-only-folder") << QStringLiteral("Permission denied");
}

void SettingsTest::failedSaveSaysWhyAndChangesNothing()
{
    QFETCH(QString, blocker);
    QFETCH(QString, reason);
    if (blocker.startsWith(QLatin1String("read-only")) && geteuid() == 0)
        QSKIP("file permissions do not stop root");

    QString path = Path();
    QString guarded = Path(); // what must stay as it was
    if (blocker == QLatin1String("file-for-folder")) {
        guarded = m_dir->filePath(QStringLiteral("conf"));
        WriteFileAt(guarded, "");
        path = guarded + QStringLiteral("/Quorvin.INI");
    } else if (blocker == QLatin1String("utf16")) {
        // A lone high surrogate (D800) in a value.
        WriteFile(QByteArray("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0\x00\xD8\r\0\n\0", 22));
    } else if (blocker == QLatin1String("read-only")) {
        WriteFile("[Pos]\r\nLeft=1\r\n[URL0]\r\nTITLE=old\r\n");
        QVERIFY(QFile::setPermissions(Path(), QFile::ReadOwner));
    } else {
        WriteFile("[URL0]\r\nTITLE=old\r\n");
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    const QByteArray before = Describe(guarded);

    const Result<TSettingsSaved> result = SaveSettings(path, TSettings{}, Items(3), *m_passwords);
    const bool saved = result.has_value();
    const QString error = result.error();
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!saved);
    QCOMPARE(error, FileMessage::CannotWrite(path, reason));
    QCOMPARE(Describe(guarded), before);
}

void SettingsTest::unchangedValuesAreWrittenBackAsRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");

    const auto row = [](const char *name, const QByteArray &section, const QByteArray &line) {
        QTest::newRow(name) << "[" + section + "]\r\n" + line + "\r\n"
                            << section << line.left(line.indexOf('='));
    };
    // Each of these would be rewritten if the save wrote what it holds in memory.
    row("a save folder holding a CR, read as its folder part", "HP", "SaveDir=/x/a\rb/tail");
    row("a save folder holding a NUL", "HP", QByteArray("SaveDir=/x/a\0b/tail", 20));
    row("a save folder given as a file path", "HP", "SaveDir=/data/quarvin/old.txt");
    row("days spelled with other characters", "URL0", "STAT=2111111 and more");
    row("a width in hexadecimal", "Columns", "Col0=0x64");
    row("a width that is no number", "Columns", "Col1=wide");
    row("a title longer than the part that is read", "URL0", "TITLE=" + QByteArray(3000, 't'));
    // These already were kept; they stay so.
    row("a site root holding a CR", "HP", "URL=http://h/a\rb/");
    row("a member number holding a NUL", "User", QByteArray("Name=M\0\x01", 9));
    row("a template holding a CR", "URL0", "URL=d/\rA%0D.txt");
}

void SettingsTest::unchangedValuesAreWrittenBackAsRead()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);

    WriteFile(file);
    const std::optional<QByteArray> stored = IniFile::FromBytes(file).Value(section, key);
    QVERIFY(stored);
    TSettings settings;
    TUrlList list;
    Load(settings, list);
    QVERIFY(Save(settings, list));
    const QByteArray saved = FileBytes();
    const qsizetype line = saved.indexOf(file.sliced(file.indexOf("\r\n") + 2));
    QVERIFY2(line >= 0, saved.left(300).toPercentEncoding(" =[]/").constData());

    // And it loads as it did.
    TSettings again;
    TUrlList againList;
    Load(again, againList);
    QCOMPARE(again.SaveDir, settings.SaveDir);
    QCOMPARE(again.ColWidths, settings.ColWidths);
    QCOMPARE(againList, list);
}

void SettingsTest::movedItemsKeepTheirBytes()
{
    const QByteArray title("b\rB\0x", 6);
    const QByteArray url("b/\r%0D.txt");
    WriteFile("[URL0]\r\nTITLE=A\r\nURL=a/%0D.txt\r\nSTAT=1000000\r\n"
              "[URL1]\r\nTITLE=" +
              title + "\r\nURL=" + url + "\r\nSTAT=0100000\r\n");
    TSettings settings;
    TUrlList list;
    Load(settings, list);
    QCOMPARE(list.size(), 2);
    list.swapItemsAt(0, 1);
    QVERIFY(Save(settings, list));
    const IniFile saved = IniFile::FromBytes(FileBytes());
    QCOMPARE(saved.Value("URL0", "TITLE"), std::optional<QByteArray>(title));
    QCOMPARE(saved.Value("URL0", "URL"), std::optional<QByteArray>(url));
    QCOMPARE(saved.Value("URL1", "TITLE"), std::optional<QByteArray>("A"));
    QCOMPARE(saved.Value("URL0", "STAT"), std::optional<QByteArray>("0100000"));
}

void SettingsTest::aPasswordThatCannotBeStoredKeepsTheStoredOne_data()
{
    QTest::addColumn<QString>("blockedBy"); // "file": a file where the key's folder goes
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("says");
    QTest::newRow("the key's folder cannot be made")
        << QStringLiteral("file") << QByteArray("secret") << QStringLiteral("Not a directory");
    QTest::newRow("a folder stands where the key file goes")
        << QStringLiteral("folder") << QByteArray("secret") << QStringLiteral("Is a directory");
    QTest::newRow("a password too long for the settings file")
        << QString() << QByteArray(PasswordStore::MaxPasswordBytes + 1, 'p')
        << QStringLiteral("1489");
}

void SettingsTest::aPasswordThatCannotBeStoredKeepsTheStoredOne()
{
    QFETCH(QString, blockedBy);
    QFETCH(QByteArray, password);
    QFETCH(QString, says);
    const QByteArray storedBefore =
        jconvert::EncodeBase64(jconvert::EncodeBase64(jconvert::EncodeBase64("before") + '!'));
    WriteFile("[User]\r\nName=M1\r\nPass=" + storedBefore + "\r\n");
    if (blockedBy == QLatin1String("file")) {
        QFile blocker(m_dir->filePath(QStringLiteral("key")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else if (blockedBy == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(m_passwords->KeyFile()));
    }

    TSettings settings;
    TUrlList list;
    Load(settings, list);
    QCOMPARE(settings.Password, QByteArray("before"));
    settings.UserName = "M2";
    settings.Password = password;
    QString error;
    QString warning;
    QVERIFY(Save(settings, Items(1), &error, &warning));
    QCOMPARE(error, QString());
    QVERIFY2(warning.contains(says), qPrintable(warning));
    QVERIFY2(warning.contains(QStringLiteral("変更したパスワードは保存されていません")),
             qPrintable(warning));
    if (!blockedBy.isEmpty())
        QVERIFY2(warning.contains(m_passwords->KeyFile()), qPrintable(warning));
    QVERIFY(!warning.contains(QLatin1String("secret")));

    // Everything else was written; the stored password is as it was.
    const IniFile saved = IniFile::FromBytes(FileBytes());
    QCOMPARE(saved.Value("User", "Name"), QByteArray("M2"));
    QCOMPARE(saved.Value("User", "Pass"), storedBefore);
    QCOMPARE(saved.Value("URL0", "TITLE"), QByteArray("Data 0"));
}

void SettingsTest::anUnchangedPasswordIsWrittenBackAsRead_data()
{
    // Each reads as empty but one, and none may be lost or sealed again.
    QTest::addColumn<QString>("sealedBy");
    QTest::newRow("sealed under a key that is not at hand") << QStringLiteral("otherKey");
    QTest::newRow("sealed under our own key") << QStringLiteral("ourKey");
    QTest::newRow("sealed by the Windows data-protection service") << QStringLiteral("dpapi");
    QTest::newRow("sealed by Wine's data-protection service") << QStringLiteral("wine");
}

void SettingsTest::anUnchangedPasswordIsWrittenBackAsRead()
{
    QFETCH(QString, sealedBy);
    QByteArray stored;
    if (sealedBy == QLatin1String("otherKey")) {
        const PasswordStore elsewhere(m_dir->filePath(QStringLiteral("other/q.key")));
        stored = elsewhere.EncodePassword("theirs").value_or("<failed>");
    } else if (sealedBy == QLatin1String("ourKey")) {
        stored = m_passwords->EncodePassword("ours").value_or("<failed>");
    } else if (sealedBy == QLatin1String("dpapi")) {
        // Version 1 and the provider's GUID, then the rest of a blob.
        stored = "AQAAANCMnd8BFdERjHoAwE/Cl+sBAAAAhqYkFpTt0ku7M8CDJMLdGgAAAAACAAAAAAAQZgAAAAEAACAA";
    } else {
        stored = jconvert::EncodeBase64(QByteArray("\x01\0\0\0Wine Crypt32 ok\0", 20) +
                                        QByteArray(100, '\x5a'));
    }

    WriteFile("[User]\r\nName=M1\r\nPass=" + stored + "\r\n");
    TSettings settings;
    TUrlList list;
    Load(settings, list);
    QString error;
    QString warning;
    QVERIFY(Save(settings, list, &error, &warning));
    QCOMPARE(warning, QString());
    QCOMPARE(IniFile::FromBytes(FileBytes()).Value("User", "Pass"), stored);
}

void SettingsTest::theProxyIsWrittenOnceItIsNamed()
{
    TSettings settings;
    TUrlList list;
    Load(settings, list);
    QCOMPARE(settings.ProxyUrl, QByteArray());
    settings.ProxyUrl = "http://proxy.example:3128/";
    QVERIFY(Save(settings, list));
    QVERIFY(FileBytes().contains("[Proxy]\r\nURL=http://proxy.example:3128/\r\n"));

    TSettings loaded;
    TUrlList loadedList;
    Load(loaded, loadedList);
    QCOMPARE(loaded.ProxyUrl, settings.ProxyUrl);
    // Cleared again, the key stays and says so, rather than leaving a stale proxy behind.
    loaded.ProxyUrl.clear();
    QVERIFY(Save(loaded, loadedList));
    QVERIFY(FileBytes().contains("[Proxy]\r\nURL=\r\n"));
}

// [Calendar]: read as the days it names; unchanged values go back as they were read, a
// text that cannot be read among them, which counts as no day meanwhile.
void SettingsTest::theCalendarIsReadAndWritten_data()
{
    QTest::addColumn<QByteArray>("section"); // the [Calendar] lines of the file
    QTest::addColumn<bool>("holidays");
    QTest::addColumn<QString>("line"); // the days, as ClosedDays::LineText
    QTest::addColumn<bool>("problem");
    QTest::newRow("no section: off, no day") << QByteArray() << false << QString() << false;
    QTest::newRow("all three") << QByteArray("Holidays=1\r\nClosed=12/31,1/2\r\n"
                                             "ClosedDates=2027-05-06\r\n")
                               << true << QStringLiteral("01/02,12/31,2027-05-06") << false;
    QTest::newRow("Holidays=0 is off")
        << QByteArray("Holidays=0\r\n") << false << QString() << false;
    QTest::newRow("a word is off") << QByteArray("Holidays=yes\r\n") << false << QString() << false;
    QTest::newRow("a faulty day counts as none and is told")
        << QByteArray("Holidays=1\r\nClosed=12/31,02/30\r\nClosedDates=2027-05-06\r\n") << true
        << QStringLiteral("2027-05-06") << true;
    QTest::newRow("a faulty date counts as none and is told")
        << QByteArray("ClosedDates=2027-13-01\r\n") << false << QString() << true;
}

void SettingsTest::theCalendarIsReadAndWritten()
{
    QFETCH(QByteArray, section);
    QFETCH(bool, holidays);
    QFETCH(QString, line);
    QFETCH(bool, problem);
    const QByteArray file = "[HP]\r\nURL=http://a.example/\r\n" +
                            (section.isEmpty() ? QByteArray() : "[Calendar]\r\n" + section);
    WriteFile(file);
    TSettings settings;
    TUrlList list;
    Load(settings, list);
    QCOMPARE(settings.Closed.NationalHolidays, holidays);
    QCOMPARE(ClosedDays::LineText(settings.Closed.Yearly, settings.Closed.Dates), line);
    QCOMPARE(!settings.CalendarProblem.isEmpty(), problem);

    // Written back unchanged: the file gains and loses nothing of its calendar.
    QVERIFY(Save(settings, list));
    const IniFile saved = IniFile::FromBytes(FileBytes());
    const IniFile before = IniFile::FromBytes(file);
    for (const QByteArray key : {"Holidays", "Closed", "ClosedDates"})
        QCOMPARE(saved.Value("Calendar", key), before.Value("Calendar", key));

    // Changed, the values are written canonically and read back the same.
    settings.Closed.NationalHolidays = !holidays;
    settings.Closed.Yearly = {TMonthDay{1, 3}};
    settings.Closed.Dates = {QDate(2028, 1, 4)};
    QVERIFY(Save(settings, list));
    TSettings again;
    TUrlList againList;
    Load(again, againList);
    QCOMPARE(again.Closed, settings.Closed);
    QCOMPARE(again.CalendarProblem, QString());
    const IniFile changed = IniFile::FromBytes(FileBytes());
    QCOMPARE(changed.Value("Calendar", "Holidays"),
             std::optional(QByteArray(holidays ? "0" : "1")));
    QCOMPARE(changed.Value("Calendar", "Closed"), std::optional(QByteArray("01/03")));
    QCOMPARE(changed.Value("Calendar", "ClosedDates"), std::optional(QByteArray("2028-01-04")));
}

void SettingsTest::aNewFileStartsWithHolidaysOff()
{
    TSettings settings;
    TUrlList list;
    Load(settings, list);
    QVERIFY(Save(settings, list));
    const IniFile saved = IniFile::FromBytes(FileBytes());
    QCOMPARE(saved.Value("Calendar", "Holidays"), std::optional(QByteArray("0")));
    QCOMPARE(saved.Value("Calendar", "Closed"), std::nullopt);
    QCOMPARE(saved.Value("Calendar", "ClosedDates"), std::nullopt);
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "SettingsTest.moc"
