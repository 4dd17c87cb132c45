// Arbitrary bytes read as a session file: the INI layer, the section
// detection and the engine's option objects must take anything, and every
// one-line value read must write and read back unchanged.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "convert/engine_options.h"
#include "convert/run_errors.h"
#include "convert/session_file.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trivanta;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TIniFile file("");
    file.SetText(bytes);
    const std::string section = DetectSessionSection(bytes);
    TConvertTypeOptions convert_type;
    convert_type.LoadFromFile(file, section);
    // A value that cannot be read is refused with a usage error, never
    // turned into a default; any other failure is a finding.
    try {
        TConvertRowsSelectOptions rows;
        rows.LoadFromFile(file, section);
        TConvertMiscOptions misc;
        misc.LoadFromFile(file, section);
    } catch (const TRunFailure& refusal) {
        if (refusal.Kind() != TRunErrorKind::Usage) {
            std::abort();
        }
    }

    TIniFile copy("");
    for (const auto& name : file.ReadSections()) {
        for (const auto& key : file.ReadSection(name)) {
            copy.WriteString(name, key, file.ReadString(name, key));
        }
    }
    TIniFile reread("");
    reread.SetText(copy.GetText());
    for (const auto& name : file.ReadSections()) {
        for (const auto& key : file.ReadSection(name)) {
            if (reread.ReadString(name, key) != file.ReadString(name, key)) {
                std::abort();
            }
        }
    }
    return 0;
}
