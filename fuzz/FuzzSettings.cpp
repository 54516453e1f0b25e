// Settings load, save, load: what a save writes loads back as it was.
#include "FuzzInput.h"

#include "settings/PasswordStore.h"
#include "settings/Settings.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const PasswordStore passwords(dir.filePath(QStringLiteral("key/q.key")));
    const QString path = dir.filePath(QStringLiteral("quarvin.INI"));
    WriteFile(path, Bytes(data, size));

    TSettings first;
    TUrlList firstItems;
    LoadSettings(path, "/default/", passwords, first, firstItems);
    QString error;
    QString warning;
    if (!SaveSettings(path, first, firstItems, passwords, error, warning))
        return 0; // a file it cannot keep (a broken UTF-16 one) is left alone

    TSettings second;
    TUrlList secondItems;
    LoadSettings(path, "/default/", passwords, second, secondItems);
    FUZZ_CHECK(second.HomeUrl == first.HomeUrl);
    FUZZ_CHECK(second.SaveDir == first.SaveDir);
    FUZZ_CHECK(second.UserName == first.UserName);
    FUZZ_CHECK(second.ColWidths == first.ColWidths);
    FUZZ_CHECK(secondItems == firstItems);
    if (warning.isEmpty())
        FUZZ_CHECK(second.Password == first.Password);
    return 0;
}
