/*
 * Checks the figures behind the progress display: MeasureProgress turns a TConvertStatus and the
 * current tick into TProgressFigures, FormatProgressLine renders them with a source description,
 * and TProgressThrottle decides when a refresh may happen. Every test supplies the time itself, as
 * an argument or through the outputer's Clock, so elapsed time, rate and time left come out exact.
 * The last test sends the same figures through TProgressConvertOutputer into a view, under the
 * same throttle.
 */
#include "convert/progress_figures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/convert_status.h"
#include "convert/progress_outputers.h"

// The figures of the progress line and bar, and their refresh pace, under
// a clock the test moves by hand.
namespace trivanta {
namespace {

// One row of the parameter table: a bytes_total of 0 leaves the status with no byte source at all,
// and a total_rows of -1 means no row total.
struct TLineCase {
    const char* name;
    std::int64_t total_rows;
    std::int64_t bytes_read;
    std::int64_t bytes_total;
    const char* line;
    bool estimated = false;
};

class ProgressLine : public ::testing::TestWithParam<TLineCase> {};

// 12,000 rows written after 4 s; the share done comes from the rows when
// their total is known, else from the bytes read.
TEST_P(ProgressLine, ShowsRowsRatePercentageAndTimeLeft) {
    const TLineCase& c = GetParam();
    TConvertStatus status;
    status.StartTick = 1000;
    status.ProcessedRows = 12000;
    status.TotalRows = c.total_rows;
    status.TotalRowsEstimated = c.estimated;
    if (c.bytes_total != 0) {
        status.ByteProgress = [&c] { return TByteProgress{c.bytes_read, c.bytes_total}; };
    }
    // Tick 5000 against StartTick 1000 gives 4 s, so 12,000 rows is 3,000 rows/s. With 48,000 rows
    // known, 36,000 remain, which is 12 s. With only bytes, 750 of 1000 is 75 %, and 4 s scaled by
    // 250/750 leaves about 1.3 s, shown as 00:00:01.
    EXPECT_EQ(FormatProgressLine(MeasureProgress(status, 5000), "From File: data.nt"), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ProgressLine,
    ::testing::Values(
        TLineCase{"RowsKnown", 48000, 0, 0,
                  "12,000 rows  3,000 rows/s  00:00:04  25 %  00:00:12 left  From File: data.nt"},
        TLineCase{"BytesKnown", -1, 750, 1000,
                  "12,000 rows  3,000 rows/s  00:00:04  75 %  00:00:01 left  From File: data.nt"},
        TLineCase{"RowsWinOverBytes", 24000, 100, 1000,
                  "12,000 rows  3,000 rows/s  00:00:04  50 %  00:00:04 left  From File: data.nt"},
        TLineCase{"BytesWinOverAnEstimate", 24000, 750, 1000,
                  "12,000 rows  3,000 rows/s  00:00:04  75 %  00:00:01 left  From File: data.nt",
                  true},
        TLineCase{"EstimateWithoutBytes", 24000, 0, 0,
                  "12,000 rows  3,000 rows/s  00:00:04  50 %  00:00:04 left  From File: data.nt",
                  true},
        TLineCase{"NothingKnown", -1, 0, 0,
                  "12,000 rows  3,000 rows/s  00:00:04  From File: data.nt"},
        TLineCase{"AllDone", 12000, 0, 0,
                  "12,000 rows  3,000 rows/s  00:00:04  100 %  00:00:00 left  From File: data.nt"}),
    [](const auto& info) { return std::string(info.param.name); });

// With no time elapsed and no rows, the share is 0 and RemainingMs is -1, which drops the
// time-left part. An empty description adds nothing after "0 %".
TEST(ProgressLine, NoRowsYetHasNoTimeLeft) {
    TConvertStatus status;
    status.StartTick = 0;
    status.TotalRows = 100;
    const TProgressFigures figures = MeasureProgress(status, 0);
    EXPECT_EQ(figures.Percent, 0);
    EXPECT_EQ(figures.RemainingMs, -1);
    EXPECT_EQ(FormatProgressLine(figures, ""), "0 rows  0 rows/s  00:00:00  0 %");
}

TEST(ProgressThrottle, AllowsTenRefreshesASecondAtMost) {
    TProgressThrottle throttle;
    std::vector<double> shown;
    // Steps of 7 ms run up to 994 ms. Each refresh must come at least kIntervalMs after the one
    // before, and exactly ten pass.
    for (double now = 0; now < 1000; now += 7) {
        if (throttle.Due(now)) {
            shown.push_back(now);
        }
    }
    ASSERT_EQ(shown.size(), 10u);
    for (std::size_t index = 1; index < shown.size(); ++index) {
        EXPECT_GE(shown[index] - shown[index - 1], TProgressThrottle::kIntervalMs);
    }
    // Reset forgets the last refresh, so the next call is due at once, however little time has
    // passed since.
    throttle.Reset();
    EXPECT_TRUE(throttle.Due(1000));
}

// Keeps only the figures. The text setters do nothing, so the test sees what arrives through
// SetFigures and how often.
struct TFiguresView : TProgressView {
    void SetBar(std::int64_t, std::int64_t) override {}
    void SetStatusText(const std::string&) override {}
    void SetPercentText(const std::string&) override {}
    void SetMessageText(const std::string&) override {}
    void SetFigures(const TProgressFigures& figures) override { Shown.push_back(figures); }
    std::vector<TProgressFigures> Shown;
};

// The window gets the same figures as the terminal, at the same pace.
TEST(ProgressOutputerFigures, ReachTheWindowAtMostTenTimesASecond) {
    TFiguresView view;
    TProgressConvertOutputer outputer(view);
    double now = 0;
    // Clock is replaced before Attach and before any progress, so every throttle check reads the
    // hand-moved time.
    outputer.Clock = [&now] { return now; };
    TConvertStatus status;
    outputer.Attach(status);
    status.TotalRows = 2000;
    status.Start();
    // Set after Start so that elapsed time counts from 0 on the hand clock, whatever Start stored.
    status.StartTick = 0;
    for (std::int64_t row = 1; row <= 2000; ++row) {
        now = static_cast<double>(row);  // one row per millisecond
        status.ProcessedRows = row;
        status.Fire(status.OnProgress);
    }
    // Refreshes fall at rows 1, 101, 201 and so on, so the eleventh is row 1001. That is 1001 of
    // 2000, or 50.05 %, and 1001 rows in 1001 ms, or 1000 rows/s.
    ASSERT_EQ(view.Shown.size(), 20u);
    EXPECT_EQ(view.Shown[10].Rows, 1001);
    EXPECT_NEAR(view.Shown[10].Percent, 50.05, 1e-9);
    EXPECT_NEAR(view.Shown[10].RowsPerSecond, 1000, 1e-9);
}

}  // namespace
}  // namespace trivanta
