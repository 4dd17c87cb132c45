/*
 * Tests TFileDownloader against a loopback HTTP server whose routes each act like one kind of
 * server, and against an openssl HTTPS server, recording progress through a monitor that can also
 * stop or break the transfer. Most tests first write an old target file, download over it, then
 * check the content, the monitor's last status and position, and that the folder holds only the
 * target, so no temporary file is left behind. Parameterised suites cover the outcome of each
 * route, the size, speed and time limits, and SIGTERM with and without stop handlers. The last
 * tests reach the download through TRdfSourceOptions loading a session's SourceUrl.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "convert/stop_request.h"
#include "platform/config.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/log.h"
#include "rdf/file_downloader.h"
#include "rdf/rdf_source_options.h"
#include "support/loopback_http.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

using namespace std::chrono_literals;
using testing::SendAll;
using testing::TLoopbackHttpServer;
using testing::UnusedPort;

// The body of the successful routes, 43 bytes; the target is compared with these exact bytes after
// a download.
const std::string kBody = "<http://ex/s> <http://ex/p> \"downloaded\" .\n";
// Written to the target before a download, so a failure can be shown to leave it byte for byte as
// it was.
const std::string kOldContent = "<http://ex/s> <http://ex/p> \"old\" .\n";

// The routes of the download tests, each answering as a kind of server
// would.
class TDownloadServer {
  public:
    std::string Url(const std::string& path) const { return FServer.Url(path); }
    // Called on the test thread while the server thread writes the line in Remember, hence the
    // lock.
    std::string UserAgentLine() {
        std::lock_guard lock(FMutex);
        return FUserAgentLine;
    }
    // Counts the requests the server has taken; the window-load test uses it to prove that no
    // request was made.
    int Requests() const { return FServer.Requests(); }

  private:
    // Keeps the request's User-Agent header line up to its CRLF, or an empty string when there is
    // none; each request overwrites the line kept by the one before.
    void Remember(const std::string& request) {
        const auto agent = request.find("User-Agent:");
        std::lock_guard lock(FMutex);
        FUserAgentLine = agent == std::string::npos
                             ? ""
                             : request.substr(agent, request.find("\r\n", agent) - agent);
    }

    // Routes by exact path on the server thread; any path not listed gets a 404 with a 9-byte
    // body.
    void Answer(int client, const std::string& path) {
        const std::string close_header = "Connection: close\r\n";
        if (path == "/file") {
            SendAll(client, "HTTP/1.1 200 OK\r\n" + close_header + "Content-Length: " +
                                std::to_string(kBody.size()) + "\r\n\r\n" + kBody);
        } else if (path == "/redirect") {
            // A 302 whose Location points back at /file, so the downloader must follow it to end
            // up with kBody; the 5-byte body "moved" is never the result.
            SendAll(client, "HTTP/1.1 302 Found\r\n" + close_header + "Location: " + Url("/file") +
                                "\r\nContent-Length: 5\r\n\r\nmoved");
        } else if (path == "/chunked") {
            // No length is sent, so the downloader can't know the size in advance and shows
            // synthetic progress.
            SendAll(client,
                    "HTTP/1.1 200 OK\r\n" + close_header + "Transfer-Encoding: chunked\r\n\r\n");
            // 30 chunks of 2 bytes each (a digit and a newline), 60 bytes in all, with 10 ms gaps
            // so progress events come between them.
            for (int piece = 0; piece < 30; ++piece) {
                SendAll(client, "2\r\n" + std::to_string(piece % 10) + "\n\r\n");
                std::this_thread::sleep_for(10ms);
            }
            SendAll(client, "0\r\n\r\n");
        } else if (path == "/close-delimited") {
            // HTTP/1.0 without Content-Length: the body ends only when the connection closes, and
            // it arrives in two parts that the reader must join.
            SendAll(client, "HTTP/1.0 200 OK\r\n\r\n");
            SendAll(client, kBody.substr(0, 10));
            std::this_thread::sleep_for(10ms);
            SendAll(client, kBody.substr(10));
        } else if (path == "/broken") {
            // Promises 100000 bytes but sends 1000 and closes, which is a transfer broken midway.
            SendAll(client, "HTTP/1.1 200 OK\r\n" + close_header +
                                "Content-Length: 100000\r\n\r\n" + std::string(1000, 'x'));
        } else if (path == "/endless") {
            // Announces 100000000 bytes, enough to exceed a small size limit before much of the
            // body has arrived.
            SendAll(client,
                    "HTTP/1.1 200 OK\r\n" + close_header + "Content-Length: 100000000\r\n\r\n");
            const std::string piece(1024, 'y');
            // Streams 1 KiB about every millisecond until the server stops or a send fails;
            // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE, and that
            // ends the loop.
            while (!FServer.Stopping() &&
                   send(client, piece.data(), piece.size(), MSG_NOSIGNAL) > 0) {
                std::this_thread::sleep_for(1ms);
            }
        } else if (path == "/endless-chunked") {
            SendAll(client,
                    "HTTP/1.1 200 OK\r\n" + close_header + "Transfer-Encoding: chunked\r\n\r\n");
            // Each chunk declares the hex size 400, that is 1024 bytes, and chunks go out without
            // pause, so only a byte limit, a stop or a signal ends the transfer.
            const std::string chunk = "400\r\n" + std::string(1024, 'z') + "\r\n";
            while (!FServer.Stopping() &&
                   send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
            }
        } else if (path == "/trickle") {
            // Announces 1000 bytes but sends 2 per second, far below a low-speed limit of 1024
            // bytes per second.
            SendAll(client, "HTTP/1.1 200 OK\r\n" + close_header + "Content-Length: 1000\r\n\r\n");
            while (!FServer.Stopping() && send(client, "ab", 2, MSG_NOSIGNAL) > 0) {
                std::this_thread::sleep_for(1s);
            }
        } else {
            SendAll(client, "HTTP/1.1 404 Not Found\r\n" + close_header +
                                "Content-Length: 9\r\n\r\nnot found");
        }
    }

    // Guards FUserAgentLine, which the server thread writes and the test thread reads.
    std::mutex FMutex;
    std::string FUserAgentLine;
    // Last: its thread stops before the members it uses go.
    TLoopbackHttpServer FServer{
        [this](int client, const std::string& path, const std::string& request) {
            // Runs for each request and stores the User-Agent before answering, so the line is
            // there by the time the client has the response.
            Remember(request);
            Answer(client, path);
        }};
};

// Records what a window's progress bar would show.
class TRecordingMonitor : public TDownloadMonitor {
  public:
    // Counts Start calls; each download is expected to call it exactly once.
    void Start() override { ++Starts; }
    void SetMax(std::int64_t max) override { Max = max; }
    void SetPosition(std::int64_t position) override { Positions.push_back(position); }
    void SetStatusText(const std::string& text) override { Status = text; }
    // Appends the maximum, so a successful run ends with its last position equal to Max.
    void Finish() override { Positions.push_back(Max); }
    // Each event is counted; on the StopAfterEvents-th one it stops the attached downloader, which
    // the default of -1 never matches because Events starts at 1. While Throw is set, every event
    // throws it, so the download fails from inside the monitor.
    void ProcessMessages() override {
        if (++Events == StopAfterEvents && Downloader != nullptr) {
            Downloader->Stop();
        }
        if (!Throw.empty()) {
            throw std::runtime_error(Throw);
        }
    }

    int Starts = 0;
    // Stays -1 until SetMax is called.
    std::int64_t Max = -1;
    std::vector<std::int64_t> Positions;
    std::string Status;
    int Events = 0;
    int StopAfterEvents = -1;
    std::string Throw;  // raised by the next event when set
    // Needed only for StopAfterEvents; while it is null, events stop nothing.
    TFileDownloader* Downloader = nullptr;
};

// Names directly inside the folder, without recursion; the tests compare them with just the
// target's name to show that no temporary file remains.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// One outcome case: the route, the substring the failure must contain, and the bytes the target
// holds afterwards.
struct DownloadCase {
    std::string Name;
    std::string Path;     // on the server, or a whole URL; empty: a closed port
    std::string Failure;  // empty when the download succeeds
    std::string Content;
};

class FileDownloaderOutcomes : public ::testing::TestWithParam<DownloadCase> {
  protected:
    TDownloadServer Server;
    testing::TTempDir Dir;
};

// A finished download replaces the file; any failure leaves the old file
// exactly as it was and no temporary file beside it.
TEST_P(FileDownloaderOutcomes, EndsWithTheFileAndStatusOfTheOutcome) {
    const DownloadCase& param = GetParam();
    const std::string target = Dir.Write("data.nt", kOldContent);
    // A path starting with / is a route on the test server; anything else is taken as a whole URL.
    std::string url = param.Path.starts_with("/") ? Server.Url(param.Path) : param.Path;
    if (param.Path.empty()) {
        // Nothing listens on this port, so the connection is refused.
        url = "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/file";
    }
    TRecordingMonitor monitor;
    TFileDownloader downloader;
    downloader.SetProgressMonitor(&monitor);
    std::string failure;
    try {
        downloader.Download(url, target);
    } catch (const std::runtime_error& error) {
        failure = error.what();
    }
    EXPECT_EQ(monitor.Starts, 1);
    if (param.Failure.empty()) {
        EXPECT_EQ(failure, "");
        EXPECT_EQ(monitor.Status, "Download Complete.");
        EXPECT_EQ(monitor.Positions.back(), monitor.Max);
    } else {
        // The failure only has to contain the case's substring, which is why "onnect" and
        // "rotocol" match whether or not the message capitalises the word.
        EXPECT_NE(failure.find(param.Failure), std::string::npos) << failure;
        EXPECT_EQ(monitor.Status, "Download Failed.");
        // After a failure the bar is set back to 0.
        EXPECT_EQ(monitor.Positions.back(), 0);
    }
    EXPECT_EQ(ReadFileBytes(target), param.Content);
    EXPECT_EQ(FolderEntries(Dir.Path()), std::vector<std::string>{"data.nt"});
}

// Each case's Name also serves as the test name, so it has to be a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Routes, FileDownloaderOutcomes,
    ::testing::Values(DownloadCase{"PlainFile", "/file", "", kBody},
                      DownloadCase{"Redirect", "/redirect", "", kBody},
                      DownloadCase{"CloseDelimitedBody", "/close-delimited", "", kBody},
                      DownloadCase{"NotFound", "/missing", "HTTP/1.1 404 Not Found", kOldContent},
                      DownloadCase{"BrokenMidway", "/broken", "transfer closed", kOldContent},
                      DownloadCase{"ConnectionRefused", "", "onnect", kOldContent},
                      // A session's URL never reaches local files.
                      DownloadCase{"OtherScheme", "file:///etc/hostname", "rotocol", kOldContent}),
    [](const ::testing::TestParamInfo<DownloadCase>& info) { return info.param.Name; });

// A fixture whose downloader reports to Monitor from SetUp onwards.
class FileDownloader : public ::testing::Test {
  protected:
    void SetUp() override { Downloader.SetProgressMonitor(&Monitor); }

    TDownloadServer Server;
    testing::TTempDir Dir;
    TRecordingMonitor Monitor;
    TFileDownloader Downloader;
};

TEST_F(FileDownloader, KnownLengthShowsBytesAndSendsTheUserAgent) {
    Downloader.Download(Server.Url("/file"), Dir.File("new.nt"));
    EXPECT_EQ(ReadFileBytes(Dir.File("new.nt")), kBody);
    // With a Content-Length the maximum is the byte count, 43 for kBody.
    EXPECT_EQ(Monitor.Max, static_cast<std::int64_t>(kBody.size()));
    // The small body arrives in one read, so the first position reported is already the maximum.
    EXPECT_EQ(Monitor.Positions.front(), Monitor.Max);
    EXPECT_GT(Monitor.StartTick, 0);
    // The request must carry the downloader's kUserAgent as its User-Agent header.
    EXPECT_EQ(Server.UserAgentLine(), std::string("User-Agent: ") + TFileDownloader::kUserAgent);
}

// Without a length the bar climbs by 5 and falls back to 85 after 95, never
// reaching its maximum of 100 before the end.
TEST_F(FileDownloader, UnknownLengthShowsTheSyntheticProgress) {
    Downloader.Download(Server.Url("/chunked"), Dir.File("c.txt"));
    // 30 chunks of 2 bytes each.
    EXPECT_EQ(ReadFileBytes(Dir.File("c.txt")).size(), 60u);
    EXPECT_EQ(Monitor.Max, 100);
    ASSERT_GE(Monitor.Positions.size(), 21u);
    EXPECT_EQ(Monitor.Positions.back(), 100);  // finished
    EXPECT_EQ(Monitor.Positions.front(), 5);
    // Skips the first and the last position, the last being Finish's 100; for example 90 is
    // followed by 95, and 95 by 85.
    for (std::size_t index = 1; index + 1 < Monitor.Positions.size(); ++index) {
        const std::int64_t before = Monitor.Positions[index - 1];
        EXPECT_EQ(Monitor.Positions[index], (before > 90 ? 80 : before) + 5) << index;
    }
}

TEST_F(FileDownloader, StopEndsTheTransferAndKeepsTheOldFile) {
    const std::string target = Dir.Write("data.nt", kOldContent);
    // Stop is called from inside the fifth progress event, while /endless is still sending.
    Monitor.Downloader = &Downloader;
    Monitor.StopAfterEvents = 5;
    // A stop comes out of Download as TDownloadStoppedError instead of a normal return.
    EXPECT_THROW(Downloader.Download(Server.Url("/endless"), target), TDownloadStoppedError);
    EXPECT_EQ(Monitor.Status, "Download Stopped.");
    EXPECT_EQ(Monitor.Positions.back(), 0);
    EXPECT_EQ(ReadFileBytes(target), kOldContent);
    EXPECT_EQ(FolderEntries(Dir.Path()), std::vector<std::string>{"data.nt"});
}

TEST_F(FileDownloader, AFailingMonitorFailsTheDownload) {
    const std::string target = Dir.Write("data.nt", kOldContent);
    // Every progress event throws, so the first one fails the download with exactly this message.
    Monitor.Throw = "window gone";
    try {
        Downloader.Download(Server.Url("/endless"), target);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "window gone");
    }
    EXPECT_EQ(Monitor.Status, "Download Failed.");
    EXPECT_EQ(ReadFileBytes(target), kOldContent);
    EXPECT_EQ(FolderEntries(Dir.Path()), std::vector<std::string>{"data.nt"});
}

// One limit case; Message is the failure text that follows "The download of " and the URL.
struct TLimitCase {
    std::string Name;
    std::string Path;
    TDownloadLimits Limits;
    std::string Message;  // after the URL
};

class FileDownloaderLimits : public ::testing::TestWithParam<TLimitCase> {
  protected:
    TDownloadServer Server;
    testing::TTempDir Dir;
};

// An endless body, a server that trickles and one that takes too long end
// in seconds with the URL and the limit named, the old file as it was.
TEST_P(FileDownloaderLimits, EndTheTransferNamingTheUrlAndTheLimit) {
    const std::string target = Dir.Write("data.nt", kOldContent);
    TFileDownloader downloader;
    // No monitor is attached here; only the limits differ from case to case.
    downloader.Limits = GetParam().Limits;
    const std::string url = Server.Url(GetParam().Path);
    std::string failure;
    try {
        downloader.Download(url, target);
    } catch (const std::runtime_error& error) {
        failure = error.what();
    }
    EXPECT_EQ(failure, "The download of " + url + GetParam().Message);
    EXPECT_EQ(ReadFileBytes(target), kOldContent);
    EXPECT_EQ(FolderEntries(Dir.Path()), std::vector<std::string>{"data.nt"});
}

// Builds limits in field order: maximum bytes, total timeout in seconds, low-speed bytes per
// second and low-speed seconds, as the expected messages confirm.
TDownloadLimits Limits(std::int64_t max_bytes, long timeout, long low_speed, long low_seconds) {
    return {max_bytes, timeout, low_speed, low_seconds};
}

// A 0 leaves a limit off: the deadline case gives 0 bytes, yet the 100 MB announcement of /endless
// isn't refused. Its 60-second low-speed window lies far past its 1-second deadline, and /endless
// sends about 1 MB per second, so only the deadline can end it.
INSTANTIATE_TEST_SUITE_P(
    Routes, FileDownloaderLimits,
    ::testing::Values(
        TLimitCase{"AnnouncedLengthTooLarge", "/endless", Limits(65536, 0, 0, 0),
                   " is larger than 65536 bytes (MaxSizeMB in config.ini)."},
        TLimitCase{"EndlessBody", "/endless-chunked", Limits(TDownloadLimits::kMegabyte, 0, 0, 0),
                   " is larger than 1 MB (MaxSizeMB in config.ini)."},
        TLimitCase{"Trickle", "/trickle", Limits(0, 0, 1024, 2),
                   " was slower than 1024 bytes per second for 2 seconds (LowSpeedLimit and "
                   "LowSpeedSeconds in config.ini)."},
        TLimitCase{"Deadline", "/endless", Limits(0, 1, 1024, 60),
                   " took longer than 1 seconds (TimeoutSeconds in config.ini)."}),
    [](const ::testing::TestParamInfo<TLimitCase>& info) { return info.param.Name; });

// A signal mid-transfer: without handlers the process ends and the temporary
// file goes with it; with the command line's stop handlers the transfer
// stops as the Stop button stops it. Either way the old file stays alone.
class FileDownloaderSignals : public ::testing::TestWithParam<bool> {};

TEST_P(FileDownloaderSignals, LeaveTheOldFileAndNoTemporaryFile) {
    const bool stop_handlers = GetParam();
    TDownloadServer server;
    testing::TTempDir dir;
    const std::string target = dir.Write("data.nt", kOldContent);
    // The download runs in a forked child, so a signal can end it without ending the test process.
    const pid_t child = fork();
    if (child == 0) {
        if (stop_handlers) {
            InstallStopSignalHandlers();
        }
        TFileDownloader downloader;
        // 0 leaves the size unlimited, so the endless body ends only with the signal.
        downloader.Limits.MaxBytes = 0;
        try {
            downloader.Download(server.Url("/endless-chunked"), target);
        } catch (const TDownloadStoppedError&) {
            // Exit code 3 marks a stop seen as TDownloadStoppedError; _exit skips destructors, so
            // the child never destroys its copies of the server and folder objects that the parent
            // owns.
            _exit(3);
        } catch (...) {
        }
        // Any other ending exits with 0, which neither expectation accepts.
        _exit(0);
    }
    // Waits until a second entry, the temporary file, appears beside data.nt, so the signal
    // arrives mid-transfer.
    while (FolderEntries(dir.Path()).size() < 2) {
        std::this_thread::sleep_for(1ms);
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    if (stop_handlers) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    }
    EXPECT_EQ(ReadFileBytes(target), kOldContent);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"data.nt"});
}

// Runs once with the stop handlers installed and once with SIGTERM's default action.
INSTANTIATE_TEST_SUITE_P(Handlers, FileDownloaderSignals, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "StopHandlers" : "DefaultAction");
});

// `openssl s_server` serving the files of a folder over HTTPS with TLS 1.3
// only, under a self-signed certificate for 127.0.0.1.
class TLoopbackHttpsServer {
  public:
    // Makes a key and a self-signed certificate in the folder, then spawns the server there; if
    // either step fails, the object stays not running and the test is skipped.
    explicit TLoopbackHttpsServer(const std::string& folder) : FFolder(folder) {
        const std::string make_certificate =
            "cd '" + folder +
            "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem "
            "-out cert.pem -days 2 -subj /CN=localhost "
            "-addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
        // A failing command leaves FPid at -1, so WaitUntilListening does nothing and IsRunning
        // stays false.
        if (std::system(make_certificate.c_str()) != 0) {
            return;
        }
        FPort = UnusedPort();
        const std::string accept = "127.0.0.1:" + std::to_string(FPort);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The server runs inside the folder, so cert.pem and key.pem resolve there and -WWW serves
        // the folder's files by name.
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        // stdout and stderr go to /dev/null to keep the test output quiet.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // -tls1_3 refuses every other protocol version, so a successful download shows that the
        // downloader speaks TLS 1.3.
        const char* arguments[] = {"openssl", "s_server", "-accept", accept.c_str(),
                                   "-cert",   "cert.pem", "-key",    "key.pem",
                                   "-WWW",    "-tls1_3",  "-quiet",  nullptr};
        if (posix_spawnp(&FPid, "openssl", &actions, nullptr, const_cast<char**>(arguments),
                         environ) != 0) {
            FPid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        WaitUntilListening();
    }
    // Ends and reaps the spawned server, if one was started.
    ~TLoopbackHttpsServer() {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
    }

    // True only once a connection to the port has succeeded.
    bool IsRunning() const { return FListening; }
    std::string Url(const std::string& name) const {
        return "https://127.0.0.1:" + std::to_string(FPort) + "/" + name;
    }
    std::string CertificateFile() const { return FFolder + "/cert.pem"; }

  private:
    // Probes the port up to 200 times at 50 ms intervals, about 10 seconds, stopping at the first
    // accepted connection or at once when nothing was spawned.
    void WaitUntilListening() {
        for (int attempt = 0; FPid > 0 && attempt < 200 && !FListening; ++attempt) {
            const int probe = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<std::uint16_t>(FPort));
            FListening = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            close(probe);
            if (!FListening) {
                std::this_thread::sleep_for(50ms);
            }
        }
    }

    std::string FFolder;
    int FPort = 0;
    pid_t FPid = -1;
    bool FListening = false;
};

// A TLS 1.3 server is reached; its certificate is trusted only when the
// setting names it, and an untrusted one fails without touching the file.
TEST(FileDownloaderHttps, VerifiesTheCertificateAndSpeaksTls13) {
    // The folder the HTTPS server serves; its data.nt holds the new body.
    testing::TTempDir served;
    served.Write("data.nt", kBody);
    TLoopbackHttpsServer server(served.Path());
    if (!server.IsRunning()) {
        GTEST_SKIP() << "openssl s_server is not available";
    }
    testing::TTempDir dir;
    const std::string target = dir.Write("data.nt", kOldContent);
    TRecordingMonitor monitor;
    // With no CaFile the self-signed certificate isn't trusted, so the download fails with a
    // message naming the certificate.
    TFileDownloader untrusting;
    untrusting.SetProgressMonitor(&monitor);
    try {
        untrusting.Download(server.Url("data.nt"), target);
        ADD_FAILURE() << "an untrusted certificate was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("certificate"), std::string::npos) << error.what();
    }
    EXPECT_EQ(monitor.Status, "Download Failed.");
    EXPECT_EQ(ReadFileBytes(target), kOldContent);

    const std::string config = GetConfigFileName();
    ForceDirectories(ExtractFilePath(config));
    // CaFile in the [Download] section of the config file names the server's certificate.
    WriteFileBytes(config, "[Download]\nCaFile=" + server.CertificateFile() + "\n");
    TFileDownloader trusting;
    // The setting is read when the downloader is built, as the check after the removal shows, so
    // the file can go at once before it affects other tests.
    std::filesystem::remove(config);
    EXPECT_EQ(trusting.CaFile, server.CertificateFile());
    trusting.SetProgressMonitor(&monitor);
    trusting.Download(server.Url("data.nt"), target);
    EXPECT_EQ(monitor.Status, "Download Complete.");
    EXPECT_EQ(ReadFileBytes(target), kBody);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"data.nt"});
}

// Session text for a source whose SourceUrl is fetched into SourceFile when the options load.
std::string SourceSession(const std::string& url, const std::string& file) {
    return "[Load]\nSourceFile=" + file + "\nSourceUrl=" + url + "\nRdfDataMode=S-P-O\n";
}

// Loading the options is what triggers the download; the options themselves are then discarded.
void LoadSource(const std::string& session_text) {
    TIniFile session("");
    session.SetText(session_text);
    TRdfSourceOptions options;
    options.LoadFromFile(session, "Load");
}

TEST(SourceUrl, CommandLineLoadDownloadsAndLogs) {
    TDownloadServer server;
    testing::TTempDir dir;
    const std::string target = dir.Write("data.nt", kOldContent);
    // Captures the info-level messages of the command-line logger.
    TMemoryLogAppender log(TLogLevel::Info);
    TLog::GetLogger(TLog::kCmdLine).AddAppender(&log);
    LoadSource(SourceSession(server.Url("/file"), target));
    EXPECT_EQ(ReadFileBytes(target), kBody);
    std::string failure;
    try {
        // A 404 raises, and the target keeps the body from the first download.
        LoadSource(SourceSession(server.Url("/missing"), target));
    } catch (const std::runtime_error& error) {
        failure = error.what();
    }
    TLog::GetLogger(TLog::kCmdLine).RemoveAppender(&log);
    EXPECT_EQ(failure, "Download exception: HTTP/1.1 404 Not Found");
    EXPECT_EQ(ReadFileBytes(target), kBody);
    std::string lines;
    for (const auto& line : SplitText(log.GetText(), "\n")) {
        // Keeps the text after "[info]" and its tab, 7 characters in all, trimmed.
        if (const auto at = line.find("[info]\t"); at != std::string::npos) {
            lines += Trim(line.substr(at + 7)) + "\n";
        }
    }
    // Each run logs these four lines, the failed run too, each with its own URL.
    const std::string run =
        "Start download\nFrom " + server.Url("/file") + "\nTo " + target + "\nEnd download\n";
    EXPECT_EQ(lines, run + ReplaceAll(run, "/file", "/missing"));
}

TEST(SourceUrl, WindowLoadDownloadsOnlyAMissingFile) {
    TDownloadServer server;
    testing::TTempDir dir;
    const std::string target = dir.Write("data.nt", kOldContent);
    // Outside a command-line run, a file that already exists isn't downloaded again.
    SetCommandLineRun(false);
    LoadSource(SourceSession(server.Url("/file"), target));
    EXPECT_EQ(server.Requests(), 0);
    EXPECT_EQ(ReadFileBytes(target), kOldContent);
    LoadSource(SourceSession(server.Url("/file"), dir.File("fresh.nt")));
    // Restored before the checks, so later tests run as command-line runs again.
    SetCommandLineRun(true);
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_EQ(ReadFileBytes(dir.File("fresh.nt")), kBody);
}

}  // namespace
}  // namespace trivanta
