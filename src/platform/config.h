#pragma once

#include <cstdint>
#include <string>

namespace trivanta {

// [Download]: a source URL's transfer fails when its body grows past
// MaxSizeMB, when it takes longer than TimeoutSeconds, or when it moves
// fewer than LowSpeedLimit bytes per second for LowSpeedSeconds. 0 turns a
// limit off. The defaults let a 2 GiB file, already more than the triple
// table is meant to hold, arrive over a 5 Mbit/s line within the hour,
// while an endless body or a trickling server fails in minutes.
struct TDownloadLimits {
    static constexpr std::int64_t kMegabyte = 1024 * 1024;

    std::int64_t MaxBytes = 2048 * kMegabyte;
    long TimeoutSeconds = 3600;
    long LowSpeedLimit = 1024;  // bytes per second
    long LowSpeedSeconds = 60;
};

// Settings of "config.ini" in the data folder, read once per process.
struct TConfigSettings {
    static constexpr int kDefaultReadBuffer = 50;

    std::string DefaultFieldType;           // [DBImport]
    int ReadBuffer = kDefaultReadBuffer;    // [DBRead], falling back to [Unload]
    bool NotCreateEmptyExportFile = false;  // [DBExport]
    TDownloadLimits Download;               // [Download]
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
