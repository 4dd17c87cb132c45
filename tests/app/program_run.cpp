/*
 * Starts the built program as a child process with its three standard streams tied to files in a
 * test folder, then collects its exit status and output. The constructor spawns it, Wait reaps it
 * and reads the output files, and the destructor waits if nothing has. RunTrivanta does both in
 * one call.
 */
#include "program_run.h"

#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <cstdlib>
#include <stdexcept>

#include "platform/files.h"

extern char** environ;

namespace trivanta::testing {

TProgramRun::TProgramRun(const std::string& folder, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, const std::string& input)
    : FFolder(folder) {
    WriteFileBytes(folder + "/.stdin", input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Input comes from the file just written. Output and error go to separate files truncated at
    // each start, so a result never holds an earlier run's text.
    posix_spawn_file_actions_addopen(&actions, 0, (folder + "/.stdin").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (folder + "/.stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (folder + "/.stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> owned_arguments = {TRIVANTA_EXE};
    owned_arguments.insert(owned_arguments.end(), arguments.begin(), arguments.end());
    // posix_spawn takes null-terminated char* arrays; these point into the owned strings, which
    // must outlive the spawn call.
    std::vector<char*> argv;
    for (std::string& argument : owned_arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // The given entries go ahead of the inherited environment.
    std::vector<std::string> owned_environment = environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        owned_environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : owned_environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    // posix_spawn reports failure through its return value, not through errno.
    const int failed =
        posix_spawn(&FPid, TRIVANTA_EXE, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        throw std::runtime_error("Cannot start " + std::string(TRIVANTA_EXE));
    }
}

TProgramRun::~TProgramRun() {
    if (!FWaited) {
        Wait();
    }
}

TProgramResult TProgramRun::Wait() {
    int status = 0;
    waitpid(FPid, &status, 0);
    FWaited = true;
    TProgramResult result;
    // A child ended by a signal maps to 128 plus the signal number; for example, signal 9 gives
    // 137.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.Out = ReadFileBytes(FFolder + "/.stdout");
    result.Err = ReadFileBytes(FFolder + "/.stderr");
    return result;
}

TProgramResult RunTrivanta(const std::string& folder, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, const std::string& input) {
    // Wait marks the run as waited, so the temporary's destructor does not wait a second time.
    return TProgramRun(folder, arguments, environment, input).Wait();
}

std::string ScriptSession(const std::string& source, const std::string& script,
                          const std::string& more_lines) {
    return "[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\nSourceFile=" + source +
           "\nRdfDataMode=S-P-O\nDestTable=T\nSaveTo=SQL File\nSaveToSqlFile=" + script +
           "\nSqlToSqlEncoding=UTF-8\n" + more_lines;
}

}  // namespace trivanta::testing
