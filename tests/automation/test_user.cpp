#include "test_user.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "automation/process.h"

namespace trivanta::testing {
namespace {

std::string NewUserName() {
    static std::atomic<int> counter{0};
    return "trvtest" + std::to_string(getpid()) + "x" + std::to_string(counter++);
}

bool Succeeds(const std::vector<std::string>& command, std::string* errors = nullptr) {
    try {
        const TProcessResult result = RunProcess(command);
        if (errors != nullptr) {
            *errors = result.Errors;
        }
        return result.ExitCode == 0;
    } catch (const std::exception& error) {
        if (errors != nullptr) {
            *errors = error.what();
        }
        return false;
    }
}

}  // namespace

TThrowawayUser::TThrowawayUser() {
    if (geteuid() != 0) {
        FSkipReason = "creating a user for the crontab needs root";
        return;
    }
    std::string home = (std::filesystem::temp_directory_path() / "trivanta-user-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr) {
        FSkipReason = "cannot create a home folder";
        return;
    }
    std::string errors;
    const std::string name = NewUserName();
    if (!Succeeds({"useradd", "-M", "-d", home, "-s", "/bin/sh", name}, &errors)) {
        FSkipReason = "useradd failed: " + errors;
        std::filesystem::remove_all(home);
        return;
    }
    FName = name;
    FHome = home;
    GiveHomeToUser();
}

TThrowawayUser::~TThrowawayUser() {
    if (!FName.empty()) {
        Succeeds({"crontab", "-u", FName, "-r"});
        Succeeds({"userdel", FName});
    }
    if (!FHome.empty()) {
        std::error_code error;
        std::filesystem::remove_all(FHome, error);
    }
}

void TThrowawayUser::GiveHomeToUser() const {
    const passwd* user = getpwnam(FName.c_str());
    if (user == nullptr) {
        return;
    }
    const auto give = [&](const std::filesystem::path& path) {
        if (lchown(path.c_str(), user->pw_uid, user->pw_gid) != 0) {
            throw std::runtime_error("cannot hand " + path.string() + " to " + FName);
        }
    };
    give(FHome);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FHome)) {
        give(entry.path());
    }
    std::filesystem::permissions(FHome, std::filesystem::perms(0755));
}

}  // namespace trivanta::testing
