/*
 * Downloads a URL into a file through libcurl while reporting to a progress monitor. Download
 * resets the owner's state, opens a TPendingFile for the target and builds one TDownloadTransfer,
 * which libcurl's header, body and progress callbacks share during a blocking curl_easy_perform.
 * The callbacks feed the owner's OnBodyStart and OnProgress, record write, size and monitor
 * failures in the transfer, and abort by returning 0 or 1 once the owner is stopped. Afterwards a
 * stop raises TDownloadStoppedError, a failure raises runtime_error with DescribeFailure's
 * message, and success commits the pending file.
 */
#include "rdf/file_downloader.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "convert/stop_request.h"
#include "platform/config.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/pending_file.h"
#include "platform/strings.h"
#include "platform/tick.h"

namespace trivanta {
namespace {

constexpr long kMaxRedirects = 15;
constexpr long kConnectTimeoutSeconds = 30;
constexpr const char* kSystemCaPath = "/etc/ssl/certs";
// OnTick handles window messages at most once per this many milliseconds; OnProgress handles them
// on every body chunk regardless.
constexpr double kMessagesIntervalMs = 100;

// "2048 MB" for whole megabytes, else the bytes.
std::string SizeText(std::int64_t bytes) {
    // With a limit of 3 × kMegabyte this prints "3 MB"; one byte more prints the whole byte count.
    constexpr std::int64_t kMegabyte = TDownloadLimits::kMegabyte;
    return bytes % kMegabyte == 0 ? std::to_string(bytes / kMegabyte) + " MB"
                                  : std::to_string(bytes) + " bytes";
}

// curl_global_init must run once before any easy handle, and is not thread-safe, so call_once
// guards it against two first downloads at the same time.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// One transfer's state, seen by libcurl's callbacks.
struct TDownloadTransfer {
    TFileDownloader& Owner;
    TPendingFile& File;
    CURL* Curl;
    // Replaced by each response's status line, so after redirects it holds the final response's
    // line, which DescribeFailure reports for HTTP errors.
    std::string StatusLine;
    bool Chunked = false;
    bool BodyStarted = false;
    // Set by OnBody when the counted body passes MaxBytes, which covers bodies that announced no
    // length.
    bool TooLarge = false;
    // Both failures are kept so that DescribeFailure reports them rather than libcurl's generic
    // write or abort error.
    std::string WriteFailure{};
    std::string MonitorFailure{};
    std::int64_t Received = 0;
    double LastMessagesTick = 0;

    // Runs on the first body chunk, or after the transfer for an empty body. A length of -1
    // (unknown) stays -1 and OnBodyStart treats it as unknown.
    void StartBody() {
        BodyStarted = true;
        curl_off_t length = -1;
        curl_easy_getinfo(Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        Owner.OnBodyStart(Chunked, length);
    }

    // Returning fewer bytes than given would abort the transfer, so every header line is accepted.
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto& transfer = *static_cast<TDownloadTransfer*>(self);
        const std::string line = Trim(std::string_view(data, size * count));
        // Every response of a redirect chain starts afresh.
        if (line.starts_with("HTTP/")) {
            transfer.StatusLine = line;
            transfer.Chunked = false;
        } else if (LowerCase(line).starts_with("transfer-encoding:") &&
                   LowerCase(line).find("chunked") != std::string::npos) {
            transfer.Chunked = true;
        }
        return size * count;
    }

    // Returning 0 makes libcurl abort with a write error; the flag set just before tells
    // DescribeFailure the real cause.
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto& transfer = *static_cast<TDownloadTransfer*>(self);
        if (transfer.Owner.IsStopped()) {
            return 0;
        }
        const auto length = static_cast<std::int64_t>(size * count);
        const std::int64_t max_bytes = transfer.Owner.Limits.MaxBytes;
        // With MaxBytes 1000, Received 900 and a 200-byte chunk, 1100 > 1000, so TooLarge is set
        // and the chunk is not written.
        if (max_bytes > 0 && transfer.Received + length > max_bytes) {
            transfer.TooLarge = true;
            return 0;
        }
        try {
            transfer.File.Write(std::string_view(data, size * count));
        } catch (const std::exception& error) {
            transfer.WriteFailure = error.what();
            return 0;
        }
        // Counts only bytes that reached the file.
        transfer.Received += length;
        // A monitor's exception must not unwind through libcurl.
        try {
            if (!transfer.BodyStarted) {
                transfer.StartBody();
            }
            transfer.Owner.OnProgress(transfer.Received);
        } catch (const std::exception& error) {
            transfer.MonitorFailure = error.what();
            return 0;
        }
        // A Stop pressed inside OnProgress's message handling ends the transfer on this same
        // chunk.
        return transfer.Owner.IsStopped() ? 0 : size * count;
    }

