// Any bytes as a settings or language file: reading never crashes, and a
// write keeps every entry that was readable before it.
#include "platform/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using tessary::IniFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    IniFile ini = IniFile::from_bytes(bytes);
    const QStringList sections = ini.section_names();
    // The results are dropped; the calls only run the number and struct readers over every listed
    // entry, damaged files included, since the damage test comes later.
    for (const QString& section : sections) {
        for (const auto& [key, value] : ini.section_entries(section)) {
            (void)ini.read_int(section, key, 0);
            (void)ini.read_struct(section, key, 16);
        }
    }
    if (ini.is_damaged())
        return 0;

    const QString probe_section = sections.isEmpty() ? QStringLiteral("Fuzz") : sections.front();
    // A refused write ends the run without counting as a failure.
    if (!ini.write_string(probe_section, QStringLiteral("fuzz_probe"), QStringLiteral("42")))
        return 0;
    // Going through to_bytes checks the written form, not just the state in memory.
    const IniFile reread = IniFile::from_bytes(ini.to_bytes());
    if (reread.read_int(probe_section, QStringLiteral("fuzz_probe"), 0) != 42)
        std::abort();
    for (const QString& section : sections) {
        // The input is parsed afresh because ini already holds the probe.
        for (const auto& [key, value] : IniFile::from_bytes(bytes).section_entries(section)) {
            // An input may already have this key, and the write above then changed its value.
            if (key.compare(QStringLiteral("fuzz_probe"), Qt::CaseInsensitive) == 0)
                continue;
            if (reread.value(section, key) != IniFile::from_bytes(bytes).value(section, key))
                std::abort();
        }
    }
    return 0;
}
