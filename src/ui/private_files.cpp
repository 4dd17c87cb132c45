/*
 * Limits the settings file to reading and writing by its owner alone, and only when the file
 * exists.
 */
#include "ui/private_files.h"

#include <sys/stat.h>

#include "platform/files.h"
#include "platform/registry.h"

namespace trivanta {

void RestrictRegistryFile() {
    const std::string file = GetRegistryFileName();
    if (FileExists(file)) {
        chmod(file.c_str(), S_IRUSR | S_IWUSR);
    }
}

}  // namespace trivanta
