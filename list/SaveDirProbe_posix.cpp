#include "list/SaveDirProbe.h"

#include "list/ListRows.h"
#include "util/SjisCodec.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the codec turns every byte 0x01-0x7F into the same code point, so that a
// name of such bytes is its own UTF-8 file name and needs no conversion.
bool AsciiMapsToItself()
{
    static const bool same = [] {
        QByteArray ascii;
        for (int c = 1; c < 0x80; ++c)
            ascii.append(static_cast<char>(c));
        return SjisCodec::ToUnicode(ascii) == QString::fromLatin1(ascii);
    }();
    return same;
}

bool IsAscii(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

SaveDirProbe::SaveDirProbe(const QByteArray &saveDir) : m_saveDir(saveDir) {}

SaveDirProbe::~SaveDirProbe()
{
    if (m_dirFd >= 0)
        ::close(m_dirFd);
}

void SaveDirProbe::Open() const
{
    m_opened = true;
    // 0x2F is never the second byte of a character, so a trailing '/' ends the folder on
    // a character boundary and converting the two halves apart gives the same path.
    if (m_saveDir.isEmpty()) {
        m_dirFd = AT_FDCWD;
        m_relative = true;
    } else if (m_saveDir.endsWith('/')) {
        const QByteArray native = QFile::encodeName(SjisCodec::ToUnicode(m_saveDir));
        if (!native.contains('\0')) {
            m_dirFd = ::open(native.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            m_relative = m_dirFd >= 0;
        }
    }
}

bool SaveDirProbe::HasFile(const QByteArray &fileName) const
{
    if (!m_opened)
        Open();
    if (!m_relative)
        return FileExistsIn(m_saveDir, fileName);
    if (fileName.isEmpty())
        return false;
    const QByteArray native = AsciiMapsToItself() && IsAscii(fileName)
                                  ? fileName
                                  : QFile::encodeName(SjisCodec::ToUnicode(fileName));
    // No CP932 name gives a '/', but a path with one is left to the full-path test.
    if (native.contains('/'))
        return FileExistsIn(m_saveDir, fileName);
    // A NUL would make the system test a shorter name.
    if (native.isEmpty() || native.contains('\0'))
        return false;
    struct stat st;
    return ::fstatat(m_dirFd, native.constData(), &st, 0) == 0 && S_ISREG(st.st_mode);
}
