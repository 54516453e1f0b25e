#include "util/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Where the program finds its help page: beside the executable in the build folder and
// in a portable copy, with its data in <prefix>/share/quarvin/ once installed.
class AppPathsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void helpPageIsFoundBesideOrInstalled_data();
    void helpPageIsFoundBesideOrInstalled();
    void stateFolderFollowsXdgStateHome_data();
    void stateFolderFollowsXdgStateHome();
    void filesFollowTheNameTheCallerGives_data();
    void filesFollowTheNameTheCallerGives();
};

void AppPathsTest::helpPageIsFoundBesideOrInstalled_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a page beside the executable is used")
        << u"build/bin/quarvin"_s << QStringList{u"build/bin/quarvin.html"_s}
        << u"build/bin/quarvin.html"_s;
    QTest::newRow("an installed program finds the page with its data")
        << u"usr/bin/quarvin"_s << QStringList{u"usr/share/quarvin/quarvin.html"_s}
        << u"usr/share/quarvin/quarvin.html"_s;
    QTest::newRow("a page beside the executable comes before the installed one")
        << u"usr/bin/quarvin"_s
        << QStringList{u"usr/bin/quarvin.html"_s, u"usr/share/quarvin/quarvin.html"_s}
        << u"usr/bin/quarvin.html"_s;
    QTest::newRow("a copy under another name still finds the installed page")
        << u"usr/bin/qv"_s << QStringList{u"usr/share/quarvin/quarvin.html"_s}
        << u"usr/share/quarvin/quarvin.html"_s;
    QTest::newRow("a folder named like the page beside the executable is no page")
        << u"usr/bin/quarvin"_s
        << QStringList{u"usr/bin/quarvin.html/"_s, u"usr/share/quarvin/quarvin.html"_s}
        << u"usr/share/quarvin/quarvin.html"_s;
    QTest::newRow("with no page anywhere the name beside the executable is reported")
        << u"usr/bin/quarvin"_s << QStringList{} << u"usr/bin/quarvin.html"_s;
    QTest::newRow("a page under another prefix does not count")
        << u"opt/q/bin/quarvin"_s << QStringList{u"usr/share/quarvin/quarvin.html"_s}
        << u"opt/q/bin/quarvin.html"_s;
}

void AppPathsTest::helpPageIsFoundBesideOrInstalled()
{
    QFETCH(QString, exe);
    QFETCH(QStringList, files);
    QFETCH(QString, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(dir.mkpath(QFileInfo(dir.filePath(exe)).path()));
    for (const QString &file : files) {
        if (file.endsWith(QLatin1Char('/'))) {
            QVERIFY(dir.mkpath(file));
            continue;
        }
        QVERIFY(dir.mkpath(QFileInfo(dir.filePath(file)).path()));
        QFile page(dir.filePath(file));
        QVERIFY(page.open(QIODevice::WriteOnly));
    }

    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    const TAppPaths paths = TAppPaths::Resolve(dir.filePath(exe), env);
    QCOMPARE(paths.HelpFile, dir.filePath(expected));
}

void AppPathsTest::stateFolderFollowsXdgStateHome_data()
{
    QTest::addColumn<QString>("stateHome");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unset: under the home folder") << QString() << u"/h/.local/state/quarvin/"_s;
    QTest::newRow("set") << u"/var/s"_s << u"/var/s/quarvin/"_s;
    QTest::newRow("set with a trailing slash") << u"/var/s/"_s << u"/var/s/quarvin/"_s;
    QTest::newRow("a relative path is ignored") << u"s"_s << u"/h/.local/state/quarvin/"_s;
}

void AppPathsTest::stateFolderFollowsXdgStateHome()
{
    QFETCH(QString, stateHome);
    QFETCH(QString, expected);
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), QStringLiteral("/h"));
    if (!stateHome.isNull())
        env.insert(QStringLiteral("XDG_STATE_HOME"), stateHome);
    QCOMPARE(TAppPaths::Resolve(QStringLiteral("/nonexistent/bin/quarvin"), env).StateDir,
             expected);
}

void AppPathsTest::filesFollowTheNameTheCallerGives_data()
{
    // A second executable of the program (the Windows command line, quarvinc) shares the
    // files of the first.
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("saveDir");

    QTest::newRow("no name: the executable's own")
        << QString() << QStringList{} << u"home/.config/quarvinc/quarvinc.INI"_s
        << u"bin/quarvinc.html"_s << u"home/Downloads/quarvinc/"_s;
    QTest::newRow("a name given, nothing beside the executable")
        << u"quarvin"_s << QStringList{} << u"home/.config/quarvin/quarvin.INI"_s
        << u"bin/quarvin.html"_s << u"home/Downloads/quarvin/"_s;
    QTest::newRow("a name given, its settings file beside the executable: portable")
        << u"quarvin"_s << QStringList{u"bin/quarvin.INI"_s, u"bin/quarvin.html"_s}
        << u"bin/quarvin.INI"_s << u"bin/quarvin.html"_s << u"bin/"_s;
    QTest::newRow("a name given: the executable's own settings file does not count")
        << u"quarvin"_s << QStringList{u"bin/quarvinc.INI"_s}
        << u"home/.config/quarvin/quarvin.INI"_s << u"bin/quarvin.html"_s
        << u"home/Downloads/quarvin/"_s;
}

void AppPathsTest::filesFollowTheNameTheCallerGives()
{
    QFETCH(QString, baseName);
    QFETCH(QStringList, files);
    QFETCH(QString, settings);
    QFETCH(QString, help);
    QFETCH(QString, saveDir);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(dir.mkpath(u"bin"_s));
    for (const QString &file : files) {
        QFile f(dir.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QProcessEnvironment env;
    env.insert(u"HOME"_s, dir.filePath(u"home"_s));
    const TAppPaths paths = TAppPaths::Resolve(dir.filePath(u"bin/quarvinc"_s), env, baseName);
    QCOMPARE(paths.BaseName, baseName.isEmpty() ? u"quarvinc"_s : baseName);
    QCOMPARE(paths.SettingsFile, dir.filePath(settings));
    QCOMPARE(paths.HelpFile, dir.filePath(help));
    QCOMPARE(paths.DefaultSaveDir, dir.filePath(saveDir));
    QCOMPARE(paths.StateDir,
             dir.filePath(u"home/.local/state/"_s + paths.BaseName + QLatin1Char('/')));
}

QTEST_GUILESS_MAIN(AppPathsTest)
#include "AppPathsTest.moc"
