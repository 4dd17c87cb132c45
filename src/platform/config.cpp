/*
 * Loads config.ini from the data folder into a TConfigSettings value and keeps one shared copy for
 * the process. LoadConfigSettings reads one given file through TIniFile, and each setting falls
 * back to its built-in default. Storage holds the shared copy and loads it on its first call.
 * ConfigSettings hands that copy out, and ReloadConfigSettings overwrites it in place.
 */
#include "platform/config.h"

#include "platform/folders.h"
#include "platform/ini_file.h"

namespace trivanta {
namespace {

int ReadBufferSetting(const TIniFile& ini) {
    constexpr int kDefault = TConfigSettings::kDefaultReadBuffer;
    // A [DBRead] value equal to the default counts as unset, so [Unload] is consulted next.
    auto value = ini.ReadInteger("DBRead", "ReadBuffer", kDefault);
    // The default value defers to the older "Unload" section.
    if (value == kDefault) {
        value = ini.ReadInteger("Unload", "ReadBuffer", kDefault);
    }
    // Values outside 1..65535 also give 50, so the narrowing cast never loses digits.
    return value >= 1 && value <= 65535 ? static_cast<int>(value) : kDefault;
}

// A negative or unreadable number keeps the default.
std::int64_t ReadLimit(const TIniFile& ini, const char* key, std::int64_t default_value) {
    const std::int64_t value = ini.ReadInteger("Download", key, default_value);
    return value >= 0 ? value : default_value;
}

TDownloadLimits ReadDownloadLimits(const TIniFile& ini) {
    TDownloadLimits limits;
    constexpr std::int64_t kMegabyte = TDownloadLimits::kMegabyte;
    // The limit is read in megabytes and stored in bytes, so MaxSizeMB=10 gives 10485760.
    limits.MaxBytes = ReadLimit(ini, "MaxSizeMB", limits.MaxBytes / kMegabyte) * kMegabyte;
    limits.TimeoutSeconds =
        static_cast<long>(ReadLimit(ini, "TimeoutSeconds", limits.TimeoutSeconds));
    limits.LowSpeedLimit = static_cast<long>(ReadLimit(ini, "LowSpeedLimit", limits.LowSpeedLimit));
    limits.LowSpeedSeconds =
        static_cast<long>(ReadLimit(ini, "LowSpeedSeconds", limits.LowSpeedSeconds));
    return limits;
}

TConfigSettings& Storage() {
    // A function-local static, loaded once on the first call; later calls return the same object.
    static TConfigSettings settings = LoadConfigSettings(GetConfigFileName());
    return settings;
}

}  // namespace

std::string GetConfigFileName() {
    return GetDataFolder() + "config.ini";
}

TConfigSettings LoadConfigSettings(const std::string& file_name) {
    const TIniFile ini(file_name);
    TConfigSettings settings;
    settings.DefaultFieldType = ini.ReadString("DBImport", "DefaultFieldType");
    settings.ReadBuffer = ReadBufferSetting(ini);
    settings.NotCreateEmptyExportFile = ini.ReadBool("DBExport", "NotCreateEmptyExportFile", false);
    settings.Download = ReadDownloadLimits(ini);
    return settings;
}

TConfigSettings& ConfigSettings() {
    return Storage();
}

void ReloadConfigSettings() {
    // Assigning into the stored object keeps every reference that ConfigSettings returned valid.
    Storage() = LoadConfigSettings(GetConfigFileName());
}

void SaveDefaultFieldType(const std::string& field_type) {
    Storage().DefaultFieldType = field_type;
    // Only this key changes; the rest of the file stays as read, and an unchanged value leaves the
    // file unwritten.
    TIniFile ini(GetConfigFileName());
    ini.WriteString("DBImport", "DefaultFieldType", field_type);
    ini.UpdateFile();
}

}  // namespace trivanta
