#include "rdf/file_downloader.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/config.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/strings.h"
#include "platform/tick.h"

namespace trivanta {
namespace {

constexpr long kMaxRedirects = 15;
constexpr long kConnectTimeoutSeconds = 30;
// A transfer that moves no byte for this long has failed.
constexpr long kStallSeconds = 60;
constexpr const char* kSystemCaPath = "/etc/ssl/certs";

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The body goes here first; the target is replaced only by a finished file.
class TTempFile {
  public:
    explicit TTempFile(const std::string& target) : FTarget(target) {
        std::string pattern =
            ExtractFilePath(target) + "." + ExtractFileName(target) + ".download-XXXXXX";
        FHandle = mkstemp(pattern.data());
        if (FHandle < 0) {
            throw std::runtime_error("Cannot create a file beside \"" + target + "\"");
        }
        FPath = pattern;
        struct stat info {};
        fchmod(FHandle, stat(target.c_str(), &info) == 0 ? info.st_mode & 07777 : 0644);
    }
    ~TTempFile() {
        if (FHandle >= 0) {
            close(FHandle);
        }
        if (!FPath.empty()) {
            unlink(FPath.c_str());
        }
    }

    bool Write(const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t written = write(FHandle, data, size);
            if (written <= 0) {
                return false;
            }
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        return true;
    }

    void Commit() {
        const int result = close(FHandle);
        FHandle = -1;
        if (result != 0 || std::rename(FPath.c_str(), FTarget.c_str()) != 0) {
            throw std::runtime_error("Cannot write file \"" + FTarget + "\"");
        }
        FPath.clear();
    }

  private:
    std::string FTarget;
    std::string FPath;
    int FHandle = -1;
};

}  // namespace

// One transfer's state, seen by libcurl's callbacks.
struct TDownloadTransfer {
    TFileDownloader& Owner;
    TTempFile& File;
    CURL* Curl;
    std::string StatusLine;
    bool Chunked = false;
    bool BodyStarted = false;
    bool WriteFailed = false;
    std::string MonitorFailure{};
    std::int64_t Received = 0;

    void StartBody() {
        BodyStarted = true;
        curl_off_t length = -1;
        curl_easy_getinfo(Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        Owner.OnBodyStart(Chunked, length);
    }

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

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto& transfer = *static_cast<TDownloadTransfer*>(self);
        if (transfer.Owner.FStopped) {
            return 0;
        }
        if (!transfer.File.Write(data, size * count)) {
            transfer.WriteFailed = true;
            return 0;
        }
        transfer.Received += static_cast<std::int64_t>(size * count);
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
        return transfer.Owner.FStopped ? 0 : size * count;
    }

    static int OnTick(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<TDownloadTransfer*>(self)->Owner.FStopped ? 1 : 0;
    }
};

// The agent, redirects within HTTP(S), TLS 1.2 or 1.3 with verified
// certificates, and the callbacks of one transfer.
static void SetRequestOptions(CURL* handle, const std::string& url, const std::string& ca_file,
                              TDownloadTransfer& transfer, char* error_text) {
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, TFileDownloader::kUserAgent);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_SSLVERSION,
                     static_cast<long>(CURL_SSLVERSION_TLSv1_2) |
                         static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_3));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca_file.empty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, ca_file.c_str());
        if (DirectoryExists(kSystemCaPath)) {
            curl_easy_setopt(handle, CURLOPT_CAPATH, kSystemCaPath);
        }
    }
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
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

TFileDownloader::TFileDownloader() : CaFile(GetDownloadCaFile()) {}

void TFileDownloader::OnBodyStart(bool chunked, std::int64_t content_length) {
    FKnownLength = !chunked && content_length > 0;
    FContentLength = FKnownLength ? content_length : 0;
    FMonitor->SetMax(FKnownLength ? content_length : kUnknownLengthMax);
    FMonitor->StartTick = GetTickCountMs();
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
    FMonitor->ProcessMessages();
}

void TFileDownloader::OnFailure(const std::string& message) {
    FMonitor->SetPosition(0);
    FMonitor->SetStatusText("Download Failed.");
    throw std::runtime_error(message);
}

// Phases: reset and announce, set up the request (agent, redirects, TLS),
// transfer into the temporary file, then commit or report.
void TFileDownloader::Download(const std::string& url, const std::string& file_name) {
    FStopped = false;
    FSyntheticProgress = 0;
    FKnownLength = false;
    FMonitor->Start();
    if (file_name.empty()) {
        OnFailure("No file to download " + url + " into.");
    }
    InitCurlOnce();
    std::unique_ptr<TTempFile> file;
    try {
        file = std::make_unique<TTempFile>(file_name);
    } catch (const std::exception& error) {
        OnFailure(error.what());
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    TDownloadTransfer transfer{*this, *file, curl.get(), {}};
    char error_text[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    SetRequestOptions(handle, url, CaFile, transfer, error_text);
    const CURLcode result = curl_easy_perform(handle);
    if (FStopped) {
        FMonitor->SetPosition(0);
        FMonitor->SetStatusText("Download Stopped.");
        throw TDownloadStoppedError();
    }
    if (result != CURLE_OK) {
        std::string message = error_text[0] != '\0' ? error_text : curl_easy_strerror(result);
        if (result == CURLE_HTTP_RETURNED_ERROR && !transfer.StatusLine.empty()) {
            message = transfer.StatusLine;
        } else if (!transfer.MonitorFailure.empty()) {
            message = transfer.MonitorFailure;
        } else if (transfer.WriteFailed) {
            message = "Cannot write file \"" + file_name + "\"";
        }
        OnFailure(message);
    }
    if (!transfer.BodyStarted) {
        transfer.StartBody();
    }
    try {
        file->Commit();
    } catch (const std::exception& error) {
        OnFailure(error.what());
    }
    FMonitor->Finish();
    FMonitor->SetStatusText("Download Complete.");
}

}  // namespace trivanta
