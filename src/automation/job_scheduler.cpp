/*
 * Runs the crontab command to read and install one user's table. Each job change is applied as a
 * read, change and write of the whole text. TJobScheduler::Edit reads the text, lets a TCronTable
 * change its copy, and installs the result only when the text differs. An exception from the read
 * or from TCronTable therefore leaves the installed crontab as it was.
 */
#include "automation/job_scheduler.h"

#include <stdexcept>

#include "automation/process.h"
#include "platform/strings.h"

namespace trivanta {
namespace {

std::string FailureMessage(const TProcessResult& result) {
    const std::string message = Trim(result.Errors);
    // The command's error output is trimmed; if nothing remains, the exit code is reported, for
    // example "crontab failed with exit code 1".
    return message.empty() ? "crontab failed with exit code " + std::to_string(result.ExitCode)
                           : message;
}

}  // namespace

std::vector<std::string> TCrontab::Command(std::vector<std::string> arguments) const {
    std::vector<std::string> command{"crontab"};
    if (!FUser.empty()) {
        // "-u" and the user come before the other arguments, as in "crontab -u backup -l".
        command.insert(command.end(), {"-u", FUser});
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

std::string TCrontab::Read() const {
    const TProcessResult result = RunProcess(Command({"-l"}));
    if (result.ExitCode == 0) {
        return result.Output;
    }
    // A user who never had a crontab has an empty one.
    if (result.Errors.find("no crontab for") != std::string::npos) {
        return {};
    }
    throw std::runtime_error(FailureMessage(result));
}

void TCrontab::Write(std::string_view text) const {
    // The temporary file must outlive RunProcess, since crontab reads the content from its path.
    const TPrivateTempFile file(text);
    const TProcessResult result = RunProcess(Command({file.Path()}));
    if (result.ExitCode != 0) {
        throw std::runtime_error(FailureMessage(result));
    }
}

void TJobScheduler::Edit(const std::function<void(TCronTable&)>& change) {
    const std::string before = FCrontab.Read();
    TCronTable table(before);
    change(table);
    // An unchanged text skips the write, for example when enabling a job that is already enabled.
    if (table.Text() != before) {
        FCrontab.Write(table.Text());
    }
}

std::vector<TScheduledJob> TJobScheduler::ListJobs() const {
    return TCronTable(FCrontab.Read()).Jobs();
}

void TJobScheduler::AddJob(const TScheduledJob& job) {
    Edit([&](TCronTable& table) { table.AddJob(job); });
}

void TJobScheduler::ChangeJob(std::string_view name, const TScheduledJob& job) {
    Edit([&](TCronTable& table) { table.ChangeJob(name, job); });
}

void TJobScheduler::EnableJob(std::string_view name) {
    Edit([&](TCronTable& table) { table.SetJobEnabled(name, true); });
}

void TJobScheduler::DisableJob(std::string_view name) {
    Edit([&](TCronTable& table) { table.SetJobEnabled(name, false); });
}

void TJobScheduler::DeleteJob(std::string_view name) {
    Edit([&](TCronTable& table) { table.DeleteJob(name); });
}

}  // namespace trivanta
