#include "settings/SettingsMerge.h"
#include "settings/IniFile.h"
#include "settings/PasswordStore.h"
#include "util/SjisCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QByteArray DefaultSaveDir = "/home/u/Downloads/Quorvin/";

TUrlRec Item(const QByteArray &title)
{
    TUrlRec rec;
    rec.Title = title;
    rec.Url = title + "/%0D.txt";
    rec.DayFlags[1] = true;
    return rec;
}

// A state whose every value is distinct from the defaults.
TSettingsState Sample()
{
    TSettingsState s;
    s.Settings.HomeUrl = "https://a.example/";
    s.Settings.SaveDir = "/data/";
    s.Settings.UserName = "M1";
    s.Settings.Password = "p1";
    s.Settings.StoredPass = "stored-p1";
    s.Settings.ColWidths = {10, 20, 30, 40};
    s.Settings.ProxyUrl = "http://proxy:3128/";
    s.Settings.Closed.Yearly = {TMonthDay{12, 31}};
    s.Settings.Closed.Dates = {QDate(2027, 5, 6)};
    s.Items = {Item("A"), Item("B")};
    return s;
}

// Sets `value` of `state` to its variant v (0 is Sample()'s; 1 and 2 differ from it and
// from each other).
void SetValue(TSettingsState &state, TSettingsValue value, int v)
{
    if (v == 0)
        return;
    const QByteArray tag = QByteArray::number(v);
    TSettings &s = state.Settings;
    switch (value) {
    case TSettingsValue::HomeUrl:
        s.HomeUrl = "https://v" + tag + ".example/";
        break;
    case TSettingsValue::SaveDir:
        s.SaveDir = "/v" + tag + "/";
        break;
    case TSettingsValue::UserName:
        s.UserName = "M" + tag + "0";
        break;
    case TSettingsValue::Password:
        s.Password = "p" + tag + "0";
        break;
    case TSettingsValue::Col0:
    case TSettingsValue::Col1:
    case TSettingsValue::Col2:
    case TSettingsValue::Col3:
        s.ColWidths[size_t(int(value) - int(TSettingsValue::Col0))] = 100 * v;
        break;
    case TSettingsValue::ProxyUrl:
        s.ProxyUrl = v == 1 ? QByteArray("-") : QByteArray();
        break;
    case TSettingsValue::Holidays:
        // Only two values: both sides can change it only alike.
        s.Closed.NationalHolidays = true;
        break;
    case TSettingsValue::ClosedYearly:
        s.Closed.Yearly = v == 1 ? QList<TMonthDay>{} : QList<TMonthDay>{{1, 2}, {1, 3}};
        break;
    case TSettingsValue::ClosedDates:
        s.Closed.Dates = {QDate(2027, 5, 6).addDays(v)};
        break;
    }
}

bool Same(const TSettingsState &a, const TSettingsState &b)
{
    const TSettings &x = a.Settings;
    const TSettings &y = b.Settings;
    return x.HomeUrl == y.HomeUrl && x.SaveDir == y.SaveDir && x.UserName == y.UserName &&
           x.Password == y.Password && x.ColWidths == y.ColWidths && x.ProxyUrl == y.ProxyUrl &&
           x.Closed == y.Closed && a.Items == b.Items;
}

const char *Name(TSettingsValue value)
{
    static const char *const names[] = {"HomeUrl",  "SaveDir",  "UserName",     "Password",
                                        "Col0",     "Col1",     "Col2",         "Col3",
                                        "ProxyUrl", "Holidays", "ClosedYearly", "ClosedDates"};
    return names[int(value)];
}

} // namespace

class SettingsMergeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void mergesEachValueThreeWays_data();
    void mergesEachValueThreeWays();
    void storedPassIsTheFilesText();
    void overwrittenMessage_data();
    void overwrittenMessage();

    void handEditSurvivesASave();
    void unchangedPasswordKeepsTheFilesTextWhenResealed();
    void passwordThatCannotBeStoredIsTriedAgain();
    void missingFileKeepsWhatTheWindowHolds();
    void unreadableFileIsNotReplaced();

