// Unsealing any stored text never fails or reads astray, and a password sealed here
// unseals as it was.
#include "FuzzInput.h"

#include "settings/PasswordStore.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const PasswordStore store(dir.filePath(QStringLiteral("q.key")));
    const QByteArray bytes = Bytes(data, size);
    const QByteArray password = store.DecodePassword(bytes);
    FUZZ_CHECK(password.size() <= bytes.size());

    if (bytes.size() <= PasswordStore::MaxPasswordBytes) {
        const Result<QByteArray> stored = store.EncodePassword(bytes);
        FUZZ_CHECK(stored.has_value());
        FUZZ_CHECK(store.DecodePassword(*stored) == bytes);
        FUZZ_CHECK(stored->size() <= 2047);
    }
    return 0;
}
