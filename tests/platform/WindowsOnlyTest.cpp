// What only Windows does, on Windows (or Wine): the password sealed by the data-protection
// service, work files beside junctions and links, names in code page 932, the console's
// stop keys and its output, the folders of the program, the console program run hidden
// by the window program for the daily task.
#include "cli/Console.h"
#include "fetch/SaveFolderFile.h"
#include "list/ListRows.h"
#include "settings/PasswordStore.h"
#include "settings/jconvert.h"
#include "util/AppPaths.h"
#include "util/NativeFile.h"
#include "util/SjisCodec.h"
#include "util/StopSignals.h"

#include "TestSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <winioctl.h>

using namespace Qt::StringLiterals;

namespace {

// A name as the fetch run gives its work files.
const QString WorkName = u".Quorvin-AbCdEf012345.$$$"_s;

// "ソース表.csv" in Shift-JIS: three of its characters end with 0x5C, the byte of "\".
const QByteArray SjisName = "\x83\x5c\x81\x5b\x83\x58\x95\x5c.csv";

std::wstring Wide(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

DWORD Attributes(const QString &path)
{
    return ::GetFileAttributesW(Wide(path).c_str());
}

bool IsReparsePoint(const QString &path)
{
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && attributes & FILE_ATTRIBUTE_REPARSE_POINT;
}

// Makes `link` a junction to the folder `target`, as "mklink /J" does; false where the
// system makes none.
bool MakeJunction(const QString &link, const QString &target)
{
    if (!QDir().mkpath(link))
        return false;
    HANDLE handle =
        ::CreateFileW(Wide(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // The mount point's reparse data: the target as an NT path, and an empty print name.
    const std::wstring substitute = L"\\??\\" + Wide(QFileInfo(target).absoluteFilePath());
    const WORD substituteBytes = WORD(substitute.size() * sizeof(wchar_t));
    struct Header
    {
        DWORD ReparseTag;
        WORD ReparseDataLength;
        WORD Reserved;
        WORD SubstituteNameOffset;
        WORD SubstituteNameLength;
        WORD PrintNameOffset;
        WORD PrintNameLength;
    };
    std::vector<char> buffer(sizeof(Header) + substituteBytes + 2 * sizeof(wchar_t), 0);
    auto *header = reinterpret_cast<Header *>(buffer.data());
    header->ReparseTag = IO_REPARSE_TAG_MOUNT_POINT;
    header->ReparseDataLength = WORD(buffer.size() - 8);
    header->SubstituteNameLength = substituteBytes;
    header->PrintNameOffset = WORD(substituteBytes + sizeof(wchar_t));
    std::memcpy(buffer.data() + sizeof(Header), substitute.data(), substituteBytes);
    DWORD returned = 0;
    const bool made = ::DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                                        DWORD(buffer.size()), nullptr, 0, &returned, nullptr);
    ::CloseHandle(handle);
    if (!made) {
        QDir().rmdir(link);
        // A directory symbolic link does as well where junctions are not made.
        ::CreateSymbolicLinkW(Wide(link).c_str(), Wide(target).c_str(),
                              SYMBOLIC_LINK_FLAG_DIRECTORY |
                                  SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    }
    return IsReparsePoint(link);
}

bool MakeFileLink(const QString &link, const QString &target)
{
    ::CreateSymbolicLinkW(Wide(link).c_str(), Wide(target).c_str(),
                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    return IsReparsePoint(link);
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The child of stopKeysEndTheRunWithTheirExitCode: alone on a console of its own, it
// sends itself the key and ends as the command line does on a stop.
int RunStopChild(int argc, char *argv[], const QByteArray &key)
{
    QCoreApplication app(argc, argv);
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::Stop, &app,
                     [](int signal) { QCoreApplication::exit(StopSignals::ExitCode(signal)); });
    QTimer::singleShot(0, &app, [key] {
        if (key == "c") {
            // A new process group starts with Ctrl+C ignored.
            ::SetConsoleCtrlHandler(nullptr, FALSE);
            ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        } else {
            ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0);
        }
    });
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); }); // no stop came
    return app.exec();
}

// The visible top-level window of the process `pid`, or null.
HWND WindowOf(qint64 pid)
{
    struct Search
    {
        DWORD pid;
        HWND found;
    } search{DWORD(pid), nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto *s = reinterpret_cast<Search *>(param);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner != s->pid || !::IsWindowVisible(window))
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

class WindowsOnlyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void sealsWithTheDataProtectionService_data();
    void sealsWithTheDataProtectionService();
    void refusesAPasswordTooLongToBeStored();
    void otherSealedFormsReadAsEmpty_data();
    void otherSealedFormsReadAsEmpty();

    void workFileIsHiddenAndHeldUntilPutInPlace();
    void orphansGoButHeldFilesAndLinksStay();
    void junctionAtTheWorkFilesNameIsNeverFollowed();
    void junctionAtTheFilesNameIsRefusedBeforeTheFetch();
    void linkAtTheFilesNameIsReplacedNotFollowed();
    void namesInCodePage932MapToTheSameFile();
    void namesWindowsCannotKeepAreRefused_data();
    void namesWindowsCannotKeepAreRefused();

    void readsOnlyARegularFile_data();
    void readsOnlyARegularFile();

    void stopKeysEndTheRunWithTheirExitCode_data();
    void stopKeysEndTheRunWithTheirExitCode();
    void outputElsewhereThanAConsoleIsUtf8WithLf();

    void foldersFollowTheSystemsRules();
    void endOfSessionSavesAndCloses();

    void hiddenRunEndsWithTheConsoleProgramsExitCode_data();
    void hiddenRunEndsWithTheConsoleProgramsExitCode();
    void hiddenRunWithoutTheConsoleProgram();
    void hiddenRunEndsTheConsoleProgramWithIt();

private:
    QString Path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void WindowsOnlyTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void WindowsOnlyTest::sealsWithTheDataProtectionService_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("ASCII") << QByteArray("secret-123");
    QTest::newRow("Shift-JIS with 0x5C second bytes")
        << QByteArray("\x83\x5c\x83\x74\x83\x67\x95\x5c");
    QTest::newRow("bytes of every value") << QByteArray("\x00\x01\x7f\x80\xff=\r\n", 8);
    QTest::newRow("the longest one the settings file can hold")
        << QByteArray(PasswordStore::MaxPasswordBytes, 'p');
}

void WindowsOnlyTest::sealsWithTheDataProtectionService()
{
    QFETCH(QByteArray, password);
    const PasswordStore store(QString{}); // no key file on Windows
    const Result<QByteArray> stored = store.EncodePassword(password);
    QVERIFY2(stored, qPrintable(stored.error()));
    QCOMPARE(store.DecodePassword(*stored), password);
    QVERIFY(PasswordStore::IsSealed(*stored));
    QVERIFY(stored->size() <= 2047);
    QVERIFY(!jconvert::DecodeBase64(*stored).startsWith("QVS1"));
    if (password.size() >= 8)
        QVERIFY(!jconvert::DecodeBase64(*stored).contains(password));
    QVERIFY2(*store.EncodePassword(password) != *stored, "every seal takes a fresh salt");
    // Another store, as the next run has, opens it too: no key is kept anywhere.
    QCOMPARE(PasswordStore(u"elsewhere"_s).DecodePassword(*stored), password);
}

void WindowsOnlyTest::refusesAPasswordTooLongToBeStored()
{
    const Result<QByteArray> stored = PasswordStore(QString{}).EncodePassword(
        QByteArray(PasswordStore::MaxPasswordBytes + 1, 'p'));
    QVERIFY(!stored);
    QVERIFY2(stored.error().contains(QString::number(PasswordStore::MaxPasswordBytes)),
             qPrintable(stored.error()));
}

void WindowsOnlyTest::otherSealedFormsReadAsEmpty_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("sealed");
    // Sealed on Linux with libsodium: "QVS1", a nonce and a box.
    QTest::newRow("sealed on Linux")
        << jconvert::EncodeBase64("QVS1" + QByteArray(24, '\x11') + QByteArray(22, '\x22')) << true;
    // A blob of the service that is not this user's (or was changed).
    QTest::newRow("a data-protection blob of another user")
        << QByteArray(
               "AQAAANCMnd8BFdERjHoAwE/Cl+sBAAAAhqYkFpTt0ku7M8CDJMLdGgAAAAACAAAAAAAQZgAAAAEAACAA")
        << true;
    QTest::newRow("an older-form value of seven characters") << QByteArray("QUJDRA=") << false;
}

