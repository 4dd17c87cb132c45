/*
 * Runs the program without a window from name=value arguments. Execute calls Init, which reads
 * logfile, refuses a log file that belongs to the session, creates the log file's folder, attaches
 * a file appender to the cmdline logger and then checks every argument name against KnownNames,
 * suggesting a close name when one is found. DoExecute runs only after Init succeeds, and any
 * exception it throws is turned into a failure. Fail logs the error, prints it to stderr and keeps
 * the largest exit code any error has called for.
 */
#include "app/cmdline_processor.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "convert/output_paths.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace trivanta {
namespace {

// A suggestion may be at most this many single-letter edits away from the typed name.
constexpr std::size_t kMaxSlip = 2;

// Levenshtein distance kept in one row; diagonal holds the previous row's value one column to the
// left. For example, "logfle" against "logfile" gives 1, one inserted letter.
std::size_t EditDistance(const std::string& left, const std::string& right) {
    std::vector<std::size_t> row(right.size() + 1);
    // The first row, 0..n, is the cost of building each prefix of right from an empty string.
    std::iota(row.begin(), row.end(), 0);
    for (std::size_t left_index = 1; left_index <= left.size(); ++left_index) {
        std::size_t diagonal = row[0];
        row[0] = left_index;
        for (std::size_t right_index = 1; right_index <= right.size(); ++right_index) {
            const std::size_t above = row[right_index];
            const bool same = left[left_index - 1] == right[right_index - 1];
            row[right_index] =
                std::min({above + 1, row[right_index - 1] + 1, diagonal + (same ? 0 : 1)});
            // The value of above is saved before it is overwritten, because the next column needs
            // it as its diagonal.
            diagonal = above;
        }
    }
    return row[right.size()];
}

}  // namespace

std::string SuggestArgumentName(const std::string& name, const std::vector<std::string>& known) {
    const std::string lowered = LowerCase(name);
    std::string best;
    // Starting above kMaxSlip accepts only distances of 2 or less; the strict < keeps the first
    // candidate when two are tied.
    std::size_t best_distance = kMaxSlip + 1;
    for (const std::string& candidate : known) {
        // Only the typed name is lowered here; the known names are compared exactly as KnownNames
        // returns them.
        const std::size_t distance = EditDistance(lowered, candidate);
        if (distance < best_distance) {
            best = candidate;
            best_distance = distance;
        }
    }
    return best;
}

TCmdLineProcessor::TCmdLineProcessor(std::vector<std::string> arguments)
    : FArguments(std::move(arguments)), FLogger(TLog::GetLogger(TLog::kCmdLine)) {}

TCmdLineProcessor::~TCmdLineProcessor() = default;

bool TCmdLineProcessor::Init() {
    if (FArguments.empty()) {
        return false;
    }
    FLogFileName = GetValue("logfile");
    // A log file that is an input or an output of the session is refused
    // before it is written to.
    try {
        RefuseLogFileOfSession(FLogFileName, GetValue("session"));
    } catch (const std::exception& error) {
        return Fail(UsageError(error.what()));
    }
    // A bare file name has an empty folder, so nothing is created for it.
    if (const std::string folder = ExtractFilePath(FLogFileName); !folder.empty()) {
        ForceDirectories(folder);
    }
    FLogAppender = std::make_unique<TFileLogAppender>(FLogFileName, TLogLevel::Info);
    FLogger.AddAppender(FLogAppender.get());
    return CheckArgumentNames();
}

bool TCmdLineProcessor::CheckArgumentNames() {
    const std::vector<std::string> known = KnownNames();
    for (const auto& argument : FArguments) {
        const auto equals = argument.find('=');
        const std::string name = LowerCase(Trim(argument.substr(0, equals)));
        if (equals != std::string::npos &&
            std::find(known.begin(), known.end(), name) != known.end()) {
            continue;
        }
        // For example, "logfle=a.log" gives: Unknown argument: "logfle"; did you mean "logfile"?
        std::string message = equals == std::string::npos
                                  ? "Argument without a value: \"" + argument + "\""
                                  : "Unknown argument: \"" + name + "\"";
        if (const std::string suggestion = SuggestArgumentName(name, known); !suggestion.empty()) {
            message += "; did you mean \"" + suggestion + "\"?";
        }
        return Fail(UsageError(message + " (see trivanta --help)"));
    }
    return true;
}

bool TCmdLineProcessor::Execute() {
    // Reset on each call, so an earlier run's code does not carry over.
    FExitCode = kExitSuccess;
    if (!Init()) {
        // Init returns false without calling Fail when there are no arguments; this still turns
        // the run into a failure.
        if (FExitCode == kExitSuccess) {
            FExitCode = kExitFailed;
        }
        return false;
    }
    bool succeeded = false;
    try {
        succeeded = DoExecute();
    } catch (const TRunFailure& failure) {
        succeeded = Fail(failure);
    } catch (const std::exception& error) {
        succeeded = Fail(RunFailed(error.what()));
    }
    // A DoExecute that returns false without calling Fail still ends with the failed code.
    if (!succeeded && FExitCode == kExitSuccess) {
        FExitCode = kExitFailed;
    }
    return succeeded;
}

bool TCmdLineProcessor::Fail(const TRunError& error) {
    FLogger.Error(error.Line);
    std::fprintf(stderr, "trivanta: %s\n", error.Line.c_str());
    // Taking the max means the exit code can only rise: a usage error (2) stays 2 even if a later
    // ordinary failure (1) is reported.
    FExitCode = std::max(FExitCode, ExitCodeOf(error.Kind));
    return false;
}

bool TCmdLineProcessor::Fail(const TRunFailure& failure) {
    return Fail(TRunError{failure.Kind(), OneLine(failure.what())});
}

std::string TCmdLineProcessor::GetValue(const std::string& name) const {
    for (const auto& argument : FArguments) {
        const auto equals = argument.find('=');
        if (equals != std::string::npos && SameTextIgnoringCase(argument.substr(0, equals), name)) {
            // The first matching argument wins, and its value is trimmed.
            return Trim(argument.substr(equals + 1));
        }
    }
    return {};
}

}  // namespace trivanta
