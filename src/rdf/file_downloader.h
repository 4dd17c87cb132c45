#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/config.h"

namespace trivanta {

struct TDownloadTransfer;

// What a download reports to: the window's progress bar, or nothing on the
// command line. The defaults show nothing.
class TDownloadMonitor {
  public:
    virtual ~TDownloadMonitor() = default;

    virtual void Start() {}
    virtual void SetMax(std::int64_t /*max*/) {}
    virtual void SetPosition(std::int64_t /*position*/) {}
    virtual void SetStatusText(const std::string& /*text*/) {}
    // The bar goes to its maximum.
    virtual void Finish() {}
    // Lets the window act on its pending messages (a Stop button).
    virtual void ProcessMessages() {}

    double StartTick = 0;
};

// A download that the user stopped: the target file is left as it was.
class TDownloadStoppedError : public std::runtime_error {
  public:
    TDownloadStoppedError() : std::runtime_error("Download Stopped.") {}
};

// Fetches a URL over HTTP or HTTPS into a file. Redirects are followed,
// HTTPS uses TLS 1.2 or 1.3 with verified certificates. The body goes into
// a temporary file beside the target, which replaces the target only when
// the transfer is complete, so a failed, stopped or killed download never
// leaves a truncated file behind. A body past the size limit, a transfer
// past the deadline and one slower than the low-speed limit fail with a
// message naming the URL and the limit.
class TFileDownloader {
  public:
    static constexpr const char* kUserAgent =
        "\tMozilla/5.0 (Windows NT 10.0; Win64; x64; rv:60.0) Gecko/20100101 Firefox/60.0";
    static constexpr std::int64_t kUnknownLengthMax = 100;

    TFileDownloader();

    void SetProgressMonitor(TDownloadMonitor* monitor) { FMonitor = monitor ? monitor : &FSilent; }
    // Raises the transfer's failure with its message; a stop raises
    // TDownloadStoppedError.
    void Download(const std::string& url, const std::string& file_name);
    // Safe from the monitor's callbacks and from another thread.
    void Stop() { FStopped = true; }
    bool IsStopped() const;

    // Certificates to trust besides the system's; "CaFile" of the section
    // "Download" in config.ini gives the default.
    std::string CaFile;
    // From the section "Download" of config.ini.
    TDownloadLimits Limits;

  private:
    friend struct TDownloadTransfer;

    void OnBodyStart(bool chunked, std::int64_t content_length);
    void OnProgress(std::int64_t received);
    void OnFailure(const std::string& message);
    std::string DescribeFailure(const TDownloadTransfer& transfer, int result,
                                const char* error_text, const std::string& url) const;

    TDownloadMonitor FSilent;
    TDownloadMonitor* FMonitor = &FSilent;
    std::atomic<bool> FStopped = false;
    bool FKnownLength = false;
    std::int64_t FContentLength = 0;
    std::int64_t FSyntheticProgress = 0;
};

// The extra CA file named in config.ini, or empty.
std::string GetDownloadCaFile();

}  // namespace trivanta