    // A server that connects slowly or stalls sends no body, and the window
    // must still see its Stop button: its messages are handled from here
    // too, a few times a second.
    static int OnTick(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        // A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK.
        auto& transfer = *static_cast<TDownloadTransfer*>(self);
        const double now = GetTickCountMs();
        if (now - transfer.LastMessagesTick >= kMessagesIntervalMs) {
            transfer.LastMessagesTick = now;
            try {
                transfer.Owner.FMonitor->ProcessMessages();
            } catch (const std::exception& error) {
                transfer.MonitorFailure = error.what();
                return 1;
            }
        }
        return transfer.Owner.IsStopped() ? 1 : 0;
    }
};

// The agent, redirects within HTTP(S), TLS 1.2 or 1.3 with verified
// certificates, and the callbacks of one transfer.
static void SetRequestOptions(CURL* handle, const std::string& url, const std::string& ca_file,
                              const TDownloadLimits& limits, TDownloadTransfer& transfer,
                              char* error_text) {
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, TFileDownloader::kUserAgent);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // The low bits set the minimum version and the MAX bits the ceiling, so only TLS 1.2 and 1.3
    // are accepted.
    curl_easy_setopt(handle, CURLOPT_SSLVERSION,
                     static_cast<long>(CURL_SSLVERSION_TLSv1_2) |
                         static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_3));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without CaFile, libcurl's default trust store is used. Setting CAINFO replaces the default
    // bundle, so the system certificate directory is added as CAPATH to keep the system's
    // certificates trusted.
    if (!ca_file.empty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, ca_file.c_str());
        if (DirectoryExists(kSystemCaPath)) {
            curl_easy_setopt(handle, CURLOPT_CAPATH, kSystemCaPath);
        }
    }
    // HTTP statuses of 400 and above end the transfer as CURLE_HTTP_RETURNED_ERROR instead of
    // saving an error page as the file.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // An announced length past the limit fails before the body; a body
    // without one is counted as it arrives (OnBody).
    if (limits.MaxBytes > 0) {
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(limits.MaxBytes));
    }
    // A value of 0 means libcurl applies no overall deadline.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, limits.TimeoutSeconds);
    if (limits.LowSpeedLimit > 0 && limits.LowSpeedSeconds > 0) {
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, limits.LowSpeedLimit);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, limits.LowSpeedSeconds);
    }
    // The buffer lives on Download's stack and must outlast curl_easy_perform.
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &TDownloadTransfer::OnHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &TDownloadTransfer::OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &TDownloadTransfer::OnTick);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
}

std::string GetDownloadCaFile() {
    return TIniFile(GetConfigFileName()).ReadString("Download", "CaFile");
}

// Both settings are read from config.ini once, when the downloader is made.
TFileDownloader::TFileDownloader()
    : CaFile(GetDownloadCaFile()), Limits(LoadConfigSettings(GetConfigFileName()).Download) {}

// A chunked body, or a length of 0 or -1, counts as unknown: the bar's maximum becomes
// kUnknownLengthMax and OnProgress moves it synthetically. StartTick is reset so that elapsed time
// counts from the first body byte.
void TFileDownloader::OnBodyStart(bool chunked, std::int64_t content_length) {
    FKnownLength = !chunked && content_length > 0;
    FContentLength = FKnownLength ? content_length : 0;
    FMonitor->SetMax(FKnownLength ? content_length : kUnknownLengthMax);
    FMonitor->StartTick = GetTickCountMs();
}

// A stop signal to the process stops the transfer as the Stop button does.
bool TFileDownloader::IsStopped() const {
    return FStopped || StopRequested();
}

void TFileDownloader::OnProgress(std::int64_t received) {
    if (FKnownLength) {
        FMonitor->SetPosition(received);
    } else {
        // Cycles below the maximum: 5, 10 ... 95, then 85, 90, 95 ...
        if (FSyntheticProgress > 90) {
            FSyntheticProgress = 80;
        }
        FSyntheticProgress += 5;
        FMonitor->SetPosition(FSyntheticProgress);
    }
    // Handling messages on each chunk lets the Stop button act while a fast body streams in.
    FMonitor->ProcessMessages();
}

// Always throws, so the callers' code after a call to it runs only on success; for example, an
// empty file name never reaches TPendingFile.
void TFileDownloader::OnFailure(const std::string& message) {
    FMonitor->SetPosition(0);
    FMonitor->SetStatusText("Download Failed.");
    throw std::runtime_error(message);
}

