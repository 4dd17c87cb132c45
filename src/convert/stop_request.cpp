/*
 * Keeps a process-wide stop request that signal handlers set and the run polls. The handler only
 * stores the signal number in a volatile sig_atomic_t, so StopRequested just tests it for nonzero.
 * StopWasReported is a plain flag, set and read outside handlers, and ClearStopRequest resets
 * both.
 */
#include "convert/stop_request.h"

#include <csignal>
#include <initializer_list>

namespace trivanta {
namespace {

volatile std::sig_atomic_t StopSignalNumber = 0;
bool StopWasReported = false;

void OnStopSignal(int signal_number) {
    RequestStop(signal_number);
}

}  // namespace

void RequestStop(int signal_number) {
    StopSignalNumber = signal_number;
}

bool StopRequested() {
    return StopSignalNumber != 0;
}

int StopSignal() {
    return StopSignalNumber;
}

void ClearStopRequest() {
    StopSignalNumber = 0;
    StopWasReported = false;
}

void NoteStopReported() {
    StopWasReported = true;
}

bool StopReported() {
    return StopWasReported;
}

void InstallStopSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarted system calls keep a write in progress whole; the loop stops
    // at the next row.
    action.sa_flags = SA_RESTART;
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal_number, &action, nullptr);
    }
}

}  // namespace trivanta
