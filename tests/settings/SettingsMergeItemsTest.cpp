#include "settings/SettingsMergeItems.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

// A list written as words: "B" is item B (data name B, template b/%0D.txt, Monday to
// Friday). After the letter, each mark edits it: "'" and '"' change its template, "*"
// adds Sunday, "+" adds Saturday, ">Z" renames it Z (the template stays); "0" alone is an
// item with neither name nor template of B.
TUrlRec Item(const QString &word)
{
    TUrlRec rec;
    const QByteArray letter = word.left(1).toLatin1();
    rec.Title = letter;
    rec.Url = letter.toLower() + "/%0D.txt";
    for (int d = 1; d <= 5; ++d)
        rec.DayFlags[size_t(d)] = true;
    for (qsizetype i = 1; i < word.size(); ++i) {
        switch (word[i].unicode()) {
        case '\'':
            rec.Url = letter.toLower() + "/%0D.csv";
            break;
        case '"':
            rec.Url = letter.toLower() + "/%0D.zip";
            break;
        case '*':
            rec.DayFlags[0] = true;
            break;
        case '+':
            rec.DayFlags[6] = true;
            break;
        case '>':
            rec.Title = word.mid(i + 1).toLatin1();
            return rec;
        default:
            qFatal("unknown mark in %s", qPrintable(word));
        }
    }
    return rec;
}

TUrlRec Item(const char *word)
{
    return Item(QString::fromLatin1(word));
}

TUrlList List(const QString &words)
{
    TUrlList list;
    for (const QString &word : words.split(u' ', Qt::SkipEmptyParts))
        list.append(Item(word));
    return list;
}

TUrlList List(const char *words)
{
    return List(QString::fromLatin1(words));
}

// A list as words again, for messages: the data name, then the template and the days.
QString Words(const TUrlList &list)
{
    QStringList words;
    for (const TUrlRec &rec : list) {
        QString days;
        for (const bool day : rec.DayFlags)
            days += day ? u'1' : u'0';
        words << QString::fromLatin1(rec.Title + "(" + rec.Url + " ") + days + u')';
    }
    return words.join(u' ');
}

} // namespace

class SettingsMergeItemsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void merges_data();
    void merges();
    void conflictHoldsAllThree();
    void longListWithAFewChangesOnEachSide();
    void randomChangesOnBothSidesLoseNothingOfTheWindow();
};

