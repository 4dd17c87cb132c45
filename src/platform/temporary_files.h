#pragma once

#include <string>

// The temporary files the process is writing beside their targets. A
// signal that ends the process removes them, so no partial output outlives
// it under any name.
namespace trivanta {

// Registers a path; answers a handle for UnregisterTemporaryFile, or -1 when
// the table is full (the file is then not removed by a signal). The first
// registration also makes the termination signals that still have their
// default action (SIGHUP, SIGINT, SIGQUIT, SIGTERM) remove the files before
// the process ends, and makes a file-size limit (SIGXFSZ) a write error.
int RegisterTemporaryFile(const std::string& path);
void UnregisterTemporaryFile(int handle);

// Unlinks every registered file. Async-signal-safe: a signal handler may
// call it (the command line's does when a signal ends the run).
void RemovePendingTemporaryFiles();

}  // namespace trivanta