void WindowsOnlyTest::otherSealedFormsReadAsEmpty()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, sealed);
    QCOMPARE(PasswordStore(QString{}).DecodePassword(stored), QByteArray());
    QCOMPARE(PasswordStore::IsSealed(stored), sealed);
}

void WindowsOnlyTest::workFileIsHiddenAndHeldUntilPutInPlace()
{
    const QString save = Path(u"save"_s);
    QVERIFY(QDir().mkpath(save));
    SaveFolderFile file;
    QVERIFY(file.Create(save));
    QCOMPARE(file.Device().write("data"), qint64(4));
    QVERIFY(Attributes(file.Path()) & FILE_ATTRIBUTE_HIDDEN);
    // Nobody else opens it while it is written, not even to read it.
    QFile other(file.Path());
    QVERIFY(!other.open(QIODevice::ReadOnly));
    QCOMPARE(SaveFolderFile::RemoveOrphans(save), 0);

    QVERIFY(file.Commit(u"data.csv"_s));
    const QString saved = QDir(save).filePath(u"data.csv"_s);
    QCOMPARE(Read(saved), QByteArray("data"));
    QVERIFY(!(Attributes(saved) & FILE_ATTRIBUTE_HIDDEN));
    QCOMPARE(Entries(save), QStringList{u"data.csv"_s});
}

