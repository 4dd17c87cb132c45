#pragma once

#include <string>

namespace trivanta {

// Settings of "config.ini" in the data folder, read once per process.
struct TConfigSettings {
    static constexpr int kDefaultReadBuffer = 50;

    std::string DefaultFieldType;           // [DBImport]
    int ReadBuffer = kDefaultReadBuffer;    // [DBRead], falling back to [Unload]
    bool NotCreateEmptyExportFile = false;  // [DBExport]
};

std::string GetConfigFileName();
// Reads a config file; a missing file gives the defaults.
TConfigSettings LoadConfigSettings(const std::string& file_name);

// The process-wide settings, loaded from GetConfigFileName() on first use.
TConfigSettings& ConfigSettings();
// Loads them again (tests change the file between cases).
void ReloadConfigSettings();
// Stores the default field type in memory and in config.ini.
void SaveDefaultFieldType(const std::string& field_type);

}  // namespace trivanta