private:
    QString Path() const { return m_dir->filePath(QStringLiteral("Quorvin.INI")); }
    QByteArray FileBytes() const;
    void WriteFile(const QByteArray &bytes) const;
    TSettingsState Load() const;
    Result<TSettingsMergeSaved> Save(const TSettingsState &base, const TSettingsState &mine) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PasswordStore> m_passwords;
};

void SettingsMergeTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_passwords = std::make_unique<PasswordStore>(m_dir->filePath(QStringLiteral("key/q.key")));
}

QByteArray SettingsMergeTest::FileBytes() const
{
    QFile file(Path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

void SettingsMergeTest::WriteFile(const QByteArray &bytes) const
{
    QFile file(Path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

TSettingsState SettingsMergeTest::Load() const
{
    TSettingsState state;
    LoadSettings(Path(), DefaultSaveDir, *m_passwords, state.Settings, state.Items);
    return state;
}

Result<TSettingsMergeSaved> SettingsMergeTest::Save(const TSettingsState &base,
                                                    const TSettingsState &mine) const
{
    return SaveMergedSettings(Path(), DefaultSaveDir, base, mine, *m_passwords);
}

void SettingsMergeTest::mergesEachValueThreeWays_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("mine"); // variants: 0 is the base's value
    QTest::addColumn<int>("disk");
    QTest::addColumn<int>("merged");
    QTest::addColumn<bool>("overwritten");

    struct TCase
    {
        const char *name;
        int mine, disk, merged;
        bool overwritten;
    };
    const TCase cases[] = {
        {"unchanged", 0, 0, 0, false},
        {"changed in the window", 1, 0, 1, false},
        {"changed in the file", 0, 2, 2, false},
        {"changed in both, differently", 1, 2, 1, true},
        {"changed in both, alike", 1, 1, 1, false},
    };
    for (int v = 0; v <= int(TSettingsValue::ClosedDates); ++v) {
        for (const TCase &c : cases) {
            // A switch has one value besides the base's.
            if (TSettingsValue(v) == TSettingsValue::Holidays && c.mine != c.disk && c.mine != 0 &&
                c.disk != 0)
                continue;
            QTest::addRow("%s: %s", Name(TSettingsValue(v)), c.name)
                << v << c.mine << c.disk << c.merged << c.overwritten;
        }
    }
}

void SettingsMergeTest::mergesEachValueThreeWays()
{
    QFETCH(int, value);
    QFETCH(int, mine);
    QFETCH(int, disk);
    QFETCH(int, merged);
    QFETCH(bool, overwritten);
    const TSettingsValue which = TSettingsValue(value);

    const TSettingsState base = Sample();
    TSettingsState window = Sample();
    SetValue(window, which, mine);
    TSettingsState file = Sample();
    SetValue(file, which, disk);
    TSettingsState expected = Sample();
    SetValue(expected, which, merged);

    const TSettingsMerge result = MergeSettings(base, window, file);
    // Every other value stays as all three hold it.
    QVERIFY(Same(result.Merged, expected));
    QCOMPARE(result.Overwritten,
             overwritten ? QList<TSettingsValue>{which} : QList<TSettingsValue>{});
}

void SettingsMergeTest::storedPassIsTheFilesText()
{
    // The stored text differs at each sealing: only the plain passwords are compared, and
    // the text the file holds is what the writer keeps while the password is the same.
    const TSettingsState base = Sample();
    TSettingsState file = Sample();
    file.Settings.StoredPass = "stored-p1-sealed-again";
    TSettingsState window = Sample();
    window.Settings.Password = "new";

    TSettingsMerge result = MergeSettings(base, Sample(), file);
    QCOMPARE(result.Merged.Settings.StoredPass, QByteArray("stored-p1-sealed-again"));
    QCOMPARE(result.Merged.Settings.Password, QByteArray("p1"));
    result = MergeSettings(base, window, file);
    QCOMPARE(result.Merged.Settings.Password, QByteArray("new"));
    QVERIFY(result.Overwritten.isEmpty());
}

void SettingsMergeTest::overwrittenMessage_data()
{
    // An item is its data name as the window holds it; "-" before it: removed in the
    // window, "@": without a data name, the rest being its template.
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("message");
    const auto message = [](const char *names) {
        return QStringLiteral("設定ファイルで変更された%1をこの画面の値で上書きしました")
            .arg(QString::fromUtf8(names));
    };
    QTest::newRow("none") << QList<int>{} << QStringList{} << QString();
    QTest::newRow("the site root")
        << QList<int>{int(TSettingsValue::HomeUrl)} << QStringList{} << message("接続先 URL ");
    QTest::newRow("two values") << QList<int>{int(TSettingsValue::UserName),
                                              int(TSettingsValue::ProxyUrl)}
                                << QStringList{} << message("会員番号、プロキシ URL ");
    QTest::newRow("a value and an item named as the window holds it")
        << QList<int>{int(TSettingsValue::UserName)} << QStringList{QStringLiteral("日経 mine")}
        << message("会員番号、アイテム「日経 mine」");
    QTest::newRow("an item removed in the window is named as it was")
        << QList<int>{} << QStringList{QStringLiteral("-I2")} << message("アイテム「I2」");
    QTest::newRow("an item without a data name is named by its template")
        << QList<int>{} << QStringList{QStringLiteral("@x/%0D.txt")}
        << message("アイテム「x/%0D.txt」");
    QTest::newRow("three items are named")
        << QList<int>{}
        << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}
        << message("アイテム「A」、アイテム「B」、アイテム「C」");
    QTest::newRow("more than three items name three and count the rest")
        << QList<int>{int(TSettingsValue::ProxyUrl)}
        << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                       QStringLiteral("D"), QStringLiteral("E")}
        << message("プロキシ URL、アイテム「A」、アイテム「B」、アイテム「C」ほか 2 件");
}

void SettingsMergeTest::overwrittenMessage()
{
    QFETCH(QList<int>, values);
    QFETCH(QStringList, items);
    QFETCH(QString, message);
    QList<TSettingsValue> which;
    for (const int v : values)
        which.append(TSettingsValue(v));
    QList<TItemConflict> conflicts;
    for (QString item : items) {
        TItemConflict &c = conflicts.emplace_back();
        const bool removed = item.startsWith(u'-');
        const bool untitled = item.startsWith(u'@');
        if (removed || untitled)
            item.remove(0, 1);
        TUrlRec rec;
        (untitled ? rec.Url : rec.Title) = *SjisCodec::FromUnicode(item);
        c.Base.Title = "as it was";
        if (removed)
            c.Base = rec;
        else
            c.Mine = rec;
        c.Disk = TUrlRec{};
    }
    QCOMPARE(OverwrittenMessage(which, conflicts), message);
}

void SettingsMergeTest::handEditSurvivesASave()
{
    WriteFile("; kept\r\n[Pos]\r\nMain=1,2,3,4\r\n[HP]\r\nURL=http://old.example/\r\n"
              "SaveDir=/data/\r\n[User]\r\nName=M1\r\n[URL0]\r\nTITLE=A\r\nURL=a\r\n"
              "STAT=0100000\r\n");
    const TSettingsState base = Load();
    TSettingsState mine = base;
    mine.Settings.UserName = "M2";
    mine.Items.append(Item("B"));
    // Typed into the file while the window is open.
    WriteFile("; kept\r\n[Pos]\r\nMain=1,2,3,4\r\n[HP]\r\nURL=https://new.example/\r\n"
              "SaveDir=/data/\r\n[User]\r\nName=M1\r\n[URL0]\r\nTITLE=A\r\nURL=a\r\n"
              "STAT=0100000\r\n");

    const Result<TSettingsMergeSaved> saved = Save(base, mine);
    QVERIFY2(saved, qPrintable(saved.error()));
    QVERIFY(saved->Overwritten.isEmpty());
    QCOMPARE(saved->Window.Settings.HomeUrl, QByteArray("https://new.example/"));
    QCOMPARE(saved->Window.Items.size(), 2);
    const QByteArray bytes = FileBytes();
    QVERIFY2(bytes.startsWith("; kept\r\n[Pos]\r\nMain=1,2,3,4\r\n"), bytes.constData());
    QVERIFY2(bytes.contains("URL=https://new.example/\r\n"), bytes.constData());
    QVERIFY2(bytes.contains("Name=M2\r\n"), bytes.constData());
    QVERIFY2(bytes.contains("[URL1]\r\nTITLE=B\r\n"), bytes.constData());
    const TSettingsState again = Load();
    QVERIFY(Same(again, saved->Base));
    QVERIFY(Same(saved->Window, saved->Base));
}

void SettingsMergeTest::unchangedPasswordKeepsTheFilesTextWhenResealed()
{
    const QByteArray first = *m_passwords->EncodePassword("secret");
    const QByteArray second = *m_passwords->EncodePassword("secret");
    QVERIFY(first != second);
    WriteFile("[User]\r\nName=M1\r\nPass=" + first + "\r\n");
    const TSettingsState base = Load();
    // Sealed again behind the window's back: the same password in another text.
    WriteFile("[User]\r\nName=M1\r\nPass=" + second + "\r\n");

    TSettingsState mine = base;
    mine.Settings.UserName = "M2";
    Result<TSettingsMergeSaved> saved = Save(base, mine);
    QVERIFY2(saved, qPrintable(saved.error()));
    QVERIFY(saved->Overwritten.isEmpty());
    QVERIFY2(FileBytes().contains("Pass=" + second + "\r\n"), FileBytes().constData());
    QCOMPARE(saved->Window.Settings.StoredPass, second);

    // A password changed in the window is no conflict with a text that holds the old one.
    WriteFile("[User]\r\nName=M2\r\nPass=" + first + "\r\n");
    mine = saved->Window;
    mine.Settings.Password = "other";
    saved = Save(saved->Base, mine);
    QVERIFY2(saved, qPrintable(saved.error()));
    QVERIFY(saved->Overwritten.isEmpty());
    QCOMPARE(Load().Settings.Password, QByteArray("other"));
    QCOMPARE(saved->Base.Settings.Password, QByteArray("other"));
}

void SettingsMergeTest::passwordThatCannotBeStoredIsTriedAgain()
{
#ifdef Q_OS_WIN
    QSKIP("the Windows store has no key file whose making could fail");
#endif
    WriteFile("[User]\r\nName=M1\r\n");
    const TSettingsState base = Load();
    // The key's folder is a regular file: no key can be made.
    {
        QFile blocker(m_dir->filePath(QStringLiteral("key")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    TSettingsState mine = base;
    mine.Settings.Password = "new";
    const Result<TSettingsMergeSaved> saved = Save(base, mine);
    QVERIFY2(saved, qPrintable(saved.error()));
    QVERIFY(!saved->PasswordWarning.isEmpty());
    // The window keeps the new password; the base is the file's, so the next save that
    // can store it does.
    QCOMPARE(saved->Window.Settings.Password, QByteArray("new"));
    QCOMPARE(saved->Base.Settings.Password, QByteArray());
    QVERIFY(QFile::remove(m_dir->filePath(QStringLiteral("key"))));
    const Result<TSettingsMergeSaved> next = Save(saved->Base, saved->Window);
    QVERIFY2(next, qPrintable(next.error()));
    QVERIFY(next->PasswordWarning.isEmpty());
    QCOMPARE(Load().Settings.Password, QByteArray("new"));
}

void SettingsMergeTest::missingFileKeepsWhatTheWindowHolds()
{
    // Removed while the window is open: the window's values and items are written as a
    // whole, nothing is taken from the missing file.
    WriteFile("[HP]\r\nURL=https://a.example/\r\n[URL0]\r\nTITLE=A\r\n[URL1]\r\nTITLE=B\r\n");
    const TSettingsState base = Load();
    QVERIFY(QFile::remove(Path()));
    const Result<TSettingsMergeSaved> saved = Save(base, base);
    QVERIFY2(saved, qPrintable(saved.error()));
    const TSettingsState again = Load();
    QCOMPARE(again.Items.size(), 2);
    QCOMPARE(again.Settings.HomeUrl, QByteArray("https://a.example/"));
}

void SettingsMergeTest::unreadableFileIsNotReplaced()
{
    // A folder where the file should be cannot be read, and is left alone.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Quorvin.INI")));
    const Result<TSettingsMergeSaved> saved = Save(Sample(), Sample());
    QVERIFY(!saved);
    QVERIFY2(saved.error().contains(Path()), qPrintable(saved.error()));
    QVERIFY(QFileInfo(Path()).isDir());
}

QTEST_GUILESS_MAIN(SettingsMergeTest)
#include "SettingsMergeTest.moc"
