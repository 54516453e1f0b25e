// INI load, save, load: an unedited file comes back byte for byte, and what was
// written reads back while every other value stays as it was.
#include "FuzzInput.h"

#include "settings/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSteer steer(data, size);
    const QByteArray value = "v" + QByteArray::number(steer.Next());
    const QByteArray section = QByteArrayList{"HP", "URL0", "URL1", "Pos", "new"}[steer.Next() % 5];
    const QByteArray file = steer.Rest();

    const IniFile ini = IniFile::FromBytes(file);
    FUZZ_CHECK(ini.ToBytes() == file || ini.encoding() != IniFile::Encoding::ShiftJis);
    const QList<QByteArray> names = ini.SectionNames();
    QList<std::optional<QByteArray>> before;
    for (const QByteArray &name : names)
        before.append(ini.Value(name, "TITLE"));

    IniFile edited = IniFile::FromBytes(ini.ToBytes());
    edited.Write(section, "TITLE", value);
    const IniFile again = IniFile::FromBytes(edited.ToBytes());
    FUZZ_CHECK(again.Value(section, "TITLE") == value);
    FUZZ_CHECK(again.SectionExists(section));
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!names[i].isEmpty() && names[i].compare(section, Qt::CaseInsensitive) != 0 &&
            // A differently spelled name can still fold to the same section.
            !IniFile::FromBytes("[" + names[i] + "]\nk=1\n").SectionExists(section))
            FUZZ_CHECK(again.Value(names[i], "TITLE") == before[i]);
    }

    edited.EraseSection(section);
    FUZZ_CHECK(!IniFile::FromBytes(edited.ToBytes()).SectionExists(section));
    return 0;
}
