#pragma once

// A stop asked for from outside the run, by a signal: the record loop checks
// it before each row, the executor between items. Setting it is
// async-signal-safe.
namespace trivanta {

// Records the signal; safe to call from a signal handler.
void RequestStop(int signal_number);
bool StopRequested();
// The signal that asked for the stop, 0 when none did.
int StopSignal();
// The run that stopped has said "Stopped" in its log; whoever ends the
// process then says it no more.
void NoteStopReported();
bool StopReported();
// Forgets a request (tests, and a new run in the same process).
void ClearStopRequest();

// Installs handlers for SIGINT, SIGTERM and SIGHUP that request a stop.
void InstallStopSignalHandlers();

}  // namespace trivanta
