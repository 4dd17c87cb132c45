/*
 * Creates a system user with a fresh temporary home folder for one test, and in the destructor
 * removes its crontab, the user and the folder. Any failure in the constructor leaves FName or
 * FHome empty and fills in the skip reason, so the destructor only clears up what was actually
 * made. useradd and userdel are retried while other test processes hold the user-file lock.
 */
#include "test_user.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "automation/process.h"

namespace trivanta::testing {
namespace {

std::string NewUserName() {
    static std::atomic<int> counter{0};
    // The process id keeps users apart across parallel test processes, and the counter keeps them
    // apart within one process; for example, pid 4242's third user is "trvtest4242x2".
    return "trvtest" + std::to_string(getpid()) + "x" + std::to_string(counter++);
}

// Tests running side by side may hold the lock on the user files for a
// moment; useradd and userdel then fail with exit code 1 or 10 and are
// tried again.
bool ChangeUsers(const std::vector<std::string>& command, std::string& errors) {
    try {
        // Up to 50 tries, 100 ms apart, which is about five seconds. Any exit code other than 1 or
        // 10 ends the loop, and only 0 counts as success.
        for (int attempt = 0; attempt < 50; ++attempt) {
            const TProcessResult result = RunProcess(command);
            errors = result.Errors;
            if (result.ExitCode != 1 && result.ExitCode != 10) {
                return result.ExitCode == 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    } catch (const std::exception& error) {
        // If starting the command throws, its message takes the place of the command's error
        // output and the result is false.
        errors = error.what();
    }
    return false;
}

}  // namespace

TThrowawayUser::TThrowawayUser() {
    if (geteuid() != 0) {
        FSkipReason = "creating a user for the crontab needs root";
        return;
    }
    std::string home = (std::filesystem::temp_directory_path() / "trivanta-user-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside the string's own buffer, so home then holds the real
    // folder name.
    if (mkdtemp(home.data()) == nullptr) {
        FSkipReason = "cannot create a home folder";
        return;
    }
    std::string errors;
    const std::string name = NewUserName();
    // -M stops useradd from creating a home folder, and -d makes the folder just created the
    // user's home.
    if (!ChangeUsers({"useradd", "-M", "-d", home, "-s", "/bin/sh", name}, errors)) {
        FSkipReason = "useradd failed: " + errors;
        // FHome is still empty at this point, so the destructor would not remove the folder; it is
        // removed here instead.
        std::filesystem::remove_all(home);
        return;
    }
    FName = name;
    FHome = home;
    GiveHomeToUser();
}

TThrowawayUser::~TThrowawayUser() {
    if (!FName.empty()) {
        std::string errors;
        try {
            // Errors are swallowed: the user may never have had a crontab, and a destructor must
            // not throw.
            RunProcess({"crontab", "-u", FName, "-r"});
        } catch (const std::exception&) {
        }
        ChangeUsers({"userdel", FName}, errors);
    }
    if (!FHome.empty()) {
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(FHome, error);
    }
}

void TThrowawayUser::GiveHomeToUser() const {
    const passwd* user = getpwnam(FName.c_str());
    if (user == nullptr) {
        return;
    }
    const auto give = [&](const std::filesystem::path& path) {
        // lchown changes a symbolic link itself, not the file it points to.
        if (lchown(path.c_str(), user->pw_uid, user->pw_gid) != 0) {
            throw std::runtime_error("cannot hand " + path.string() + " to " + FName);
        }
    };
    give(FHome);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FHome)) {
        give(entry.path());
    }
    // Permissions are set after the owner changes: 0755 lets other users read and enter the home
    // folder.
    std::filesystem::permissions(FHome, std::filesystem::perms(0755));
}

}  // namespace trivanta::testing
