/*
 * Drives the console outputer with a fake clock and a temporary file in place of standard error,
 * then reads back what it wrote. RunRows attaches the outputer to a status and fires one progress
 * event per row; each test counts the carriage-return-and-clear-line sequence or looks for one
 * full progress line.
 */
#include "app/console_outputer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "convert/convert_status.h"

// The terminal's progress line: rewritten by time, not by rows, and never
// written when standard error is not a terminal.
namespace trivanta {
namespace {

std::string ReadAll(std::FILE* file) {
    // Rewinds first, because writing has left the file position at the end of the text.
    std::rewind(file);
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, got);
    }
    return text;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// 3,000 rows, one a millisecond, out of 6,000.
std::string RunRows(bool terminal) {
    std::FILE* out = std::tmpfile();
    double now = 0;
    TConsoleConvertOutputer outputer("", out, terminal, [&now] { return now; });
    TConvertStatus status;
    outputer.Attach(status);
    status.TotalRows = 6000;
    status.Start();
    // Set again after Start() so that elapsed time counts from the fake clock's zero.
    status.StartTick = 0;
    status.SourceDesc = "From File: data.nt";
    for (std::int64_t row = 1; row <= 3000; ++row) {
        now = static_cast<double>(row);
        status.ProcessedRows = row;
        status.Fire(status.OnProgress);
    }
    std::string text = ReadAll(out);
    std::fclose(out);
    return text;
}

TEST(ConsoleProgress, IsRewrittenAtMostTenTimesASecondWithPercentAndTimeLeft) {
    const std::string text = RunRows(true);
    // 3,000 ms at no more than one rewrite per 100 ms gives 30; at row 1,001, 1,001 of 6,000
    // rounds to 17 %, and 4,999 rows left at 1,000 rows/s take 5 seconds.
    EXPECT_EQ(CountOf(text, "\r\033[K"), 30u);
    EXPECT_NE(text.find("\r\033[K1,001 rows  1,000 rows/s  00:00:01  17 %  00:00:05 left  "
                        "From File: data.nt"),
              std::string::npos)
        << text;
}

TEST(ConsoleProgress, IsNotWrittenWhenStandardErrorIsNoTerminal) {
    EXPECT_EQ(RunRows(false), "");
}

}  // namespace
}  // namespace trivanta
