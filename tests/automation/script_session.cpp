/*
 * Copies the example session to the given place, points its Load section at the example source and
 * the given output file, and writes the file back with UpdateFile before returning its path, so
 * anything that reads the file sees both absolute paths.
 */
#include "script_session.h"

#include "platform/files.h"
#include "platform/ini_file.h"
#include "support/test_support.h"

namespace trivanta::testing {

std::string WritePeopleSession(const std::string& session_file, const std::string& output_file) {
    CopyFileTo(SourceDir() + "/examples/people.rif", session_file);
    TIniFile session(session_file);
    session.WriteString("Load", "SourceFile", SourceDir() + "/examples/people.nt");
    session.WriteString("Load", "SaveToSqlFile", output_file);
    session.UpdateFile();
    return session_file;
}

}  // namespace trivanta::testing
