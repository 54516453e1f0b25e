#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Things that can stand where a settings file is expected, by name: "fifo", "dev-zero"
// (a link to /dev/zero), "folder", "loop" (a link to itself), "unreadable" (a file
// without read permission), "file" (a regular file holding `bytes`), "none". True when
// it was made.
inline bool MakeInPlaceOfFile(const QString &kind, const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(name.constData(), 0600) == 0;
    if (kind == QLatin1String("dev-zero"))
        return ::symlink("/dev/zero", name.constData()) == 0;
    if (kind == QLatin1String("folder"))
        return ::mkdir(name.constData(), 0700) == 0;
    if (kind == QLatin1String("loop"))
        return ::symlink(name.constData(), name.constData()) == 0;
    if (kind == QLatin1String("none"))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return kind != QLatin1String("unreadable") || ::chmod(name.constData(), 0200) == 0;
}

// The rows of a table over what can stand where a settings file is expected and cannot
// be read as one: columns "kind" (for MakeInPlaceOfFile) and "reason" (the system's
// words). SkipUnlessItStops skips the row that root can read all the same.
inline void AddUnreadableRows()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a FIFO") << QStringLiteral("fifo") << QStringLiteral("Not a regular file");
    QTest::newRow("a link to /dev/zero")
        << QStringLiteral("dev-zero") << QStringLiteral("Not a regular file");
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("Is a directory");
    QTest::newRow("a link that loops")
        << QStringLiteral("loop") << QStringLiteral("Too many levels of symbolic links");
    QTest::newRow("a file without read permission")
        << QStringLiteral("unreadable") << QStringLiteral("Permission denied");
}

inline bool StopsThisUser(const QString &kind)
{
    return kind != QLatin1String("unreadable") || ::geteuid() != 0;
}

// What stands at `path`, for checking that nothing was written over it: the type and
// the bytes of a regular file, the target of a link.
inline QByteArray Describe(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return "none";
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t n = ::readlink(name.constData(), target, sizeof target);
        return "link to " + QByteArray(target, n > 0 ? int(n) : 0);
    }
    if (S_ISFIFO(st.st_mode))
        return "fifo";
    if (S_ISDIR(st.st_mode))
        return "folder";
    QFile file(path);
    ::chmod(name.constData(), st.st_mode | S_IRUSR);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : "?";
    ::chmod(name.constData(), st.st_mode);
    return "file " + QByteArray::number(st.st_mode & 07777, 8) + ": " + bytes;
}

// While it lives, lets any reader that blocks in opening the FIFO at `path` go on, by
// opening and closing its writing end whenever a reader waits, so that a reader that
// wrongly blocks fails its test instead of hanging it.
class FifoUnblocker
{
public:
    explicit FifoUnblocker(const QString &path)
        : m_name(QFile::encodeName(path)), m_thread([this] { Run(); })
    {
    }
    ~FifoUnblocker()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    void Run()
    {
        while (!m_stop) {
            // Succeeds only while a reader has the FIFO open or waits to.
            const int fd = ::open(m_name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    QByteArray m_name;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
