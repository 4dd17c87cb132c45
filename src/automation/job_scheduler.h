#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/cron_table.h"

// Scheduled jobs on a user's crontab, through the crontab command, so the
// cron daemon picks up every change the way it does for `crontab -e`.
namespace trivanta {

// One user's crontab; the current user's when no user is named (naming one
// needs root).
class TCrontab {
  public:
    explicit TCrontab(std::string user = {}) : FUser(std::move(user)) {}

    // The installed text; empty when the user has no crontab. Any other
    // failure of the command raises its message.
    std::string Read() const;
    // Installs the text in one step; raises the command's message when it
    // refuses, and the crontab stays as it was.
    void Write(std::string_view text) const;

  private:
    std::vector<std::string> Command(std::vector<std::string> arguments) const;
    std::string FUser;
};

// The job list: reads the crontab, changes Trivanta's own lines and writes
// it back. A failed read or a refused job changes nothing.
class TJobScheduler {
  public:
    explicit TJobScheduler(std::string user = {}) : FCrontab(std::move(user)) {}

    std::vector<TScheduledJob> ListJobs() const;
    void AddJob(const TScheduledJob& job);
    void ChangeJob(std::string_view name, const TScheduledJob& job);
    void EnableJob(std::string_view name);
    void DisableJob(std::string_view name);
    void DeleteJob(std::string_view name);

  private:
    void Edit(const std::function<void(TCronTable&)>& change);
    TCrontab FCrontab;
};

}  // namespace trivanta
