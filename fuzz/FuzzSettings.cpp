// Settings load, save, load through the code the window uses, with the file held in
// memory: what a save writes loads back as it was, and every value it writes that was
// there and unchanged stays as it was read.
#include "FuzzInput.h"

#include "settings/IniFile.h"
#include "settings/PasswordStore.h"
#include "settings/Settings.h"

#include <QTemporaryDir>

namespace {

// The keys SaveSettings writes for these settings and items, besides "Pass".
QList<std::pair<QByteArray, QByteArray>> WrittenKeys(qsizetype items)
{
    QList<std::pair<QByteArray, QByteArray>> keys = {
        {"HP", "URL"},          {"HP", "SaveDir"},
        {"User", "Name"},       {"Columns", "Col0"},
        {"Columns", "Col1"},    {"Columns", "Col2"},
        {"Columns", "Col3"},    {"Calendar", "Holidays"},
        {"Calendar", "Closed"}, {"Calendar", "ClosedDates"}};
    for (qsizetype n = 0; n < items; ++n) {
        const QByteArray section = "URL" + QByteArray::number(n);
        for (const char *key : {"TITLE", "URL", "STAT"})
            keys.append({section, key});
    }
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Only the key that seals a password lives in a file.
    static QTemporaryDir dir;
    static const PasswordStore passwords(dir.filePath(QStringLiteral("key/q.key")));
    const QByteArray bytes = Bytes(data, size);

    const IniFile read = IniFile::FromBytes(bytes);
    TSettings first;
    TUrlList firstItems;
    ReadSettingsFrom(read, "/default/", passwords, first, firstItems);
    IniFile saved = IniFile::FromBytes(bytes);
    QString warning;
    WriteSettingsInto(saved, first, firstItems, passwords, warning);
    if (saved.Lossy())
        return 0; // a file it cannot keep (a broken UTF-16 one) is never saved

    const IniFile again = IniFile::FromBytes(saved.ToBytes());
    TSettings second;
    TUrlList secondItems;
    ReadSettingsFrom(again, "/default/", passwords, second, secondItems);
    FUZZ_CHECK(second.HomeUrl == first.HomeUrl);
    FUZZ_CHECK(second.SaveDir == first.SaveDir);
    FUZZ_CHECK(second.UserName == first.UserName);
    FUZZ_CHECK(second.ColWidths == first.ColWidths);
    FUZZ_CHECK(second.Closed == first.Closed);
    FUZZ_CHECK(secondItems == firstItems);
    if (warning.isEmpty())
        FUZZ_CHECK(second.Password == first.Password);
    for (const auto &[section, key] : WrittenKeys(firstItems.size())) {
        const std::optional<QByteArray> before = read.Value(section, key);
        FUZZ_CHECK(!before || again.Value(section, key) == before);
    }
    return 0;
}
