/*
 * Reads crontab text into lines, each kept with its own line end, so Text can join them back byte
 * for byte. PlacedJobs finds each marker line whose next line splits into a schedule and a
 * command, and every lookup goes through it. A marker whose next line does not split is treated as
 * an ordinary comment. Each edit first builds the new pair of lines with JobLines, which checks
 * the name, schedule and command. It then checks the name, and only then touches the two lines at
 * the marker it found. Names are compared after trimming the name asked for.
 */
#include "automation/cron_table.h"

#include "automation/shell_quote.h"
#include "platform/strings.h"

namespace trivanta {
namespace {

std::string_view WithoutLineEnd(std::string_view line) {
    // Only "\n" is removed; a "\r" stays part of the text.
    return line.ends_with('\n') ? line.substr(0, line.size() - 1) : line;
}

std::string_view SkipBlanks(std::string_view text) {
    const auto start = text.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// Splits a cron entry into its time fields and its command: "@keyword" or
// five fields, then the command.
bool SplitEntry(std::string_view line, std::string& schedule, std::string& command) {
    std::string_view rest = SkipBlanks(line);
    // An "@" form such as "@reboot" is one field; any other schedule has five.
    const std::size_t field_count = rest.starts_with('@') ? 1 : 5;
    std::size_t end = 0;
    for (std::size_t field = 0; field < field_count; ++field) {
        // Each pass skips blanks, then runs to the blank after the field. end becomes npos when a
        // field reaches the end of the text with no command after it. For "30 2 * * *
        // '/data/o.sh'" end stops at 10, giving schedule "30 2 * * *" and command "'/data/o.sh'".
        end = rest.find_first_not_of(" \t", end);
        end = end == std::string_view::npos ? end : rest.find_first_of(" \t", end);
        if (end == std::string_view::npos) {
            return false;
        }
    }
    // The schedule keeps its inner blanks as written, so ParseCronSchedule can compare it with its
    // own form.
    schedule = std::string(rest.substr(0, end));
    command = std::string(SkipBlanks(rest.substr(end)));
    return !command.empty();
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The job whose marker is `marker_line`, when the next line is its entry.
std::optional<TScheduledJob> ReadJob(std::string_view marker_line, std::string_view entry_line) {
    TScheduledJob job;
    // The caller has already matched kJobMarker; the name is the rest of the line without its line
    // end and is not trimmed.
    job.Name = std::string(WithoutLineEnd(marker_line).substr(kJobMarker.size()));
    std::string_view entry = WithoutLineEnd(entry_line);
    job.Enabled = !entry.starts_with('#');
    if (!job.Enabled) {
        // Exactly one "#" is removed, matching the single "#" JobLines adds for a disabled job.
        entry.remove_prefix(1);
    }
    std::string schedule;
    if (!SplitEntry(entry, schedule, job.Command)) {
        return std::nullopt;
    }
    job.Trigger = ParseCronSchedule(schedule);
    // When TryCronUnquote accepts the command, its result becomes Program and Command is cleared.
    // CommandOf then writes the job back through CronQuote.
    if (TryCronUnquote(job.Command, job.Program)) {
        job.Command.clear();
    }
    return job;
}

std::string CommandOf(const TScheduledJob& job) {
    // Program takes precedence; Command is used only when Program is empty.
    if (!job.Program.empty()) {
        if (HasLineBreak(job.Program)) {
            throw TJobError(TJobField::Program,
                            "The script path of a job cannot hold a line break.");
        }
        return CronQuote(job.Program);
    }
    if (TrimView(job.Command).empty()) {
        throw TJobError(TJobField::Program, "Please enter the script to run.");
    }
    if (HasLineBreak(job.Command)) {
        throw TJobError(TJobField::Program, "The command of a job cannot hold a line break.");
    }
    // Line breaks are refused so a job always stays one crontab line and its marker pair stays
    // intact.
    return Trim(job.Command);
}

std::string CheckedName(std::string_view name) {
    if (TrimView(name).empty()) {
        throw TJobError(TJobField::Name, "Please enter job name.");
    }
    if (HasLineBreak(name)) {
        throw TJobError(TJobField::Name, "A job name cannot hold a line break.");
    }
    return Trim(name);
}

// The marker line and the entry line of a job, each with its line end.
std::pair<std::string, std::string> JobLines(const TScheduledJob& job) {
    // The name is checked before the schedule and the command, so its error is reported first. All
    // checks throw before any line changes.
    const std::string name = CheckedName(job.Name);
    const std::string entry = CronSchedule(job.Trigger) + " " + CommandOf(job);
    return {std::string(kJobMarker) + name + "\n", (job.Enabled ? "" : "#") + entry + "\n"};
}

}  // namespace

TCronTable::TCronTable(std::string_view text) {
    std::size_t start = 0;
    // The text is split after each "\n"; a last piece without one keeps no line end, and empty
    // text gives no lines. "a\nb" becomes {"a\n", "b"}.
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        FLines.emplace_back(text.substr(start, next - start));
        start = next;
    }
}

std::vector<TCronTable::TPlacedJob> TCronTable::PlacedJobs() const {
    std::vector<TPlacedJob> jobs;
    // A marker on the last line is never read. After a job, the index also skips its entry, so an
    // entry is never taken for a marker.
    for (std::size_t index = 0; index + 1 < FLines.size(); ++index) {
        if (FLines[index].starts_with(kJobMarker)) {
            if (auto job = ReadJob(FLines[index], FLines[index + 1])) {
                jobs.push_back({index, std::move(*job)});
                ++index;
            }
        }
    }
    return jobs;
}

std::vector<TScheduledJob> TCronTable::Jobs() const {
    std::vector<TScheduledJob> jobs;
    for (TPlacedJob& placed : PlacedJobs()) {
        jobs.push_back(std::move(placed.Job));
    }
    return jobs;
}

std::optional<TScheduledJob> TCronTable::FindJob(std::string_view name) const {
    for (TPlacedJob& placed : PlacedJobs()) {
        // The first job with the name wins.
        if (placed.Job.Name == Trim(name)) {
            return std::move(placed.Job);
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> TCronTable::FindMarker(std::string_view name) const {
    for (const TPlacedJob& placed : PlacedJobs()) {
        if (placed.Job.Name == Trim(name)) {
            return placed.Marker;
        }
    }
    return std::nullopt;
}

std::size_t TCronTable::MarkerOf(std::string_view name) const {
    const auto marker = FindMarker(name);
    if (!marker) {
        throw TJobError(TJobField::Name, "There is no Trivanta job named \"" + Trim(name) + "\".");
    }
    return *marker;
}

void TCronTable::CheckNameFree(std::string_view name, std::optional<std::size_t> except) const {
    const auto marker = FindMarker(name);
    // except lets ChangeJob keep a job's own name. With hand-made duplicates, FindMarker sees only
    // the first.
    if (marker && marker != except) {
        throw TJobError(TJobField::Name, "A job named \"" + Trim(name) + "\" already exists.");
    }
}

void TCronTable::AddJob(const TScheduledJob& job) {
    auto [marker_line, entry_line] = JobLines(job);
    // Both the job's validity and its name are checked before FLines changes.
    CheckNameFree(job.Name, std::nullopt);
    // A last line without its line end stays last and unchanged (cron
    // allows that only for a comment), unless it is a job's entry.
    auto place = FLines.end();
    if (!FLines.empty() && !FLines.back().ends_with('\n')) {
        const auto jobs = PlacedJobs();
        // Marker + 2 == size means the unterminated last line is a job's entry. It gets its line
        // end and the new pair goes after it. Otherwise the pair goes before that line: {"# note"}
        // becomes marker, entry, "# note".
        if (!jobs.empty() && jobs.back().Marker + 2 == FLines.size()) {
            FLines.back() += '\n';
        } else {
            --place;
        }
    }
    FLines.insert(place, {std::move(marker_line), std::move(entry_line)});
}

void TCronTable::ChangeJob(std::string_view name, const TScheduledJob& job) {
    const std::size_t marker = MarkerOf(name);
    auto [marker_line, entry_line] = JobLines(job);
    CheckNameFree(job.Name, marker);
    FLines[marker] = std::move(marker_line);
    FLines[marker + 1] = std::move(entry_line);
}

void TCronTable::SetJobEnabled(std::string_view name, bool enabled) {
    // MarkerOf throws for an unknown name before anything changes.
    std::string& entry = FLines[MarkerOf(name) + 1];
    const bool is_enabled = !entry.starts_with('#');
    if (enabled && !is_enabled) {
        entry.erase(0, 1);
        // Cron refuses a last entry without its line end.
        if (!entry.ends_with('\n')) {
            entry += '\n';
        }
    } else if (!enabled && is_enabled) {
        entry.insert(0, "#");
    }
}

void TCronTable::DeleteJob(std::string_view name) {
    const std::size_t marker = MarkerOf(name);
    // The entry at marker + 1 exists, since PlacedJobs only reports markers followed by a line.
    FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(marker),
                 FLines.begin() + static_cast<std::ptrdiff_t>(marker + 2));
}

std::string TCronTable::Text() const {
    std::string text;
    for (const std::string& line : FLines) {
        text += line;
    }
    return text;
}

}  // namespace trivanta
