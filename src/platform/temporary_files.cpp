#include "platform/temporary_files.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace trivanta {
namespace {

// A fixed table, so the signal path needs neither locks nor allocation.
// A slot is free, being filled, or holding a path.
enum TSlotState : int { kFree = 0, kFilling = 1, kHeld = 2 };

struct TSlot {
    std::atomic<int> State{kFree};
    char Path[PATH_MAX] = {};
};

constexpr std::size_t kSlotCount = 64;
std::array<TSlot, kSlotCount> gSlots;

void RemoveAndEnd(int signal_number) {
    RemovePendingTemporaryFiles();
    // SA_RESETHAND restored the default action: the signal, unblocked when
    // this handler returns, ends the process as it would have.
    raise(signal_number);
}

void InstallSignalCleanup() {
    for (const int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
        struct sigaction current {};
        if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) {
            continue;  // someone handles it already and calls us when ending
        }
        struct sigaction action {};
        action.sa_handler = RemoveAndEnd;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(signal_number, &action, nullptr);
    }
    struct sigaction current {};
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        signal(SIGXFSZ, SIG_IGN);
    }
    std::atexit(RemovePendingTemporaryFiles);
}

}  // namespace

int RegisterTemporaryFile(const std::string& path) {
    static std::once_flag installed;
    std::call_once(installed, InstallSignalCleanup);
    if (path.size() >= PATH_MAX) {
        return -1;
    }
    for (std::size_t index = 0; index < kSlotCount; ++index) {
        int expected = kFree;
        if (gSlots[index].State.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(gSlots[index].Path, path.c_str(), path.size() + 1);
            gSlots[index].State.store(kHeld);
            return static_cast<int>(index);
        }
    }
    return -1;
}

void UnregisterTemporaryFile(int handle) {
    if (handle >= 0 && static_cast<std::size_t>(handle) < kSlotCount) {
        gSlots[static_cast<std::size_t>(handle)].State.store(kFree);
    }
}

void RemovePendingTemporaryFiles() {
    for (TSlot& slot : gSlots) {
        if (slot.State.load() == kHeld) {
            unlink(slot.Path);
        }
    }
}

}  // namespace trivanta