void WindowsOnlyTest::orphansGoButHeldFilesAndLinksStay()
{
    const QString save = Path(u"save"_s);
    QVERIFY(QDir().mkpath(save));
    QVERIFY(Write(QDir(save).filePath(WorkName), "left by a crash"));
    SaveFolderFile held;
    QVERIFY(held.Create(save));
    const QString heldName = QFileInfo(held.Path()).fileName();
    // A file link named like a work file, where the system makes one.
    const QString outside = Path(u"outside.txt"_s);
    QVERIFY(Write(outside, "outside"));
    const QString linkName = u".Quorvin-LinkLinkLink.$$$"_s;
    const bool linked = MakeFileLink(QDir(save).filePath(linkName), outside);

    QCOMPARE(SaveFolderFile::RemoveOrphans(save), 1);
    QStringList expected{heldName};
    if (linked)
        expected.append(linkName);
    expected.sort();
    QStringList entries = Entries(save);
    entries.sort();
    QCOMPARE(entries, expected);
    QCOMPARE(Read(outside), QByteArray("outside"));
}

void WindowsOnlyTest::junctionAtTheWorkFilesNameIsNeverFollowed()
{
    const QString save = Path(u"save"_s);
    const QString outside = Path(u"outside"_s);
    QVERIFY(QDir().mkpath(save));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(Write(QDir(outside).filePath(u"keep.txt"_s), "keep"));
    if (!MakeJunction(QDir(save).filePath(WorkName), outside))
        QSKIP("this system makes no junctions");

    QCOMPARE(SaveFolderFile::RemoveOrphans(save), 0);
    QVERIFY(IsReparsePoint(QDir(save).filePath(WorkName)));
    QCOMPARE(Entries(outside), QStringList{u"keep.txt"_s});
}

void WindowsOnlyTest::junctionAtTheFilesNameIsRefusedBeforeTheFetch()
{
    const QString save = Path(u"save"_s);
    const QString outside = Path(u"outside"_s);
    QVERIFY(QDir().mkpath(save));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(Write(QDir(outside).filePath(u"keep.txt"_s), "keep"));
    if (!MakeJunction(QDir(save).filePath(u"data.csv"_s), outside))
        QSKIP("this system makes no junctions");

    QCOMPARE(SaveFolderFile::NameProblem(save, u"data.csv"_s),
             u"a folder of that name is in the save folder"_s);
    // And should it come to that, nothing goes through it.
    SaveFolderFile file;
    QVERIFY(file.Create(save));
    QCOMPARE(file.Device().write("new"), qint64(3));
    QVERIFY(!file.Commit(u"data.csv"_s));
    QCOMPARE(Entries(outside), QStringList{u"keep.txt"_s});
    QVERIFY(IsReparsePoint(QDir(save).filePath(u"data.csv"_s)));
}

void WindowsOnlyTest::linkAtTheFilesNameIsReplacedNotFollowed()
{
    const QString save = Path(u"save"_s);
    QVERIFY(QDir().mkpath(save));
    const QString outside = Path(u"outside.txt"_s);
    QVERIFY(Write(outside, "outside"));
    const QString target = QDir(save).filePath(u"data.csv"_s);
    if (!MakeFileLink(target, outside))
        QSKIP("this user makes no symbolic links");

    QCOMPARE(SaveFolderFile::NameProblem(save, u"data.csv"_s), QString());
    SaveFolderFile file;
    QVERIFY(file.Create(save));
    QCOMPARE(file.Device().write("new"), qint64(3));
    QVERIFY(file.Commit(u"data.csv"_s));
    QVERIFY(!IsReparsePoint(target));
    QCOMPARE(Read(target), QByteArray("new"));
    QCOMPARE(Read(outside), QByteArray("outside"));
}

