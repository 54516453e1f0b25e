// The version reader on any file: PE resources, ELF sections and the block itself.
#include "FuzzInput.h"

#include "app/platform/TVerInf.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("program.exe"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    const TVerInf info(path);
    for (int i = 0; i < TVerInf::KeyCount; ++i)
        FUZZ_CHECK(info.Valid() || info.Values(i).isEmpty());
    return 0;
}
