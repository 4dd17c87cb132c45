/*
 * Drives TGridDataConverter over an in-memory grid reader, a recording writer and a test item, and
 * checks where the record loop stops, what it counts and what it reports. TLoopRig builds the
 * three doubles, points the reader's bad-row file into a temporary folder and hands the item to
 * the converter; Run executes and returns the converter's status. The tests cover error
 * allowances, known and estimated totals, stop requests and signals, skipped parser statements,
 * failing writer phases and batches, error texts, the bad file and one configuration setting.
 * Several also check that the reader is closed exactly once however the run ends.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <csignal>

#include "convert/grid_data_converter.h"
#include "convert/stop_request.h"
#include "loop_doubles.h"
#include "platform/config.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

using testing::TGridReader;
using testing::TRecordingWriter;
using testing::TTestItem;

// Builds count rows of columns cells, named by 1-based row and 0-based column, so NumberedRows(2)
// gives {r1c0, r1c1} and {r2c0, r2c1}. A count of 0 gives no rows.
std::vector<std::vector<std::string>> NumberedRows(int count, int columns = 2) {
    std::vector<std::vector<std::string>> rows;
    for (int row = 1; row <= count; ++row) {
        std::vector<std::string> values;
        for (int column = 0; column < columns; ++column) {
            values.push_back("r" + std::to_string(row) + "c" + std::to_string(column));
        }
        rows.push_back(values);
    }
    return rows;
}

// One reader, writer and item per test, with the loop over them.
struct TLoopRig {
    // Item is built from Reader and Writer, which are declared before it and so exist already. Dir
    // is declared first too, so the bad file name can point into it.
    explicit TLoopRig(std::vector<std::vector<std::string>> rows, int columns = 2)
        : Reader(Names(columns), std::move(rows)), Writer(columns), Item(Reader, Writer) {
        Reader.BadFileName = Dir.File("data_bad.txt");
        Converter.SetConvertItem(&Item);
    }
    // Column names c0, c1 and so on, matching the column part of each cell.
    static std::vector<std::string> Names(int columns) {
        std::vector<std::string> names;
        for (int column = 0; column < columns; ++column) {
            names.push_back("c" + std::to_string(column));
        }
        return names;
    }
    // The returned status belongs to Converter and lives as long as the rig.
    TConvertStatus& Run() {
        Converter.Execute();
        return Converter.Status();
    }

    testing::TTempDir Dir;
    TGridReader Reader;
    TRecordingWriter Writer;
    TTestItem Item;
    TGridDataConverter Converter;
};

struct TStopCase {
    const char* name;
    int rows;
    int failing_rows;  // the first rows fail with a value error
    std::int64_t errors_to_allow;
    std::int64_t announced_total;  // -1: the real count
    bool total_is_estimate;
    std::int64_t expected_written;
    std::int64_t expected_errors;
    const char* expected_stop_reason;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TStopCase& param, std::ostream* out) {
    *out << param.name;
}

class RecordLoopStops : public ::testing::TestWithParam<TStopCase> {};

TEST_P(RecordLoopStops, EndsWhereTheRulesSay) {
    const auto& param = GetParam();
    auto rows = NumberedRows(param.rows);
    // Column 1 of each of the first failing_rows rows becomes <bad>, the value that produces a Set
    // Value Error.
    for (int row = 0; row < param.failing_rows; ++row) {
        rows[row][1] = "<bad>";
    }
    TLoopRig rig(rows);
    rig.Item.ErrorsToAllow = param.errors_to_allow;
    rig.Reader.AnnouncedTotal = param.announced_total;
    rig.Reader.TotalIsEstimate = param.total_is_estimate;
    const auto& status = rig.Run();
    EXPECT_EQ(static_cast<std::int64_t>(rig.Writer.Written.size()), param.expected_written);
    EXPECT_EQ(status.ErrorRows, param.expected_errors);
    EXPECT_EQ(status.StopReason, param.expected_stop_reason);
    EXPECT_EQ(rig.Reader.CloseCount, 1);
}

// With 3 errors allowed and every row failing, the fourth failure stops the loop. An allowance of
// 0 sets no limit. An announced total ends the rows only when it is not an estimate.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordLoopStops,
    ::testing::Values(TStopCase{"AllRows", 5, 0, 0, -1, false, 5, 0, ""},
                      TStopCase{"ThreeAllowedStopsAfterTheFourthFailure", 10, 10, 3, -1, false, 0,
                                4, "Maxinum error count (3) exceeded. "},
                      TStopCase{"ZeroAllowedTriesEveryRow", 10, 10, 0, -1, false, 0, 10, ""},
                      TStopCase{"ErrorsWithinTheAllowance", 10, 2, 3, -1, false, 8, 2, ""},
                      // 2^32 + 1 read as an int would allow one error only.
                      TStopCase{"AllowanceBeyondAnIntIsKept", 10, 3, 4294967297, -1, false, 7, 3,
                                ""},
                      TStopCase{"KnownTotalEndsTheRows", 10, 0, 0, 4, false, 4, 0, ""},
                      TStopCase{"EstimatedTotalDoesNotCutRows", 10, 0, 0, 4, true, 10, 0, ""},
                      TStopCase{"EmptySource", 0, 0, 0, -1, false, 0, 0, ""}),
    [](const auto& info) { return info.param.name; });

// Stop is called inside the progress event for row 3, so the loop ends before row 4. The writer's
// work is abandoned rather than finished.
TEST(RecordLoop, StopRequestEndsBeforeTheNextRow) {
    TLoopRig rig(NumberedRows(10));
    rig.Converter.Status().OnProgress = [&](TConvertStatus& status) {
        if (status.ProcessedRows == 3) {
            rig.Converter.Stop();
        }
    };
    const auto& status = rig.Run();
    EXPECT_EQ(rig.Writer.Written.size(), 3u);
    EXPECT_EQ(status.ProcessedRows, 3);
    EXPECT_EQ(status.TotalRows, 10);  // a stopped run keeps its announced total
    // A stopped run is not committed as if it had ended.
    EXPECT_EQ(rig.Writer.AfterWorkCount, 0);
    EXPECT_EQ(rig.Writer.AbandonWorkCount, 1);
}

TEST(RecordLoop, StopSignalEndsBeforeTheNextRowWithoutCommitting) {
    TLoopRig rig(NumberedRows(10));
    rig.Converter.Status().OnProgress = [&](TConvertStatus& status) {
        if (status.ProcessedRows == 3) {
            RequestStop(SIGTERM);
        }
    };
    const auto& status = rig.Run();
    // RequestStop is not tied to this rig, so the request is cleared right after Run, before the
    // checks, to keep it from ending later loops.
    ClearStopRequest();
    EXPECT_EQ(rig.Writer.Written.size(), 3u);
    EXPECT_EQ(status.RowsRead, 3);
    EXPECT_TRUE(rig.Converter.IsStopped());
    EXPECT_EQ(rig.Writer.AfterWorkCount, 0);
    EXPECT_EQ(rig.Writer.AbandonWorkCount, 1);
}

TEST(RecordLoop, AFailureAfterTheWriterStartedAbandonsIt) {
    TLoopRig rig(NumberedRows(3));
    // The writer throws from AfterWork. The failure escapes Run, and because AfterWork was already
    // entered, the writer is not also abandoned.
    rig.Writer.FailAfterWork = true;
    EXPECT_THROW(rig.Run(), std::runtime_error);
    EXPECT_EQ(rig.Writer.AfterWorkCount, 1);
    EXPECT_EQ(rig.Writer.AbandonWorkCount, 0);  // AfterWork ran: nothing left to abandon

    TLoopRig reading(NumberedRows(3));
    // Here no cell fails to read; the failure comes from the progress handler before the writer's
    // end instead, so its work is abandoned and the reader is still closed.
    reading.Reader.FailingReads = {};
    reading.Converter.Status().OnProgress = [](TConvertStatus&) {
        throw std::runtime_error("outputer failed");
    };
    EXPECT_THROW(reading.Run(), std::runtime_error);
    EXPECT_EQ(reading.Writer.AbandonWorkCount, 1);
    EXPECT_EQ(reading.Reader.CloseCount, 1);
}

TEST(RecordLoop, ASourceWithoutDataFailsBeforeTheWriterStarts) {
    TLoopRig rig(NumberedRows(0));
    rig.Reader.NoData = true;
    // The reader has no data but reports one statement skipped at row 0. The converter reports it
    // through OnError and counts it before throwing, and the writer never starts.
    rig.Reader.Skipped = {{0, "f.nt:1:1: expected '<'"}};
    int errors = 0;
    rig.Converter.Status().OnError = [&](TConvertStatus&) { ++errors; };
    EXPECT_THROW(rig.Run(), std::runtime_error);
    EXPECT_EQ(errors, 1);  // what the parser skipped is told before the failure
    EXPECT_EQ(rig.Converter.Status().SkippedStatements, 1);
    EXPECT_EQ(rig.Writer.BeforeWorkCount, 0);
    EXPECT_EQ(rig.Reader.CloseCount, 1);
}

// Statements the parser skipped count as the item's errors: each is told
// once as one line, and together with failed rows they meet ErrorsToAllow.
struct TSkipCase {
    const char* name;
    std::vector<std::int64_t> skipped_after;  // row after which one is skipped
    int errors_to_allow;
    std::size_t written;
    bool stopped_for_errors;
};

void PrintTo(const TSkipCase& param, std::ostream* out) {
    *out << param.name;
}

class RecordLoopSkips : public ::testing::TestWithParam<TSkipCase> {};

TEST_P(RecordLoopSkips, CountAgainstTheErrorsAllowed) {
    const TSkipCase& param = GetParam();
    TLoopRig rig(NumberedRows(5));
    // Each entry adds one skipped statement after that row, with a line text naming row + 1, so 2
    // gives "f.nt:3:3: expected".
    for (const std::int64_t row : param.skipped_after) {
        rig.Reader.Skipped.emplace_back(row, "f.nt:" + std::to_string(row + 1) + ":3: expected");
    }
    rig.Item.ErrorsToAllow = param.errors_to_allow;
    std::vector<std::string> lines;
    rig.Converter.Status().OnError = [&](TConvertStatus& status) {
        // Every OnError call here must carry a run error of the skipped-statement kind. A failed
        // ASSERT ends only this handler call, not the test.
        ASSERT_TRUE(status.LastRunError.has_value());
        EXPECT_EQ(status.LastRunError->Kind, TRunErrorKind::StatementSkipped);
        lines.push_back(status.LastRunError->Line);
    };
    const auto& status = rig.Run();
    EXPECT_EQ(rig.Writer.Written.size(), param.written);
    EXPECT_EQ(status.ProcessedRows, static_cast<std::int64_t>(param.written));
    EXPECT_EQ(status.RowsRead, static_cast<std::int64_t>(param.written));
    // Each skipped statement is reported once, so the count matches the lines collected.
    EXPECT_EQ(status.SkippedStatements, static_cast<std::int64_t>(lines.size()));
    EXPECT_EQ(!status.StopReason.empty(), param.stopped_for_errors);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        EXPECT_EQ(lines[index],
                  "f.nt:" + std::to_string(param.skipped_after[index] + 1) + ":3: expected");
    }
}

// With 1 allowed, two skips at row 0 end the run before any row is written, and two after row 2
// end it with two rows written. An allowance of 0 means no limit, so all 5 rows pass despite three
// skips.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordLoopSkips,
    ::testing::Values(TSkipCase{"NoLimitAttemptsEveryRow", {0, 2, 4}, 0, 5, false},
                      TSkipCase{"WithinTheLimit", {0, 3}, 2, 5, false},
                      TSkipCase{"OverTheLimitBeforeTheFirstRow", {0, 0}, 1, 0, true},
                      TSkipCase{"OverTheLimitMidway", {2, 2}, 1, 2, true}),
    [](const auto& info) { return info.param.name; });

TEST(RecordLoop, RunWithoutErrorsSettlesTheTotalToTheRowsWritten) {
    TLoopRig rig(NumberedRows(6));
    rig.Reader.AnnouncedTotal = 9;
    rig.Reader.TotalIsEstimate = true;
    // An estimate of 9 is replaced by the 6 rows actually written once the run ends without
    // errors.
    EXPECT_EQ(rig.Run().TotalRows, 6);
}

// Row 2 fails in the writer, the cell at row 3, column 1 cannot be read, and row 5 holds a bad
// value. That yields three row errors and one closing notice naming the bad file.
TEST(RecordLoop, ErrorTextsNameThePositionAndTheValues) {
    auto rows = NumberedRows(6, 3);
    rows[1][0] = "<refused>";
    rows[4][2] = "<bad>";
    TLoopRig rig(rows, 3);
    rig.Reader.FailingReads.insert({3, 1});
    std::vector<std::string> errors;
    rig.Converter.Status().OnError = [&](TConvertStatus& status) {
        errors.push_back(status.LastError);
    };
    const auto& status = rig.Run();

    ASSERT_EQ(errors.size(), 4u);  // three rows and the bad-file notice
    // The write error lists every column of the row with its length, 9 for <refused>, then the
    // writer's message after a blank line.
    EXPECT_EQ(
        errors[0],
        "Write Data Error, at:  Row 2\r\nCol: 0  Value: <refused>  Length: 9\r\n"
        "Col: 1  Value: r2c1  Length: 4\r\nCol: 2  Value: r2c2  Length: 4\r\n\r\nwrite refused");
    EXPECT_EQ(errors[1], "Read Data Error, at:  Row 3\r\nunreadable");
    EXPECT_EQ(errors[2], "Set Value Error, at  Row 5, Col: 2 [c2], Value: <bad>\r\nbad value");
    // The notice cites record index 7, one past the six rows.
    EXPECT_EQ(errors[3],
              "On record index 7, Please see the Bad File: " + rig.Reader.BadFileName + ".");
    EXPECT_EQ(status.ErrorRows, 3);
    // Six rows less the three that failed leave three processed.
    EXPECT_EQ(status.ProcessedRows, 3);
    // The read error copies no row; the two others do.
    EXPECT_EQ(ReadFileBytes(rig.Reader.BadFileName),
              "\xEF\xBB\xBF\"c0\",\"c1\",\"c2\"\r\n"
              "\"<refused>\",\"r2c1\",\"r2c2\"\r\n"
              "\"r5c0\",\"r5c1\",\"<bad>\"\r\n");
}

TEST(RecordLoop, FailedBatchesCountEveryLostRowAndKeepTheirText) {
    auto rows = NumberedRows(10);
    rows[2][0] = "<batch>";  // lost with the first batch of four
    rows[9][0] = "<batch>";  // lost with the last, partial batch at the final flush
    TLoopRig rig(rows);
    // With batches of four, rows 1-4, 5-8 and 9-10 go together. <batch> in rows 3 and 10 loses the
    // first and last batches, 4 + 2 = 6 rows, and leaves rows 5-8 written.
    rig.Writer.BatchSize = 4;
    const auto& status = rig.Run();
    EXPECT_EQ(status.ErrorRows, 6);
    EXPECT_EQ(rig.Writer.Written.size(), 4u);
    EXPECT_EQ(status.ProcessedRows + status.ErrorRows, 10);
    // Each lost row appears in the bad file as its first cell only, in the order the rows came.
    EXPECT_EQ(
        ReadFileBytes(rig.Reader.BadFileName),
        "\xEF\xBB\xBF\"c0\",\"c1\"\r\nr1c0\r\nr2c0\r\n<batch>\r\nr4c0\r\nr9c0\r\n<batch>\r\n");
}

TEST(RecordLoop, OnlyTheFirstTwentyWriteErrorsAreDetailed) {
    auto rows = NumberedRows(25);
    for (auto& row : rows) {
        row[0] = "<refused>";
    }
    TLoopRig rig(rows);
    // The log is shared, so it is emptied before the run, so that only this run's lines are
    // counted.
    TDebugHelper::Instance().ClearLog();
    rig.Run();
    const std::string log = TDebugHelper::Instance().GetLogText();
    // Of 25 refused rows, the first 20 get a detailed entry, one notice marks the limit, and the
    // remaining 5 log only the writer's message.
    EXPECT_EQ(testing::CountOccurrences(log, "DataWriter.Write  Row"), 20u);
    EXPECT_EQ(testing::CountOccurrences(log, "DataWriter.Write Error Count>20"), 1u);
    EXPECT_EQ(testing::CountOccurrences(log, "[error]\twrite refused"), 5u);
}

TEST(RecordLoop, FailingAfterWorkFailsTheItemAndStillCloses) {
    TLoopRig rig(NumberedRows(3));
    rig.Writer.FailAfterWork = true;
    bool ended = false;
    rig.Converter.Status().OnEnd = [&](TConvertStatus&) { ended = true; };
    EXPECT_THROW(rig.Converter.Execute(), std::runtime_error);
    // A failing AfterWork throws out of Execute before OnEnd fires. LastError names record index
    // 4, one past the three rows, and the reader is still closed.
    EXPECT_FALSE(ended);
    EXPECT_EQ(rig.Converter.Status().LastError, "On record index 4, commit failed");
    EXPECT_EQ(rig.Reader.CloseCount, 1);
}

TEST(RecordLoop, SetItemsSkipTheWriterStartAndEndTheyDoNotOwn) {
    TLoopRig rig(NumberedRows(2));
    // An item in the middle of a set neither starts nor ends the shared writer, but it still
    // writes its rows.
    rig.Item.NotFirstOfSet = true;
    rig.Item.NotLastOfSet = true;
    rig.Run();
    EXPECT_EQ(rig.Writer.BeforeWorkCount, 0);
    EXPECT_EQ(rig.Writer.AfterWorkCount, 0);
    EXPECT_EQ(rig.Writer.Written.size(), 2u);
}

TEST(RecordLoop, EmptySourceWritesNothingWhenConfiguredSo) {
    // The setting is written to the configuration file and reloaded, then removed and reloaded at
    // the end so that later tests see the default again.
    WriteFileBytes(GetConfigFileName(), "[DBExport]\nNotCreateEmptyExportFile=1\n");
    ReloadConfigSettings();
    TLoopRig rig(NumberedRows(0));
    rig.Run();
    EXPECT_EQ(rig.Writer.BeforeWorkCount, 0);
    EXPECT_EQ(rig.Writer.AfterWorkCount, 0);
    EXPECT_EQ(rig.Reader.CloseCount, 1);
    DeleteFileIfExists(GetConfigFileName());
    ReloadConfigSettings();
}

}  // namespace
}  // namespace trivanta
