#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace trivanta {

// Counters and events of one running item; the outputers watch it.
class TConvertStatus {
  public:
    using TEvent = std::function<void(TConvertStatus&)>;

    TEvent OnStart;
    TEvent OnEnd;
    TEvent OnError;
    TEvent OnStop;
    TEvent OnProgress;

    std::int64_t TotalRows = 0;  // -1: unknown
    std::int64_t ProcessedRows = 0;
    std::int64_t ErrorRows = 0;
    double StartTick = 0;
    double EndTick = 0;
    std::string StopReason;
    std::string LastError;
    std::string SourceDesc;
    std::string DestDesc;

    void Start();
    void End();
    double Elapsed() const;
    // A run without errors that wrote another number of rows than announced
    // makes its count the total.
    void Settle();
    void Fire(const TEvent& event) {
        if (event) {
            event(*this);
        }
    }
};

}  // namespace trivanta