// Phases: reset and announce, set up the request (agent, redirects, TLS),
// transfer into the temporary file, then commit or report.
void TFileDownloader::Download(const std::string& url, const std::string& file_name) {
    // Reset on every call, so a downloader that was stopped can download again.
    FStopped = false;
    FSyntheticProgress = 0;
    FKnownLength = false;
    FMonitor->Start();
    if (file_name.empty()) {
        OnFailure("No file to download " + url + " into.");
    }
    InitCurlOnce();
    std::unique_ptr<TPendingFile> file;
    try {
        file = std::make_unique<TPendingFile>(file_name);
    } catch (const std::exception& error) {
        OnFailure(error.what());
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    // StatusLine and the failure texts start empty and the flags start false.
    TDownloadTransfer transfer{*this, *file, curl.get(), {}};
    // Zeroed so that an empty first byte means libcurl left no detail; DescribeFailure checks this
    // at its end.
    char error_text[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    SetRequestOptions(handle, url, CaFile, Limits, transfer, error_text);
    const CURLcode result = curl_easy_perform(handle);
    // The stop check comes before the result check, so a transfer aborted by Stop reports as
    // stopped rather than failed, and the pending file is not committed.
    if (IsStopped()) {
        FMonitor->SetPosition(0);
        FMonitor->SetStatusText("Download Stopped.");
        throw TDownloadStoppedError();
    }
    if (result != CURLE_OK) {
        OnFailure(DescribeFailure(transfer, result, error_text, url));
    }
    // An empty body never calls OnBody, so the monitor still gets its maximum here.
    if (!transfer.BodyStarted) {
        transfer.StartBody();
    }
    try {
        file->Commit(false);
    } catch (const std::exception& error) {
        OnFailure(error.what());
    }
    FMonitor->Finish();
    FMonitor->SetStatusText("Download Complete.");
}

// Priority of the causes: monitor exception, file write error, size limit, HTTP status line,
// timeouts, then libcurl's own text.
std::string TFileDownloader::DescribeFailure(const TDownloadTransfer& transfer, int result,
                                             const char* error_text, const std::string& url) const {
    if (!transfer.MonitorFailure.empty()) {
        return transfer.MonitorFailure;
    }
    if (!transfer.WriteFailure.empty()) {
        return transfer.WriteFailure;
    }
    const std::string download = "The download of " + url;
    // TooLarge comes from the counted body; CURLE_FILESIZE_EXCEEDED comes from a length announced
    // past the limit.
    if (transfer.TooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        return download + " is larger than " + SizeText(Limits.MaxBytes) +
               " (MaxSizeMB in config.ini).";
    }
    if (result == CURLE_HTTP_RETURNED_ERROR && !transfer.StatusLine.empty()) {
        return transfer.StatusLine;
    }
    curl_off_t connect_time = 0;
    curl_off_t total_time = 0;
    curl_easy_getinfo(transfer.Curl, CURLINFO_CONNECT_TIME_T, &connect_time);
    curl_easy_getinfo(transfer.Curl, CURLINFO_TOTAL_TIME_T, &total_time);
    // A connection that never opened keeps libcurl's own words.
    if (result == CURLE_OPERATION_TIMEDOUT && connect_time > 0) {
        // libcurl reports both limits alike; the clock tells them apart.
        constexpr curl_off_t kMicroseconds = 1000000;
        const bool low_speed_on = Limits.LowSpeedLimit > 0 && Limits.LowSpeedSeconds > 0;
        // CURLINFO_TOTAL_TIME_T is in microseconds and allows a quarter-second of slack. With
        // TimeoutSeconds 60 and low speed on, a total of 59.8 s gives 59800000 + 250000 ≥
        // 60000000, so it counts as the deadline; a total of 30 s counts as low speed.
        const bool deadline = Limits.TimeoutSeconds > 0 &&
                              (!low_speed_on || total_time + kMicroseconds / 4 >=
                                                    Limits.TimeoutSeconds * kMicroseconds);
        if (deadline) {
            return download + " took longer than " + std::to_string(Limits.TimeoutSeconds) +
                   " seconds (TimeoutSeconds in config.ini).";
        }
        return download + " was slower than " + std::to_string(Limits.LowSpeedLimit) +
               " bytes per second for " + std::to_string(Limits.LowSpeedSeconds) +
               " seconds (LowSpeedLimit and LowSpeedSeconds in config.ini).";
    }
    // The error buffer's detail is preferred over the generic text for the code.
    return error_text[0] != '\0' ? error_text : curl_easy_strerror(static_cast<CURLcode>(result));
}

}  // namespace trivanta
