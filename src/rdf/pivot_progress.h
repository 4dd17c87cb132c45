#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The steps of the Relational pivot that run before its first row (gathering
// a large file, indexing it by subject) report their progress as the record
// loop reports rows: a count, the rate and the elapsed time, refreshed by
// time, and once more when the step ends.
namespace trivanta {

struct TPivotProgressEvent {
    std::string_view Step;  // what is being counted, e.g. "statements gathered"
    std::int64_t Count = 0;
    double ElapsedMs = 0;
    bool Finished = false;

    // "1200000 statements gathered  400000/s  00:00:03"
    std::string ToString() const;
};

class TPivotProgress {
  public:
    using TCallback = std::function<void(const TPivotProgressEvent&)>;

    // Where every pivot reports; the default writes info lines to the
    // "Global" log. An empty callback restores the default.
    static void SetCallback(TCallback callback);

    explicit TPivotProgress(std::string step);
    // Reports when a second has passed since the last report.
    void Update(std::int64_t count);
    void Finish(std::int64_t count);

  private:
    void Report(std::int64_t count, bool finished);

    std::string FStep;
    std::chrono::steady_clock::time_point FStart;
    std::chrono::steady_clock::time_point FLastReport;
};

}  // namespace trivanta
