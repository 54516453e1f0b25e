#include "settings/PasswordStore.h"

#include "settings/FileMessage.h"
#include "settings/IniFile.h"
#include "settings/PasswordWipe.h"
#include "settings/PrivateFolder.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The sealed bytes: this magic, the nonce and the box.
constexpr char Magic[] = "QVS1";
constexpr qsizetype MagicSize = sizeof(Magic) - 1;
constexpr qsizetype HeaderSize = MagicSize + crypto_secretbox_NONCEBYTES;

constexpr qsizetype StoredSize(qsizetype passwordBytes)
{
    return 4 * ((HeaderSize + qsizetype(crypto_secretbox_MACBYTES) + passwordBytes + 2) / 3);
}
// The longest password whose stored form still fits one value of the settings file.
static_assert(StoredSize(PasswordStore::MaxPasswordBytes) <= IniFile::MaxValueBytes);
static_assert(StoredSize(PasswordStore::MaxPasswordBytes + 1) > IniFile::MaxValueBytes);

bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

struct Key
{
    std::array<unsigned char, crypto_secretbox_KEYBYTES> bytes{};
    Key() = default;
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;
    ~Key() { sodium_memzero(bytes.data(), bytes.size()); }
};

bool WriteAllTo(int fd, const unsigned char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

enum class KeyState
{
    Read,
    Missing,
    Unusable
};

// Why a key could not be read or made: the system's reason, or ours.
struct KeyProblem
{
    int Errno = 0;  // 0: the file is there but holds no key, unless Reason says more
    QString Reason; // a reason already put in words
    QString Text() const
    {
        if (!Reason.isEmpty())
            return Reason;
        return Errno ? FileMessage::SystemReason(Errno)
                     : QStringLiteral("鍵の長さが正しくありません");
    }
};

KeyState ReadKey(const QString &path, Key &key, KeyProblem &problem)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem.Errno = errno;
        return errno == ENOENT ? KeyState::Missing : KeyState::Unusable;
    }
    // One byte more than a key, to tell a longer file from a key.
    std::array<unsigned char, crypto_secretbox_KEYBYTES + 1> buffer{};
    size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            problem.Errno = errno;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    const bool whole = got == key.bytes.size() && problem.Errno == 0;
    if (whole)
        std::copy_n(buffer.begin(), key.bytes.size(), key.bytes.begin());
    sodium_memzero(buffer.data(), buffer.size());
    return whole ? KeyState::Read : KeyState::Unusable;
}

// Writes a new key to a private temporary file and links it in under its name, so that
// no one ever sees a partial key and a key made at the same moment by another process
// is never replaced: whoever links first wins, and the other one reads that key.
KeyState CreateKey(const QString &path, Key &key, KeyProblem &problem)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (const Result<void> made = EnsurePrivateFolder(dir); !made) {
        problem.Reason = made.error();
        return KeyState::Unusable;
    }
    randombytes_buf(key.bytes.data(), key.bytes.size());

    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) {
        problem.Errno = errno;
        return KeyState::Unusable;
    }
    const bool written = WriteAllTo(fd, key.bytes.data(), key.bytes.size()) && ::fsync(fd) == 0;
    problem.Errno = written ? 0 : (errno ? errno : EIO);
    ::close(fd);
    if (!written) {
        ::unlink(temp.constData());
        return KeyState::Unusable;
    }

    const QByteArray target = QFile::encodeName(path);
    bool linked = ::link(temp.constData(), target.constData()) == 0;
    int err = linked ? 0 : errno;
    bool renamed = false;
    if (!linked && err != EEXIST) {
        // A file system without hard links: a rename that refuses to replace does as well.
        renamed = ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(),
                              RENAME_NOREPLACE) == 0;
        linked = renamed;
        err = renamed ? 0 : errno;
    }
    if (!renamed)
        ::unlink(temp.constData());
    if (linked) {
        SyncFolder(dir);
        return KeyState::Read;
    }
    problem.Errno = err;
    if (err != EEXIST)
        return KeyState::Unusable;
    problem = {};
    return ReadKey(path, key, problem);
}

QByteArray Unseal(const QByteArray &sealed, const QString &keyFile)
{
    if (sealed.size() < HeaderSize + qsizetype(crypto_secretbox_MACBYTES) || !SodiumReady())
        return {};
    Key key;
    KeyProblem problem;
    if (ReadKey(keyFile, key, problem) != KeyState::Read)
        return {};
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData()) + MagicSize;
    const auto *box = nonce + crypto_secretbox_NONCEBYTES;
    const qsizetype boxSize = sealed.size() - HeaderSize;
    QByteArray password(boxSize - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(password.data()), box,
                                   quint64(boxSize), nonce, key.bytes.data()) != 0) {
        WipePassword(password);
        return {};
    }
    return password;
}

} // namespace

Result<QByteArray> PasswordStore::Seal(const QByteArray &password) const
{
    Key key;
    KeyProblem problem;
    KeyState state = SodiumReady() ? ReadKey(m_keyFile, key, problem) : KeyState::Unusable;
    if (state == KeyState::Missing) {
        problem = {};
        state = CreateKey(m_keyFile, key, problem);
    }
    if (state != KeyState::Read)
        return Fail(QStringLiteral("パスワードを保存する鍵ファイル %1 を読み書きできません: %2")
                        .arg(QFileInfo(m_keyFile).absoluteFilePath(), problem.Text()));

    QByteArray sealed(HeaderSize + password.size() + qsizetype(crypto_secretbox_MACBYTES),
                      Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(sealed.data());
    std::copy_n(Magic, MagicSize, out);
    unsigned char *nonce = out + MagicSize;
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(password.constData()),
                          quint64(password.size()), nonce, key.bytes.data());
    return sealed;
}

std::optional<QByteArray> PasswordStore::Open(const QByteArray &sealed) const
{
    if (!sealed.startsWith(QByteArrayView(Magic, MagicSize)))
        return std::nullopt;
    return Unseal(sealed, m_keyFile);
}
