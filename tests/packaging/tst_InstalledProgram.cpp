// The program as `cmake --install` puts it under a scratch root (the fixture the
// packaging_install test sets up): it starts, finds its help page with its data, and
// the desktop entry and icons name the program and show its own icon.
#include "../app/FakeOpener.h"
#include "app/AppIdentity.h"
#include "app/TFormMain.h"
#include "app/platform/TDupCheck.h"
#include "util/AppPaths.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int Patience = 30000; // an upper bound for slow machines, never a measurement

QString Installed(const QString &path)
{
    return QStringLiteral(QUORVIN_INSTALL_ROOT) + QStringLiteral("/usr/") + path;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One key of the [Desktop Entry] group, as written (no locale fallback, no unescaping).
QString DesktopKey(const QString &desktopFile, const QString &key)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}

} // namespace

class TestInstalledProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void programStartsOffscreen();
    void installedProgramOpensItsHelpPage();
    void installedCommandLineFindsItsMessages();
    void desktopEntryNamesTheProgramAndItsIcon();
    void iconsAreTheProgramsOwnIcon_data();
    void iconsAreTheProgramsOwnIcon();

private:
    QTemporaryDir m_home;
};

void TestInstalledProgram::initTestCase()
{
    QVERIFY2(QFileInfo(Installed(u"bin/quarvin"_s)).isExecutable(),
             "the program is not installed; run the packaging_install test first");
    QVERIFY(m_home.isValid());
    for (const char *var : {"HOME", "XDG_CONFIG_HOME", "TMPDIR", "XDG_RUNTIME_DIR"}) {
        const QString dir = m_home.filePath(QString::fromLatin1(var));
        QVERIFY(QDir().mkpath(dir));
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(var, QFile::encodeName(dir));
    }
}

void TestInstalledProgram::programStartsOffscreen()
{
    const QString exe = Installed(u"bin/quarvin"_s);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.remove(u"XDG_ACTIVATION_TOKEN"_s);

    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(exe, {});
    QVERIFY(first.waitForStarted(Patience));

    // Started: it holds the instance lock and listens for later starts.
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString name = TDupCheck::NameOf(exe);
    bool listening = false;
    for (int waited = 0; waited < Patience && first.state() == QProcess::Running; waited += 20) {
        if (QFile::exists(TDupCheck::ServerPath(runtimeDir, name))) {
            listening = true;
            break;
        }
        QTest::qWait(20);
    }
    QVERIFY2(listening, first.readAll().constData());

    // A later start hands over to it and ends; the first one keeps running.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(exe, {});
    QVERIFY(second.waitForFinished(Patience));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    // SIGTERM ends it as a close does: it saves, into the per-user file it ran with.
    first.terminate();
    QVERIFY(first.waitForFinished(Patience));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    QVERIFY(QFile::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/quarvin/quarvin.INI"_s));
}

void TestInstalledProgram::installedProgramOpensItsHelpPage()
{
    const TAppPaths paths =
        TAppPaths::Resolve(Installed(u"bin/quarvin"_s), QProcessEnvironment::systemEnvironment());
    QVERIFY(!paths.Portable);
    QCOMPARE(paths.HelpFile, Installed(u"share/quarvin/quarvin.html"_s));
    QCOMPARE(ReadFile(paths.HelpFile),
             ReadFile(QStringLiteral(QUORVIN_SOURCE_DIR) + u"/app/help/quarvin.html"_s));

    TFormMain form(paths, [] { return QDate(2000, 5, 16); });
    FakeOpener opener;
    form.findChild<QAction *>(u"ActionContent"_s)->trigger();
    QTRY_COMPARE(opener.Opened(), QStringList{paths.HelpFile});
}

// The Japanese catalogue with the program's data, as an installed program finds it.
void TestInstalledProgram::installedCommandLineFindsItsMessages()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &var : {u"LC_ALL"_s, u"LC_MESSAGES"_s, u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s})
        env.remove(var);
    env.insert(u"LANG"_s, u"ja_JP.UTF-8"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"no-settings"_s));
    QProcess list;
    list.setProcessEnvironment(env);
    list.start(Installed(u"bin/quarvin"_s), {u"list"_s});
    QVERIFY(list.waitForFinished(Patience));
    QCOMPARE(list.exitCode(), 2);
    QVERIFY2(QString::fromUtf8(list.readAllStandardError())
                 .startsWith(u"quarvin: 設定ファイルがありません。"_s),
             "the installed program speaks English under a Japanese locale");
}

void TestInstalledProgram::desktopEntryNamesTheProgramAndItsIcon()
{
    // The windows' desktop file name finds the entry; the entry starts the installed
    // program and shows the installed icon.
    const QString entry =
        Installed(u"share/applications/"_s + AppIdentity::DesktopFileName() + u".desktop"_s);
    QVERIFY2(QFile::exists(entry), qPrintable(entry));
    QCOMPARE(DesktopKey(entry, u"Exec"_s), u"quarvin"_s);
    QCOMPARE(DesktopKey(entry, u"StartupWMClass"_s), u"quarvin"_s);
    const QString icon = DesktopKey(entry, u"Icon"_s);
    QVERIFY(QFile::exists(Installed(u"share/icons/hicolor/scalable/apps/"_s + icon + u".svg"_s)));

    const QByteArray metainfo = ReadFile(
        Installed(u"share/metainfo/"_s + AppIdentity::DesktopFileName() + u".metainfo.xml"_s));
    QVERIFY(metainfo.contains("<id>" + AppIdentity::DesktopFileName().toUtf8() + "</id>"));
    QVERIFY(metainfo.contains("<launchable type=\"desktop-id\">" +
                              AppIdentity::DesktopFileName().toUtf8() + ".desktop</launchable>"));
    QVERIFY(metainfo.contains("<release version=\"" + AppIdentity::Version().toUtf8() + '"'));
}

void TestInstalledProgram::iconsAreTheProgramsOwnIcon_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("16 pixels") << 16;
    QTest::newRow("32 pixels") << 32;
    QTest::newRow("48 pixels") << 48;
    QTest::newRow("256 pixels") << 256;
}

void TestInstalledProgram::iconsAreTheProgramsOwnIcon()
{
    QFETCH(int, size);
    const QString name = AppIdentity::DesktopFileName();

    // The scalable icon is the very file the window icon is made from.
    QCOMPARE(ReadFile(Installed(u"share/icons/hicolor/scalable/apps/"_s + name + u".svg"_s)),
             ReadFile(u":/icons/quorvin.svg"_s));

    // Each PNG is that picture drawn at its size: the same pixels as the window icon at
    // that size, give or take the rounding of two renderings.
    const QString dir = u"share/icons/hicolor/%1x%1/apps/"_s.arg(size);
    QImage png(Installed(dir + name + u".png"_s));
    QVERIFY(!png.isNull());
    QCOMPARE(png.size(), QSize(size, size));
    const QImage drawn = AppIdentity::Icon()
                             .pixmap(QSize(size, size))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    png = png.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(drawn.size(), png.size());
    int differing = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb a = png.pixel(x, y);
            const QRgb b = drawn.pixel(x, y);
            if (qAbs(qRed(a) - qRed(b)) > 8 || qAbs(qGreen(a) - qGreen(b)) > 8 ||
                qAbs(qBlue(a) - qBlue(b)) > 8 || qAbs(qAlpha(a) - qAlpha(b)) > 8)
                ++differing;
        }
    }
    QVERIFY2(differing <= size * size / 100, qPrintable(QString::number(differing)));
}

QTEST_MAIN(TestInstalledProgram)
#include "tst_InstalledProgram.moc"