void WindowsOnlyTest::namesInCodePage932MapToTheSameFile()
{
    const QString save = Path(u"save"_s);
    QVERIFY(QDir().mkpath(save));
    const QString name = SjisCodec::ToUnicode(SjisName);
    QCOMPARE(name, u"ソース表.csv"_s);
    QCOMPARE(SaveFolderFile::NameProblem(save, name), QString());

    SaveFolderFile file;
    QVERIFY(file.Create(save));
    QCOMPARE(file.Device().write("data"), qint64(4));
    QVERIFY(file.Commit(name));
    QCOMPARE(Entries(save), QStringList{name});
    QCOMPARE(Read(QDir(save).filePath(name)), QByteArray("data"));

    // The list finds it from the Shift-JIS bytes, whatever the system's code page, with
    // the folder written the Windows way.
    const std::optional<QByteArray> saveDir =
        SjisCodec::FromUnicode(QDir::toNativeSeparators(save) + u'\\');
    QVERIFY(saveDir);
    QVERIFY(FileExistsIn(*saveDir, SjisName));
    QVERIFY(NativeFile::IsRegularFile(QDir(save).filePath(name)));
    QVERIFY(!FileExistsIn(*saveDir, "\x83\x5c.csv"));
}

void WindowsOnlyTest::namesWindowsCannotKeepAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem");
    QTest::newRow("a backslash, which leads into another folder")
        << u"a\\b.csv"_s << u"the name holds a \"\\\""_s;
    QTest::newRow("a colon, which names a stream of another file")
        << u"a.csv:x"_s << u"the name holds a \":\""_s;
    QTest::newRow("a wildcard") << u"a*.csv"_s << u"the name holds a \"*\""_s;
    QTest::newRow("a control character")
        << u"a\tb.csv"_s << u"the name holds a control character"_s;
    QTest::newRow("a dot at the end")
        << u"a.csv."_s << u"the name ends with a dot or a space, which Windows drops"_s;
    QTest::newRow("a device name with an extension")
        << u"con.csv"_s << u"\"con.csv\" is the name of a device on Windows"_s;
    QTest::newRow("COM1") << u"COM1"_s << u"\"COM1\" is the name of a device on Windows"_s;
    QTest::newRow("too long")
        << QString(256, u'x')
        << u"the name takes 256 characters on disk; the save folder allows 255"_s;
    QTest::newRow("an ordinary name") << u"CONTENT.csv"_s << QString();
    QTest::newRow("COM10 is no device") << u"COM10"_s << QString();
}

void WindowsOnlyTest::namesWindowsCannotKeepAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, problem);
    QCOMPARE(SaveFolderFile::NameProblem(m_dir->path(), name), problem);
}

void WindowsOnlyTest::readsOnlyARegularFile_data()
{
    using TOutcome = NativeFile::TRead::TOutcome;
    QTest::addColumn<QString>("path"); // relative to the test's folder, or a device
    QTest::addColumn<int>("outcome");
    QTest::newRow("a file") << u"file"_s << int(TOutcome::Read);
    QTest::newRow("a folder") << u"folder"_s << int(TOutcome::Folder);
    QTest::newRow("nothing there") << u"none"_s << int(TOutcome::Missing);
    QTest::newRow("the NUL device") << u"//./NUL"_s << int(TOutcome::NotRegular);
}

void WindowsOnlyTest::readsOnlyARegularFile()
{
    QFETCH(QString, path);
    QFETCH(int, outcome);
    QVERIFY(Write(Path(u"file"_s), "text"));
    QVERIFY(QDir(m_dir->path()).mkdir(u"folder"_s));
    const QString full = path.startsWith(u"//"_s) ? path : Path(path);
    const NativeFile::TRead read = NativeFile::ReadRegularFile(full, 1024);
    QCOMPARE(int(read.Outcome), outcome);
    if (read.Outcome == NativeFile::TRead::TOutcome::Read)
        QCOMPARE(read.Bytes, QByteArray("text"));
}

