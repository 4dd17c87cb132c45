/*
 * Turns levelled text into lines and hands them to appenders. TLogger::Log adds the level prefix
 * once and passes the line to each attached appender whose threshold it reaches. A file appender
 * timestamps each line and appends it under one process-wide lock; a memory appender keeps
 * timestamped lines and trims them. Loggers and appenders each list the other, so whichever is
 * destroyed first leaves the other's list. Loggers are made on first request and never freed.
 */
#include "platform/log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <stdexcept>

#include "platform/ini_file.h"

namespace trivanta {
namespace {

// Created on first use, so appends made during static initialisation already find the mutex.
std::mutex& FileAppendLock() {
    static std::mutex lock;
    return lock;
}

struct TCaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) {
                                                // Bytes are cast to unsigned char first, since a
                                                // negative char passed to std::tolower is undefined.
                                                return std::tolower(static_cast<unsigned char>(x)) <
                                                       std::tolower(static_cast<unsigned char>(y));
                                            });
    }
};

}  // namespace

std::string_view LogLevelPrefix(TLogLevel level) {
    switch (level) {
        case TLogLevel::Debug:
            return "[debug]\t";
        case TLogLevel::Info:
            return "[info]\t";
        case TLogLevel::Warn:
            return "[warn]\t";
        case TLogLevel::Error:
            return "[error]\t";
        case TLogLevel::Fatal:
            return "[fatal]\t";
    }
    // Reached only for a value outside the enumerators, which then gets no prefix.
    return "";
}

std::string FormatLogTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The milliseconds within the current second, from the same instant as the seconds:
    // 1700000000123 ms since the epoch gives 123.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d:%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

void AppendLogLine(const std::string& file_name, std::string_view line) {
    if (file_name.empty()) {
        return;
    }
    // Built before the lock is taken, so the lock covers only opening, writing and closing.
    const std::string text = "[" + FormatLogTimestamp() + "] " + std::string(line) + "\r\n";
    std::lock_guard guard(FileAppendLock());
    std::FILE* file = std::fopen(file_name.c_str(), "ab");
    if (file == nullptr) {
        throw std::runtime_error("Cannot open log file \"" + file_name + "\"");
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered bytes may reach the file only on close, so a full disk can show up here.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        throw std::runtime_error("Cannot write log file \"" + file_name + "\"");
    }
}

TLogAppender::~TLogAppender() {
    // Iterates a copy, since RemoveAppender erases from FLoggers during the loop.
    for (TLogger* logger : std::vector<TLogger*>(FLoggers)) {
        logger->RemoveAppender(this);
    }
}

void TMemoryLogAppender::Append(std::string_view line) {
    FLines.push_back(FormatLogTimestamp() + "\t" + std::string(line));
    Trim();
}

void TMemoryLogAppender::Trim() {
    // The 1,001st append since the last trim or Clear brings the counter to 1001 and goes on to
    // trim.
    if (FMaxSize == 0 || ++FAppendCount < 1001) {
        return;
    }
    FAppendCount = 0;
    const std::string text = GetText();
    if (text.size() > FMaxSize) {
        std::string kept = "......";
        // Keeps the last FMaxSize - 6 characters after the marker, so the result is exactly
        // FMaxSize long: with 524288 and 600000 characters, characters from 75718 on survive. The
        // cut may fall inside a line, and the survivor becomes one entry holding CRLFs.
        kept += text.substr(text.size() - (FMaxSize - kept.size()));
        FLines.assign(1, std::move(kept));
    }
}

std::string TMemoryLogAppender::GetText() const {
    std::string text;
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        if (i > 0) {
            text += "\r\n";
        }
        text += FLines[i];
    }
    return text;
}

void TMemoryLogAppender::Clear() {
    FLines.clear();
    FAppendCount = 0;
}

TLogger::~TLogger() {
    for (TLogAppender* appender : FAppenders) {
        // Removes itself from each appender, so a later appender destructor does not call into
        // this logger.
        std::erase(appender->FLoggers, this);
    }
}

void TLogger::AddAppender(TLogAppender* appender) {
    FAppenders.push_back(appender);
    appender->FLoggers.push_back(this);
}

void TLogger::RemoveAppender(TLogAppender* appender) {
    std::erase(FAppenders, appender);
    std::erase(appender->FLoggers, this);
}

void TLogger::Log(TLogLevel level, std::string_view text) {
    std::string line;
    for (TLogAppender* appender : FAppenders) {
        // Levels compare in enumerator order, Debug lowest; the line is built for the first
        // appender that passes and then reused.
        if (level >= appender->Threshold()) {
            if (line.empty()) {
                line = std::string(LogLevelPrefix(level)) + std::string(text);
            }
            appender->Append(line);
        }
    }
}

TLogger& TLog::GetLogger(std::string_view name) {
    // Loggers live until the process ends; appenders detach from them.
    static auto* loggers =
        new std::map<std::string, std::unique_ptr<TLogger>, TCaseInsensitiveLess>();
    auto& slot = (*loggers)[std::string(name.empty() ? kGlobal : name)];
    if (!slot) {
        slot = std::make_unique<TLogger>();
    }
    return *slot;
}

TDebugHelper& TDebugHelper::Instance() {
    // Never freed, so its memory log stays attached to the global logger until the process ends.
    static auto* helper = new TDebugHelper();
    return *helper;
}

TDebugHelper::TDebugHelper() {
    GlobalLog().AddAppender(&FLog);
}

void TDebugHelper::ClearLog() {
    FLog.Clear();
    FKeys.clear();
}

void TDebugHelper::AddKey(std::string_view key) {
    if (!HasKey(key)) {
        FKeys.emplace_back(key);
    }
}

bool TDebugHelper::HasKey(std::string_view key) const {
    return std::find(FKeys.begin(), FKeys.end(), key) != FKeys.end();
}

}  // namespace trivanta
