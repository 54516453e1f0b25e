#include "cli/MessageCatalogue.h"
#include "cli/HistoryCommand.h"
#include "cli/UserLanguage.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

// How the command line finds the person's language and its catalogue, in the test's own
// process; the real program's runs are CliLanguageTest.
class MessageCatalogueTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides.
    void theLanguageComesFromTheLocaleVariables_data()
    {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QString>("language");
        QTest::newRow("none set") << QStringList{} << QString();
        QTest::newRow("LANG Japanese")
            << QStringList{QStringLiteral("LANG=ja_JP.UTF-8")} << QStringLiteral("ja");
        QTest::newRow("LANG C.UTF-8") << QStringList{QStringLiteral("LANG=C.UTF-8")} << QString();
        QTest::newRow("LANG POSIX") << QStringList{QStringLiteral("LANG=POSIX")} << QString();
        QTest::newRow("a language alone")
            << QStringList{QStringLiteral("LANG=ja")} << QStringLiteral("ja");
        QTest::newRow("another codeset and a modifier")
            << QStringList{QStringLiteral("LANG=ja_JP.eucJP@mod")} << QStringLiteral("ja");
        QTest::newRow("LC_MESSAGES over LANG")
            << QStringList{QStringLiteral("LANG=ja_JP.UTF-8"), QStringLiteral("LC_MESSAGES=C")}
            << QString();
        QTest::newRow("LC_ALL over LC_MESSAGES")
            << QStringList{QStringLiteral("LC_MESSAGES=en_US.UTF-8"),
                           QStringLiteral("LC_ALL=ja_JP.UTF-8")}
            << QStringLiteral("ja");
        QTest::newRow("an empty LC_ALL does not count")
            << QStringList{QStringLiteral("LC_ALL="), QStringLiteral("LANG=ja_JP.UTF-8")}
            << QStringLiteral("ja");
        QTest::newRow("LANGUAGE is not read")
            << QStringList{QStringLiteral("LANGUAGE=ja"), QStringLiteral("LANG=C.UTF-8")}
            << QString();
        QTest::newRow("a path is no language")
            << QStringList{QStringLiteral("LANG=/tmp/x_JP.UTF-8")} << QString();
        QTest::newRow("LC_CTYPE is not read")
            << QStringList{QStringLiteral("LC_CTYPE=ja_JP.UTF-8")} << QString();
    }

    void theLanguageComesFromTheLocaleVariables()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows takes the user's display language");
#endif
        QFETCH(QStringList, variables);
        QFETCH(QString, language);
        QProcessEnvironment env;
        for (const QString &v : std::as_const(variables))
            env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
        QCOMPARE(UserLanguage::Code(env), language);
    }

    // Beside the executable first, then where an installed program keeps its data.
    void theCatalogueIsFoundBesideTheProgramFirst()
    {
        const QStringList folders = MessageCatalogue::Folders(QStringLiteral("/opt/q/bin"));
        QCOMPARE(folders.first(), QStringLiteral("/opt/q/bin/translations"));
#ifndef Q_OS_WIN
        QCOMPARE(folders.value(1), QStringLiteral("/opt/q/share/quarvin/translations"));
#endif
    }

    void onlyALanguageWithACatalogueIsInstalled_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("installed");
        QTest::newRow("Japanese") << QStringLiteral("ja") << true;
        QTest::newRow("English needs none") << QStringLiteral("en") << false;
        QTest::newRow("no language") << QString() << false;
        QTest::newRow("a language without a catalogue") << QStringLiteral("de") << false;
    }

    void onlyALanguageWithACatalogueIsInstalled()
    {
        QFETCH(QString, language);
        QFETCH(bool, installed);
        const QString besideTheProgram = QStringLiteral(QUARVIN_EXE_DIR);
        {
            MessageCatalogue catalogue;
            QCOMPARE(catalogue.Install(language, besideTheProgram), installed);
            QCOMPARE(HistoryCommand::tr("No run matches."),
                     installed ? QStringLiteral("条件に合う実行はありません。")
                               : QStringLiteral("No run matches."));
        }
        // Gone with the object.
        QCOMPARE(HistoryCommand::tr("No run matches."), QStringLiteral("No run matches."));
    }

    // A folder without the catalogue, and no installed one: English.
    void noCatalogueLeavesTheTextsEnglish()
    {
        QTemporaryDir empty;
        MessageCatalogue catalogue;
        QVERIFY(!catalogue.Install(QStringLiteral("ja"), empty.path()));
        QCOMPARE(HistoryCommand::tr("No run matches."), QStringLiteral("No run matches."));
    }
};

QTEST_GUILESS_MAIN(MessageCatalogueTest)
#include "MessageCatalogueTest.moc"