void WindowsOnlyTest::stopKeysEndTheRunWithTheirExitCode_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("Ctrl+C") << u"c"_s << 130;
    QTest::newRow("Ctrl+Break, the other interrupt key") << u"break"_s << 130;
}

void WindowsOnlyTest::stopKeysEndTheRunWithTheirExitCode()
{
    QFETCH(QString, key);
    QFETCH(int, exitCode);
    if (key == u"break"_s && TestSystem::UnderWine())
        QSKIP("Wine delivers no Ctrl+Break made by GenerateConsoleCtrlEvent");
    QProcess child;
    // A console of its own, hidden, so that the key reaches nobody else.
    child.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
        args->flags = (args->flags & ~DWORD(CREATE_NO_WINDOW)) | CREATE_NEW_CONSOLE |
                      CREATE_NEW_PROCESS_GROUP;
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = SW_HIDE;
    });
    child.start(QCoreApplication::applicationFilePath(), {u"--stop-child"_s, key});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), exitCode);
}

void WindowsOnlyTest::outputElsewhereThanAConsoleIsUtf8WithLf()
{
    const std::wstring outName = Wide(Path(u"out.txt"_s));
    const std::wstring errName = Wide(Path(u"err.txt"_s));
    std::FILE *out = ::_wfopen(outName.c_str(), L"w"); // text mode, as stdout starts
    std::FILE *err = ::_wfopen(errName.c_str(), L"w");
    QVERIFY(out && err);
    {
        Console console(out, err, false);
        console.Print(u"データ\nline"_s);
        console.Error(u"失敗"_s);
    }
    std::fclose(out);
    std::fclose(err);
    QCOMPARE(Read(Path(u"out.txt"_s)), u"データ\nline\n"_s.toUtf8());
    QCOMPARE(Read(Path(u"err.txt"_s)), u"失敗\n"_s.toUtf8());
}

void WindowsOnlyTest::foldersFollowTheSystemsRules()
{
    QVERIFY(QDir().mkpath(Path(u"bin"_s)));
    QProcessEnvironment env;
    env.insert(u"APPDATA"_s, QDir::toNativeSeparators(Path(u"roaming"_s)));
    env.insert(u"LOCALAPPDATA"_s, QDir::toNativeSeparators(Path(u"local"_s)));

    // A folder that takes new files is the user's own copy: portable, even before its
    // settings file exists. The command line follows the window's name.
    const TAppPaths portable = TAppPaths::Resolve(Path(u"bin/quarvinc.exe"_s), env, u"quarvin"_s);
    QVERIFY(portable.Portable);
    QCOMPARE(portable.SettingsFile, Path(u"bin/quarvin.INI"_s));
    QCOMPARE(portable.DefaultSaveDir, Path(u"bin/"_s));
    QCOMPARE(portable.HelpFile, Path(u"bin/quarvin.html"_s));
    QCOMPARE(portable.ConfigDir, Path(u"roaming/Quorvin/"_s));
    QCOMPARE(portable.StateDir, Path(u"local/Quorvin/"_s));
    QCOMPARE(portable.KeyFile, QString());
    QCOMPARE(Entries(Path(u"bin"_s)), QStringList()); // the question left nothing behind
}

// Log-off and shutdown come to a program with windows as messages to its windows: it saves
// and ends as after a close, before the system ends the process.
void WindowsOnlyTest::endOfSessionSavesAndCloses()
{
    // A copy of the program in a folder of its own, where it keeps its settings file.
    const QString exe = Path(u"quarvin.exe"_s);
    QVERIFY(QFile::copy(QStringLiteral(QUARVIN_EXE), exe));
    QProcess window;
    window.start(exe, {});
    QVERIFY(window.waitForStarted());
    HWND handle = nullptr;
    for (int waited = 0; waited < 60000 && !handle && window.state() == QProcess::Running;
         waited += 100) {
        QTest::qWait(100);
        handle = WindowOf(window.processId());
    }
    QVERIFY2(handle, "the window never showed");
    QVERIFY(!QFile::exists(Path(u"quarvin.INI"_s)));

    DWORD_PTR answer = 0;
    QVERIFY(::SendMessageTimeoutW(handle, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                  10000, &answer));
    QCOMPARE(answer, DWORD_PTR(TRUE));
    QVERIFY(::SendMessageTimeoutW(handle, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                  10000, &answer));
    // By the time the message is answered the settings are written; the process then ends.
    QVERIFY(QFile::exists(Path(u"quarvin.INI"_s)));
    QVERIFY(window.waitForFinished(10000));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
}

