#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Named loggers with levelled lines and file or memory appenders. Everything
// of the program writes through `TLog::GetLogger`; the application and the
// command line decide which appenders exist.
namespace trivanta {

enum class TLogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Fatal = 4 };

std::string_view LogLevelPrefix(TLogLevel level);  // "[info]\t" and so on

// The local time as "yyyy-mm-dd hh:mm:ss:zzz".
std::string FormatLogTimestamp();

// Appends "[<timestamp>] " + line + "\r\n" to the file in UTF-8, opening and
// closing it for every line so the log is complete even after a crash. All
// appends of the process are serialised. An empty name writes nothing; a file
// that cannot be opened raises std::runtime_error.
void AppendLogLine(const std::string& file_name, std::string_view line);

class TLogger;

class TLogAppender {
  public:
    explicit TLogAppender(TLogLevel threshold = TLogLevel::Debug) : FThreshold(threshold) {}
    TLogAppender(const TLogAppender&) = delete;
    TLogAppender& operator=(const TLogAppender&) = delete;
    // An appender that is freed first leaves every logger it was added to.
    virtual ~TLogAppender();

    virtual void Append(std::string_view line) = 0;
    TLogLevel Threshold() const { return FThreshold; }

  private:
    friend class TLogger;
    TLogLevel FThreshold;
    std::vector<TLogger*> FLoggers;
};

class TFileLogAppender : public TLogAppender {
  public:
    TFileLogAppender(std::string file_name, TLogLevel threshold = TLogLevel::Debug)
        : TLogAppender(threshold), FFileName(std::move(file_name)) {}
    void Append(std::string_view line) override { AppendLogLine(FFileName, line); }
    const std::string& FileName() const { return FFileName; }

  private:
    std::string FFileName;
};

// Keeps the latest lines in memory. With a maximum size M, every 1,001st
// append trims the text to its last M characters, marked by "......".
class TMemoryLogAppender : public TLogAppender {
  public:
    explicit TMemoryLogAppender(TLogLevel threshold = TLogLevel::Debug, std::size_t max_size = 0)
        : TLogAppender(threshold), FMaxSize(max_size) {}
    void Append(std::string_view line) override;
    std::string GetText() const;
    void Clear();
    bool IsEmpty() const { return FLines.empty(); }

  private:
    void Trim();

    std::vector<std::string> FLines;
    std::size_t FMaxSize;
    int FAppendCount = 0;
};

class TLogger {
  public:
    TLogger() = default;
    TLogger(const TLogger&) = delete;
    TLogger& operator=(const TLogger&) = delete;
    ~TLogger();

    void AddAppender(TLogAppender* appender);  // not owned
    void RemoveAppender(TLogAppender* appender);

    void Log(TLogLevel level, std::string_view text);
    void Debug(std::string_view text) { Log(TLogLevel::Debug, text); }
    void Info(std::string_view text) { Log(TLogLevel::Info, text); }
    void Warn(std::string_view text) { Log(TLogLevel::Warn, text); }
    void Error(std::string_view text) { Log(TLogLevel::Error, text); }

  private:
    std::vector<TLogAppender*> FAppenders;
};

// The process-wide registry of loggers by name (compared without case).
class TLog {
  public:
    static constexpr std::string_view kGlobal = "Global";
    static constexpr std::string_view kCmdLine = "cmdline";
    static TLogger& GetLogger(std::string_view name = kGlobal);
};

inline TLogger& GlobalLog() {
    return TLog::GetLogger();
}

// Holds the debug memory log attached to "Global" for the whole process, and
// the keys of things already described once (a file's structure, say).
class TDebugHelper {
  public:
    static constexpr std::size_t kMaxLogSize = 524288;
    static TDebugHelper& Instance();

    std::string GetLogText() const { return FLog.GetText(); }
    void ClearLog();
    void AddKey(std::string_view key);
    bool HasKey(std::string_view key) const;

  private:
    TDebugHelper();
    TMemoryLogAppender FLog{TLogLevel::Debug, kMaxLogSize};
    std::vector<std::string> FKeys;
};

}  // namespace trivanta
