#pragma once

#include <string>
#include <vector>

namespace trivanta {

// A file a run reads or writes, under the name the user knows it by:
// "SaveToSqlFile", "the source file", "logfile".
struct TRunFile {
    std::string Role;
    std::string Path;
    // Log files are appended to, so two logs may share a file.
    bool Appended = false;
};

// Refuses, before anything is written, an output that is one of the inputs
// or another output (links and missing files included): raises "<role> and
// <role> are the same file: <path>". Empty paths take no part.
void RefuseSharedFiles(const std::vector<TRunFile>& inputs, const std::vector<TRunFile>& outputs);

// The command line's log file against the session it runs and the files
// that session names, checked before the log is opened so that a refused
// log file is never written to.
void RefuseLogFileOfSession(const std::string& log_file, const std::string& session_file);

}  // namespace trivanta