void SettingsMergeItemsTest::merges_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QString>("merged");
    // The data names, as in base, of the items both sides changed.
    QTest::addColumn<QString>("conflicts");

    struct TCase
    {
        const char *name, *base, *mine, *disk, *merged, *conflicts;
    };
    const TCase cases[] = {
        {"nothing changed keeps the list", "A B C", "A B C", "A B C", "A B C", ""},
        {"a change in the window alone is taken", "A B C", "B A' C D", "A B C", "B A' C D", ""},
        {"a change in the file alone is taken", "A B C", "A B C", "C B'", "C B'", ""},
        {"an item appended in the file and a row moved in the window keeps both", "A B C", "B A C",
         "A B C D", "B A C D", ""},
        {"an item appended and another renamed in the file and a row moved in the window keeps "
         "all three",
         "A B C", "B A C", "A B C>R D", "B A C>R D", ""},
        {"a new item at the top of the file and a row moved down in the window keeps both", "A B C",
         "B A C", "X A B C", "X B A C", ""},
        {"a row moved in the window and another item edited in the file keeps both", "A B C",
         "B A C", "A B C'", "B A C'", ""},
        {"a row moved in the window and edited in the file shows the edit at the new place",
         "A B C", "B A C", "A' B C", "B A' C", ""},
        {"a row moved in the file and edited in the window shows the edit at the new place",
         "A B C", "A' B C", "B A C", "B A' C", ""},
        {"a row moved in the window and removed in the file is removed", "A B C", "B A C", "B C",
         "B C", ""},
        {"a row moved in the window over an item removed in the file leaves the rest in order",
         "A B C", "B A C", "A C", "A C", ""},
        {"rows moved in different stretches on each side keep both moves", "A B C D E F",
         "B A C D E F", "A B C D F E", "B A C D F E", ""},
        {"a row moved the same way on both sides is no conflict", "A B C", "B A C", "B A C D",
         "B A C D", ""},
        {"a row moved to different places on both sides takes the window's and names it", "A B C D",
         "B A C D", "B C D A", "B A C D", "A"},
        {"items edited on each side, each a different one, keep both edits", "A B C", "A' B C",
         "A B C'", "A' B C'", ""},
        {"an item edited the same way on both sides is no conflict", "A B C", "A B' C", "A B' C E",
         "A B' C E", ""},
        {"an item edited differently on both sides takes the window's and names it", "A B C",
         "A B' C", "A B* C", "A B' C", "B"},
        {"an item renamed in the window and given other days in the file is a conflict", "A B C",
         "A B>Q C", "A B+ C D", "A B>Q C D", "B"},
        {"an item edited in the window and removed in the file is kept and named", "A B C",
         "A B' C", "A C", "A B' C", "B"},
        {"an item removed in the window and edited in the file is removed and named", "A B C",
         "A C", "A B' C", "A C", "B"},
        {"an item removed on both sides is removed once", "A B C D", "A C D", "A C D E", "A C D E",
         ""},
        {"an item removed in the window and moved in the file is removed", "A B C", "B C", "B C A",
         "B C", ""},
        {"items added at the same place on both sides come the window's first", "A B", "A B X",
         "A B Y", "A B X Y", ""},
        {"items added in different places on each side keep their places", "A B C", "A X B C",
         "A B C Y", "A X B C Y", ""},
        {"the same item appended on both sides is taken once", "A B", "A B X", "A' B X", "A' B X",
         ""},
        {"an item replaced in the window where the file edited it is a conflict", "A B C", "A Z C",
         "A B* C", "A Z C", "B"},
        {"an item removed and its neighbour edited in the file, the neighbour also edited in "
         "the window, is one conflict about the neighbour",
         "A B C D", "A B C' D", "A C* D", "A C' D", "C"},
        {"a list emptied in the file keeps only what the window edited", "A B C", "A B' C", "",
         "B'", "B"},
        {"a list emptied in the window and edited in the file stays empty and names the edit",
         "A B", "", "A B'", "", "B"},
        {"items added to an empty list on both sides keep the window's first", "", "X", "Y", "X Y",
         ""},
        {"one of two equal items removed in the file and an item added in the window", "A A B",
         "A A B C", "A B", "A B C", ""},
    };
    for (const TCase &c : cases) {
        QTest::newRow(c.name) << QString::fromLatin1(c.base) << QString::fromLatin1(c.mine)
                              << QString::fromLatin1(c.disk) << QString::fromLatin1(c.merged)
                              << QString::fromLatin1(c.conflicts);
    }
}

void SettingsMergeItemsTest::merges()
{
    QFETCH(QString, base);
    QFETCH(QString, mine);
    QFETCH(QString, disk);
    QFETCH(QString, merged);
    QFETCH(QString, conflicts);

    const TItemsMerge result = MergeItems(List(base), List(mine), List(disk));
    QCOMPARE(Words(result.Merged), Words(List(merged)));
    QStringList named;
    for (const TItemConflict &c : result.Conflicts)
        named << QString::fromLatin1(c.Base.Title);
    QCOMPARE(named.join(u' '), conflicts);
}

void SettingsMergeItemsTest::conflictHoldsAllThree()
{
    // Each side's version of the item, none where it was removed.
    TItemsMerge result = MergeItems(List("A B"), List("A B'"), List("A B*"));
    QCOMPARE(result.Conflicts, (QList<TItemConflict>{{Item("B"), Item("B'"), Item("B*")}}));
    result = MergeItems(List("A B"), List("A"), List("A B*"));
    QCOMPARE(result.Conflicts, (QList<TItemConflict>{{Item("B"), std::nullopt, Item("B*")}}));
}

