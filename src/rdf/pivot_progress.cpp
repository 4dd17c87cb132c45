/*
 * Throttled progress reporting for long pivot steps. Each TPivotProgress keeps its step name and
 * start time; Update reports at most once a second, while Finish always reports. Every report goes
 * to one process-wide callback set by SetCallback, or to the Global log when that callback is
 * empty.
 */
#include "rdf/pivot_progress.h"

#include <cstdio>

#include "platform/log.h"

namespace trivanta {
namespace {

TPivotProgress::TCallback& Callback() {
    static TPivotProgress::TCallback callback;
    return callback;
}

}  // namespace

std::string TPivotProgressEvent::ToString() const {
    // With Count 1200000 and ElapsedMs 3000 the rate is 400000/s and 3 seconds prints 00:00:03.
    // Zero elapsed time gives rate 0 instead of a division by zero, and hours are not wrapped.
    const double rate = ElapsedMs > 0 ? static_cast<double>(Count) * 1000.0 / ElapsedMs : 0;
    const auto seconds = static_cast<long long>(ElapsedMs / 1000);
    char text[128];
    std::snprintf(text, sizeof text, "%lld %.*s  %.0f/s  %02lld:%02lld:%02lld",
                  static_cast<long long>(Count), static_cast<int>(Step.size()), Step.data(), rate,
                  seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

void TPivotProgress::SetCallback(TCallback callback) {
    Callback() = std::move(callback);
}

TPivotProgress::TPivotProgress(std::string step)
    : FStep(std::move(step)), FStart(std::chrono::steady_clock::now()), FLastReport(FStart) {}

void TPivotProgress::Update(std::int64_t count) {
    if (std::chrono::steady_clock::now() - FLastReport >= std::chrono::seconds(1)) {
        Report(count, false);
    }
}

void TPivotProgress::Finish(std::int64_t count) {
    Report(count, true);
}

void TPivotProgress::Report(std::int64_t count, bool finished) {
    FLastReport = std::chrono::steady_clock::now();
    // Step views FStep, so a callback must not keep the event beyond this object's life.
    const TPivotProgressEvent event{
        FStep, count, std::chrono::duration<double, std::milli>(FLastReport - FStart).count(),
        finished};
    if (Callback()) {
        Callback()(event);
    } else {
        GlobalLog().Info("Relational: " + event.ToString());
    }
}

}  // namespace trivanta
