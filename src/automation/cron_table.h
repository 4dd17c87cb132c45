#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "automation/job_trigger.h"

// The text of a crontab with Trivanta's jobs in it. Each job is two lines:
// a marker comment naming it, then its cron line, commented out while the
// job is disabled:
//
//   # Trivanta job: Nightly orders
//   30 2 * * * '/data/orders.sh'
//
// Only those pairs are read and changed; every other line keeps its bytes.
namespace trivanta {

inline constexpr std::string_view kJobMarker = "# Trivanta job: ";

// A job the table refuses, with the part of it that is wrong, so a dialog
// can put the focus there. A refused schedule raises TScheduleError.
enum class TJobField { Name, Program };

class TJobError : public std::runtime_error {
  public:
    TJobError(TJobField field, const std::string& message)
        : std::runtime_error(message), FField(field) {}
    TJobField Field() const { return FField; }

  private:
    TJobField FField;
};

struct TScheduledJob {
    std::string Name;
    // The script the job runs. Empty when the crontab's command was written
    // by hand in a form this program does not write; Command holds it then.
    std::string Program;
    std::string Command;
    TJobTrigger Trigger;
    bool Enabled = true;
};

class TCronTable {
  public:
    explicit TCronTable(std::string_view text);

    std::vector<TScheduledJob> Jobs() const;
    std::optional<TScheduledJob> FindJob(std::string_view name) const;

    // Each raises TJobError or TScheduleError with a message for the user
    // when the job is not valid, its name is taken, or no job has the name;
    // the table is unchanged then.
    void AddJob(const TScheduledJob& job);
    void ChangeJob(std::string_view name, const TScheduledJob& job);
    void SetJobEnabled(std::string_view name, bool enabled);
    void DeleteJob(std::string_view name);

    std::string Text() const;

  private:
    struct TPlacedJob {
        std::size_t Marker;  // index of the marker line; the entry follows it
        TScheduledJob Job;
    };
    std::vector<TPlacedJob> PlacedJobs() const;
    // Index of the marker line of the named job.
    std::optional<std::size_t> FindMarker(std::string_view name) const;
    std::size_t MarkerOf(std::string_view name) const;
    void CheckNameFree(std::string_view name, std::optional<std::size_t> except) const;

    std::vector<std::string> FLines;  // each with its line end, the last maybe without
};

}  // namespace trivanta