void SettingsMergeItemsTest::longListWithAFewChangesOnEachSide()
{
    // 100,000 items: the common ends are matched first, so this takes no time to speak of,
    // and the rest is as for a short list.
    TUrlList base;
    for (int i = 0; i < 100000; ++i) {
        TUrlRec rec;
        rec.Title = "T" + QByteArray::number(i);
        rec.Url = "u" + QByteArray::number(i) + "/%0D.txt";
        base.append(rec);
    }
    TUrlList mine = base;
    mine.swapItemsAt(50000, 50001);
    mine.removeAt(10);
    TUrlList disk = base;
    disk[50000].DayFlags[3] = true;
    disk.append(Item("X"));
    TUrlList expected = mine;
    expected[50000] = disk[50000];
    expected.append(Item("X"));

    const TItemsMerge result = MergeItems(base, mine, disk);
    QVERIFY(result.Merged == expected);
    QVERIFY(result.Conflicts.isEmpty());
}

void SettingsMergeItemsTest::randomChangesOnBothSidesLoseNothingOfTheWindow()
{
    // Short lists from a few items, repeats included, changed at random on both sides. What
    // the window added or edited is always in the result, and what the file did too when
    // nothing conflicts. (A debug build also checks inside that every item kept is placed.)
    QRandomGenerator random(20000514);
    const QString letters = QStringLiteral("ABCDE");
    const QString marks = QStringLiteral("'\"*+");
    int added = 0;
    const auto change = [&](TUrlList list, char side) {
        const int changes = random.bounded(4);
        for (int c = 0; c < changes; ++c) {
            const int op = random.bounded(4);
            const int at = list.isEmpty() ? 0 : random.bounded(int(list.size()));
            if (op == 0 || list.isEmpty()) {
                TUrlRec rec = Item(QString(QChar(u'V' + random.bounded(3))));
                if (random.bounded(2))
                    rec.Title = side + QByteArray::number(++added);
                list.insert(random.bounded(int(list.size()) + 1), rec);
            } else if (op == 1) {
                list.removeAt(at);
            } else if (op == 2) {
                list.move(at, random.bounded(int(list.size())));
            } else {
                list[at] = Item(QString::fromLatin1(list[at].Title.left(1)) +
                                marks[random.bounded(int(marks.size()))]);
            }
        }
        return list;
    };
    const auto count = [](const TUrlList &list, const TUrlRec &rec) {
        return int(std::count(list.begin(), list.end(), rec));
    };
    for (int round = 0; round < 5000; ++round) {
        TUrlList base;
        for (int i = random.bounded(7); i > 0; --i)
            base.append(Item(letters[random.bounded(int(letters.size()))]));
        const TUrlList mine = change(base, 'm');
        const TUrlList disk = change(base, 'd');
        const TItemsMerge result = MergeItems(base, mine, disk);
        const QByteArray context = "base " + Words(base).toUtf8() + "\nmine " +
                                   Words(mine).toUtf8() + "\ndisk " + Words(disk).toUtf8() +
                                   "\nmerged " + Words(result.Merged).toUtf8();
        QVERIFY2(result.Merged.size() <= mine.size() + disk.size(), context.constData());
        for (const TUrlRec &rec : mine)
            QVERIFY2(count(result.Merged, rec) >= count(mine, rec) - count(base, rec),
                     context.constData());
        if (result.Conflicts.isEmpty()) {
            for (const TUrlRec &rec : disk)
                QVERIFY2(count(result.Merged, rec) >= count(disk, rec) - count(base, rec),
                         context.constData());
        }
    }
}

QTEST_GUILESS_MAIN(SettingsMergeItemsTest)
#include "SettingsMergeItemsTest.moc"