// "quarvin.exe --hidden quarvinc.exe <command>": the arguments reach the console program as
// given, its exit code comes back, and nothing else is started.
void WindowsOnlyTest::hiddenRunEndsWithTheConsoleProgramsExitCode_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("the console program's answer")
        << QStringList{u"--hidden"_s, u"quarvinc.exe"_s, u"--version"_s} << 0;
    QTest::newRow("its refusal of the command")
        << QStringList{u"--hidden"_s, u"quarvinc.exe"_s, u"fetch"_s, u"--no-such-option"_s} << 2;
    QTest::newRow("its name without .exe, in capitals")
        << QStringList{u"--hidden"_s, u"QUARVINC"_s, u"--version"_s} << 0;
    QTest::newRow("a settings file in a folder with a space and kanji")
        << QStringList{u"--hidden"_s,   u"quarvinc.exe"_s, u"list"_s,      u"--settings"_s,
                       u"{settings}"_s, u"--date"_s,       u"2026-12-17"_s}
        << 0;
    QTest::newRow("another program is never started")
        << QStringList{u"--hidden"_s, u"cmd.exe"_s, u"/c"_s, u"exit 5"_s} << 2;
    QTest::newRow("no command") << QStringList{u"--hidden"_s, u"quarvinc.exe"_s} << 2;
}

void WindowsOnlyTest::hiddenRunEndsWithTheConsoleProgramsExitCode()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const QString settings = Path(u"設定 フォルダー/quarvin.INI"_s);
    QVERIFY(QDir().mkpath(QFileInfo(settings).path()));
    QVERIFY(Write(settings, "[HP]\r\nURL=https://www.example.jp/\r\nSaveDir=" +
                                QFile::encodeName(Path(u"save/"_s)) +
                                "\r\n[URL0]\r\nTITLE=A\r\nURL=a/A%0D.txt\r\nSTAT=1111111\r\n"));
    args.replaceInStrings(u"{settings}"_s, QDir::toNativeSeparators(settings));

    QProcess window;
    window.start(QStringLiteral(QUARVIN_EXE), args);
    QVERIFY(window.waitForFinished(60000));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), exitCode);
    // No window of its own, no output of its own.
    QCOMPARE(window.readAll(), QByteArray());
}

void WindowsOnlyTest::hiddenRunWithoutTheConsoleProgram()
{
    const QString alone = Path(u"quarvin.exe"_s);
    QVERIFY(QFile::copy(QStringLiteral(QUARVIN_EXE), alone));
    QProcess window;
    window.start(alone, {u"--hidden"_s, u"quarvinc.exe"_s, u"--version"_s});
    QVERIFY(window.waitForFinished(60000));
    QCOMPARE(window.exitCode(), 127);
}

// The task scheduler ends the task's process when the task is stopped: the console program
// goes with it, rather than fetching on and holding the fetch lock. Its transfer would wait
// a minute for a server that sends nothing.
void WindowsOnlyTest::hiddenRunEndsTheConsoleProgramWithIt()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QString settings = Path(u"quarvin.INI"_s);
    QVERIFY(
        Write(settings, "[HP]\r\nURL=http://127.0.0.1:" + QByteArray::number(silent.serverPort()) +
                            "/\r\nSaveDir=" + QFile::encodeName(Path(u"save/"_s)) +
                            "\r\n[URL0]\r\nTITLE=A\r\nURL=a/A%0D.txt\r\nSTAT=1111111\r\n"));
    QVERIFY(QDir().mkpath(Path(u"save"_s)));

    QProcess window;
    window.start(QStringLiteral(QUARVIN_EXE),
                 {u"--hidden"_s, u"quarvinc.exe"_s, u"fetch"_s, u"--settings"_s,
                  QDir::toNativeSeparators(settings), u"--date"_s, u"2026-12-17"_s});
    QVERIFY(silent.waitForNewConnection(60000));
    QTcpSocket *fetch = silent.nextPendingConnection();
    QVERIFY(fetch);
    window.kill();
    QVERIFY(window.waitForFinished(10000));
    QVERIFY(fetch->state() == QAbstractSocket::UnconnectedState ||
            fetch->waitForDisconnected(20000));
}

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--stop-child")
        return RunStopChild(argc, argv, QByteArray(argv[2]));
    QCoreApplication app(argc, argv);
    WindowsOnlyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowsOnlyTest.moc"
