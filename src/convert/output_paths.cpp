/*
 * Stops a run from writing over one of its inputs or over another of its outputs.
 * RefuseSharedFiles compares every output with every input and with each later output, and throws
 * a runtime_error that names both roles. RefuseLogFileOfSession reads the session file itself to
 * find the source file, the optional SQL script and the bad file name. It then puts them through
 * the same check, with the log file marked as appended.
 */
#include "convert/output_paths.h"

#include <stdexcept>

#include "convert/bad_file_creator.h"
#include "convert/session_file.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "values/value_helpers.h"

namespace trivanta {
namespace {

void RefuseSame(const TRunFile& output, const TRunFile& other) {
    if (SameFilePath(output.Path, other.Path)) {
        throw std::runtime_error(output.Role + " and " + other.Role +
                                 " are the same file: " + output.Path);
    }
}

}  // namespace

void RefuseSharedFiles(const std::vector<TRunFile>& inputs, const std::vector<TRunFile>& outputs) {
    for (std::size_t index = 0; index < outputs.size(); ++index) {
        for (const TRunFile& input : inputs) {
            RefuseSame(outputs[index], input);
        }
        // Starting at index + 1 compares each pair of outputs once. Only a pair where both outputs
        // are appended may share a file; an appended log against a rewritten output is still
        // refused.
        for (std::size_t other = index + 1; other < outputs.size(); ++other) {
            if (!outputs[index].Appended || !outputs[other].Appended) {
                RefuseSame(outputs[index], outputs[other]);
            }
        }
    }
}

void RefuseLogFileOfSession(const std::string& log_file, const std::string& session_file) {
    // With no log file, no session or a missing session file, there is nothing to compare, and the
    // call returns without error.
    if (log_file.empty() || session_file.empty() || !FileExists(session_file)) {
        return;
    }
    const TIniFile session(session_file);
    // The section is found from the file's raw bytes. When detection gives nothing, or names a
    // section the file lacks, "Load" is used.
    std::string section = DetectSessionSection(ReadFileBytes(session_file));
    if (section.empty() || !session.SectionExists(section)) {
        section = "Load";
    }
    std::string source = session.ReadString(section, "SourceFile");
    // DataFile is read only when SourceFile is blank.
    if (source.empty()) {
        source = session.ReadString(section, "DataFile");
    }
    // The script path counts only when the session writes SQL, by either the SaveTo text or the
    // SaveToSql flag; otherwise it is empty.
    const bool writes_script = session.ReadString(section, "SaveTo") == "SQL File" ||
                               session.ReadBool(section, "SaveToSql", false);
    const std::string script =
        writes_script ? ExpandDateMacros(session.ReadString(section, "SaveToSqlFile")) : "";
    // Only the log is marked appended, so it is still refused if it matches the script or the bad
    // file.
    RefuseSharedFiles({{"the session file", session_file}, {"the source file", source}},
                      {{"logfile", log_file, true},
                       {"SaveToSqlFile", script},
                       {"the bad file", source.empty() ? "" : BadFileNameOf(source)}});
}

}  // namespace trivanta
