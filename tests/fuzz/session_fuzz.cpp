// Arbitrary bytes read as a session file: the INI layer, the section
// detection and the engine's option objects must take anything. The oracle:
// a loaded file, saved (as a whole, and key by key into a new file) and
// loaded again, reads exactly what was loaded first.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "convert/engine_options.h"
#include "convert/run_errors.h"
#include "convert/session_file.h"
#include "platform/ini_file.h"

namespace {

using trivanta::TIniFile;

// Every key of `first` reads the same value from `second`.
bool HoldsValuesOf(const TIniFile& first, const TIniFile& second) {
    for (const auto& name : first.ReadSections()) {
        for (const auto& key : first.ReadSection(name)) {
            if (first.ReadString(name, key) != second.ReadString(name, key)) {
                return false;
            }
        }
    }
    return true;
}

bool ReadsTheSame(const TIniFile& first, const TIniFile& second) {
    if (first.ReadSections() != second.ReadSections()) {
        return false;
    }
    for (const auto& name : first.ReadSections()) {
        if (first.ReadSection(name) != second.ReadSection(name)) {
            return false;
        }
    }
    return HoldsValuesOf(first, second);
}

TIniFile Reloaded(const std::string& text) {
    TIniFile file("");
    file.SetText(text);
    return file;
}

}  // namespace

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
    const TIniFile copy_reloaded = Reloaded(copy.GetText());
    if (!ReadsTheSame(file, Reloaded(file.GetText())) || !ReadsTheSame(copy, copy_reloaded) ||
        !HoldsValuesOf(file, copy_reloaded)) {
        std::abort();
    }
    return 0;
}
