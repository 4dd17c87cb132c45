#pragma once

#include <cstdint>
#include <string>

// The figures of a running item at one moment, as the terminal's progress
// line and the window's progress bar show them, and the pace at which they
// are refreshed.
namespace trivanta {

class TConvertStatus;

struct TProgressFigures {
    std::int64_t Rows = 0;
    double ElapsedMs = 0;
    double RowsPerSecond = 0;
    // Of the rows when their total is known, else of the source's bytes;
    // -1 when neither is known.
    double Percent = -1;
    double RemainingMs = -1;  // -1 when the percentage is unknown or 0
};

TProgressFigures MeasureProgress(const TConvertStatus& status, double now_ms);

// "12,345 rows  4,567 rows/s  00:00:03  42 %  00:00:04 left  data.nt"; the
// percentage and the time left only when they are known.
std::string FormatProgressLine(const TProgressFigures& figures, const std::string& source);

// Refreshing a display on every row costs more than the rows: at most one
// refresh per interval, the first at once.
class TProgressThrottle {
  public:
    static constexpr double kIntervalMs = 100;

    bool Due(double now_ms);
    void Reset() { FLastMs = -1; }

  private:
    double FLastMs = -1;
};

}  // namespace trivanta
