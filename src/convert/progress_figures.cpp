/*
 * Turns a convert status into the figures of a progress display and formats them as one line:
 * rows, elapsed time, pace, percentage and time left. The percentage comes from rows when their
 * total is exact, else from the source's bytes, else from an estimated row total. A throttle
 * limits how often callers refresh.
 */
#include "convert/progress_figures.h"

#include <cstdio>

#include "convert/convert_status.h"
#include "values/value_helpers.h"

namespace trivanta {
namespace {

// "1234567" as "1,234,567": long counts stay readable at a glance.
std::string GroupedNumber(std::int64_t number) {
    std::string digits = std::to_string(number < 0 ? -number : number);
    // Commas are inserted from the right. For "1234567", at = 4 gives "1234,567", at = 1 gives
    // "1,234,567", and at = -2 ends the loop. For "123", at = 0 inserts nothing.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return (number < 0 ? "-" : "") + digits;
}

double FractionOfBytes(const TConvertStatus& status) {
    // ByteProgress is optional. Without it, or with a zero total or a negative read count, the
    // byte fraction is unknown (-1).
    if (status.ByteProgress) {
        const TByteProgress bytes = status.ByteProgress();
        if (bytes.Total > 0 && bytes.Read >= 0) {
            return static_cast<double>(bytes.Read) / static_cast<double>(bytes.Total);
        }
    }
    return -1;
}

// Counted rows are exact; the bytes of a file read in chunks are more so
// than its estimated row total.
double FractionDone(const TConvertStatus& status) {
    // Refused rows are consumed like converted ones. E.g. 30 processed plus 10 errors of 200 gives
    // 0.2.
    const double rows = status.TotalRows > 0
                            ? static_cast<double>(status.ProcessedRows + status.ErrorRows) /
                                  static_cast<double>(status.TotalRows)
                            : -1;
    if (rows >= 0 && !status.TotalRowsEstimated) {
        return rows;
    }
    const double bytes = FractionOfBytes(status);
    // An estimated row fraction is used only when the bytes are unknown.
    return bytes >= 0 ? bytes : rows;
}

}  // namespace

TProgressFigures MeasureProgress(const TConvertStatus& status, double now_ms) {
    TProgressFigures figures;
    figures.Rows = status.ProcessedRows;
    // A clock reading before the start gives 0 elapsed, which leaves RowsPerSecond at 0.
    figures.ElapsedMs = now_ms > status.StartTick ? now_ms - status.StartTick : 0;
    if (figures.ElapsedMs > 0) {
        figures.RowsPerSecond = static_cast<double>(figures.Rows) * 1000.0 / figures.ElapsedMs;
    }
    double fraction = FractionDone(status);
    if (fraction < 0) {
        return figures;
    }
    // An estimate can be overshot, so the fraction is capped at 1 and Percent never exceeds 100.
    fraction = fraction > 1 ? 1 : fraction;
    figures.Percent = fraction * 100.0;
    if (fraction > 0) {
        // Time left scales the time spent. E.g. 3000 ms at 0.25 gives 3000 × 0.75 / 0.25 = 9000
        // ms. At 0, RemainingMs stays -1.
        figures.RemainingMs = figures.ElapsedMs * (1 - fraction) / fraction;
    }
    return figures;
}

std::string FormatProgressLine(const TProgressFigures& figures, const std::string& source) {
    // Adding 0.5 before the cast rounds the pace to the nearest whole row.
    std::string line = GroupedNumber(figures.Rows) + " rows  " +
                       GroupedNumber(static_cast<std::int64_t>(figures.RowsPerSecond + 0.5)) +
                       " rows/s  " +
                       FormatElapsedTime(static_cast<std::int64_t>(figures.ElapsedMs), false);
    if (figures.Percent >= 0) {
        char percent[16];
        std::snprintf(percent, sizeof percent, "%.0f %%", figures.Percent);
        line += std::string("  ") + percent;
    }
    if (figures.RemainingMs >= 0) {
        line += "  " + FormatElapsedTime(static_cast<std::int64_t>(figures.RemainingMs), false) +
                " left";
    }
    if (!source.empty()) {
        line += "  " + source;
    }
    return line;
}

bool TProgressThrottle::Due(double now_ms) {
    // The first call after construction or Reset is always due. A later call within kIntervalMs of
    // the last accepted one is refused and leaves FLastMs unchanged.
    if (FLastMs >= 0 && now_ms - FLastMs < kIntervalMs) {
        return false;
    }
    FLastMs = now_ms;
    return true;
}

}  // namespace trivanta
