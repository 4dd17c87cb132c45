// Where the processor's documents come from: the data file, a context file
// named in the session, or a download allowed by config.ini.

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "convert/option_values.h"
#include "platform/config.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "rdf/file_downloader.h"
#include "rdf/jsonld_processor.h"

namespace trivanta {
namespace {

// The per-file settings live in function-local statics. They are built on first use, and the mutex
// guards every read and write.
std::mutex& SettingsLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::string, TJsonLdSourceSettings>& SettingsByFile() {
    static std::map<std::string, TJsonLdSourceSettings> settings;
    return settings;
}

// The size is checked before reading, so an oversized file is never loaded into memory. A missing
// file fails in file_size with a filesystem error.
std::string ReadContextFile(const std::string& path) {
    if (std::filesystem::file_size(path) > static_cast<std::uintmax_t>(kMaxContextBytes)) {
        throw std::runtime_error("larger than " + std::to_string(kMaxContextBytes) + " bytes");
    }
    return ReadFileBytes(path);
}

// Stops a context download that announces more than the size limit.
class TContextSizeGuard : public TDownloadMonitor {
  public:
    explicit TContextSizeGuard(TFileDownloader& downloader) : FDownloader(downloader) {}
    // Receives the size the download announces. Stopping here makes the download end in a stopped
    // error, and the flag lets the caller report size instead of time.
    void SetMax(std::int64_t max) override {
        if (max > kMaxContextBytes) {
            FTooLarge = true;
            FDownloader.Stop();
        }
    }
    bool TooLarge() const { return FTooLarge; }

  private:
    TFileDownloader& FDownloader;
    bool FTooLarge = false;
};

// The download within the deadline: a watchdog stops it when time is up,
// so an unanswered server cannot hold the load.
void DownloadWithLimits(const std::string& url, const std::string& file) {
    // The guard is registered before the download starts, so a size announcement cannot arrive
    // unchecked.
    TFileDownloader downloader;
    TContextSizeGuard guard(downloader);
    downloader.SetProgressMonitor(&guard);
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool late = false;
    // The watchdog waits for the deadline or for done. The predicate covers spurious wakeups and
    // the case where done is set before waiting begins.
    std::thread watchdog([&] {
        std::unique_lock hold(lock);
        if (!finished.wait_for(hold, kContextDeadline, [&] { return done; })) {
            late = true;
            downloader.Stop();
        }
    });
    // Must run on every path before the thread object is destroyed, because a joinable std::thread
    // terminates the program when it is destroyed. Joining also makes the watchdog's write to late
    // visible here.
    auto stop_watchdog = [&] {
        {
            const std::lock_guard hold(lock);
            done = true;
        }
        finished.notify_one();
        watchdog.join();
    };
    // A stopped download is blamed on size when the guard fired, and otherwise on the deadline.
    // Any other failure is rethrown unchanged after the watchdog ends.
    try {
        downloader.Download(url, file);
    } catch (const TDownloadStoppedError&) {
        stop_watchdog();
        throw std::runtime_error(guard.TooLarge()
                                     ? "larger than " + std::to_string(kMaxContextBytes) + " bytes"
                                     : "no answer within " +
                                           std::to_string(kContextDeadline.count()) + " seconds");
    } catch (...) {
        stop_watchdog();
        throw;
    }
    stop_watchdog();
    // A download that completes even though the watchdog stopped it still counts as late.
    if (late) {
        throw std::runtime_error("no answer within " + std::to_string(kContextDeadline.count()) +
                                 " seconds");
    }
}

// Downloads once per run; the copy lives in the temporary folder.
std::string DownloadContext(const std::string& url) {
    // The lock is held for the whole download. Concurrent loads, of any URL, therefore wait in
    // turn, and each URL is fetched at most once per run.
    static std::mutex lock;
    static std::map<std::string, std::string> cache;
    const std::lock_guard guard(lock);
    if (const auto found = cache.find(url); found != cache.end()) {
        return found->second;
    }
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        throw std::runtime_error("only HTTP(S) contexts are fetched");
    }
    // The temporary name comes from the URL's hash, so repeated runs for the same URL reuse the
    // same path.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("trivanta-context-" + std::to_string(std::hash<std::string>{}(url))))
                                 .string();
    DownloadWithLimits(url, file);
    std::string text = ReadContextFile(file);
    // Only the text is cached. The file is deleted once read, and each call parses the JSON again.
    std::filesystem::remove(file);
    return cache.emplace(url, std::move(text)).first->second;
}

// The configuration file is read on every call, so a change takes effect for the next document
// loader.
bool RemoteContextsAllowed() {
    return ReadFlag(TIniFile(GetConfigFileName()), "JsonLd", "RemoteContexts", false);
}

}  // namespace

void SetJsonLdSettings(const std::string& file_name, const TJsonLdSourceSettings& settings) {
    const std::lock_guard guard(SettingsLock());
    SettingsByFile()[file_name] = settings;
}

// A file with no stored settings gets default settings. The copy is returned so the lock is not
// needed afterwards.
TJsonLdSourceSettings GetJsonLdSettings(const std::string& file_name) {
    const std::lock_guard guard(SettingsLock());
    const auto found = SettingsByFile().find(file_name);
    return found == SettingsByFile().end() ? TJsonLdSourceSettings{} : found->second;
}

TJsonLdDocumentLoader MakeJsonLdDocumentLoader(const std::string& data_file,
                                               const TJsonLdSourceSettings& settings) {
    // A context file takes precedence over everything else. A relative path is taken from the data
    // file's folder, and every context IRI then yields that same file, with the IRI as its
    // document URL.
    if (!settings.ContextFile.empty()) {
        std::string path = settings.ContextFile;
        if (!std::filesystem::path(path).is_absolute()) {
            path = ExtractFilePath(data_file) + path;
        }
        return [path](const std::string& url) {
            return TJsonLdRemoteDocument{url, ParseJson(ReadContextFile(path))};
        };
    }
    // With remote contexts disabled, the loader fails on every call. Load turns the failure into a
    // JSON-LD error that carries this message.
    if (!RemoteContextsAllowed()) {
        return [](const std::string&) -> TJsonLdRemoteDocument {
            throw std::runtime_error(
                "remote contexts are not fetched; allow them with RemoteContexts=1 in the "
                "section [JsonLd] of config.ini, or name a context file in the session");
        };
    }
    // Remote contexts fall back to a download, limited in size and time, and cached per URL.
    return [](const std::string& url) {
        return TJsonLdRemoteDocument{url, ParseJson(DownloadContext(url))};
    };
}

std::int64_t ParseJsonLdProcessorFile(const std::string& file_name, std::string_view base,
                                      TStatementSink& sink) {
    const TJsonLdSourceSettings settings = GetJsonLdSettings(file_name);
    TJsonLdProcessorOptions options;
    // Without an explicit base, the absolute normalised path of the file as a file: IRI becomes
    // the base for relative references.
    options.Base =
        base.empty() ? "file://" + std::filesystem::absolute(file_name).lexically_normal().string()
                     : std::string(base);
    options.Loader = MakeJsonLdDocumentLoader(file_name, settings);
    // A file that cannot be read fails like one that cannot be opened.
    const std::string text = ReadFileBytes(file_name);
    // Processing and JSON-LD errors are reported to the sink with line and column 0, and the
    // function then returns 0. A read failure above is not caught here.
    try {
        return JsonLdTextToRdf(text, options, sink);
    } catch (const std::exception& error) {
        sink.AddError(TParseError{file_name, 0, 0, error.what()});
        return 0;
    }
}

}  // namespace trivanta
