// What an interrupted run removes before it dies: the one temporary file (and
// private folder) of the conversion under way.
#pragma once

namespace quorvane {

// Installs the handlers for the process: SIGHUP, SIGINT, SIGTERM and SIGPIPE
// remove the armed paths and end the process as the signal would have; a file
// over the size limit (SIGXFSZ) becomes a failing write instead. Nothing to do on Windows.
void InstallInterruptCleanup();

// The paths to remove if the run is interrupted now (either may be null). The
// strings must outlive the matching DisarmInterruptCleanup.
void ArmInterruptCleanup(const char* file, const char* folder);
void DisarmInterruptCleanup();

}  // namespace quorvane
