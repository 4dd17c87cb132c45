/*
 * Checks a name typed into the Save Session dialog. The name is trimmed, and a bare name is placed
 * in a Trivanta folder of the documents folder. The session extension is then forced onto it. A
 * file that does not exist yet is proved creatable by creating and removing a trial file. The
 * result holds either the final name or a message to show.
 */
#include "automation/session_file_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/strings.h"

namespace trivanta {

std::string FileCreateFailure(const std::string& file_name) {
    // O_EXCL makes the open fail on an existing file, so the trial never truncates or removes a
    // file it did not create.
    const int fd = open(file_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return strerror(errno);
    }
    close(fd);
    unlink(file_name.c_str());
    return {};
}

std::string WithSessionExtension(std::string_view name, std::string_view extension) {
    const std::string dotted = "." + std::string(extension);
    std::string result(name);
    if (SameTextIgnoringCase(ExtractFileExt(result), dotted)) {
        // With extension "rif", "orders.RIF" loses ".RIF" and becomes "orders.rif", while
        // "orders.v2" keeps ".v2" and becomes "orders.v2.rif".
        result.resize(result.size() - dotted.size());
    }
    return result + dotted;
}

TSessionFileNameCheck CheckSessionFileName(std::string_view typed_name,
                                           std::string_view default_extension) {
    TSessionFileNameCheck check;
    std::string name = Trim(typed_name);
    if (name.empty()) {
        check.ErrorMessage = "Please choose/enter Sessoin file.";
        return check;
    }
    // Only a name without a folder part is moved; blanks become "_" in that name only.
    if (ExtractFilePath(name).empty()) {
        const std::string folder = JoinPath(GetDocumentsFolder(), "Trivanta");
        ForceDirectories(folder);
        name = JoinPath(folder, ReplaceAll(name, " ", "_"));
    }
    name = WithSessionExtension(name, default_extension);
    // An existing file is accepted as it is; only a new name gets the trial.
    if (!FileExists(name)) {
        if (const std::string reason = FileCreateFailure(name); !reason.empty()) {
            check.ErrorMessage = "Can not create Session file \"" + name + "\": " + reason +
                                 ", please select another file.";
            return check;
        }
    }
    check.Valid = true;
    check.FileName = std::move(name);
    return check;
}

}  // namespace trivanta
