// What an interrupted run removes before it dies: the one temporary file (and
// private folder) of the conversion under way.
#pragma once

namespace quorvane {

// Installs the handlers for the process. Natively every signal that ends a
// process from outside (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, the timers'
// SIGALRM, SIGVTALRM, SIGPROF and SIGXCPU, SIGUSR1, SIGUSR2; not those the
// starter left ignored) removes the armed paths and ends the process as the
// signal would have, and a file over the size limit (SIGXFSZ) becomes a failing
// write instead. On Windows Ctrl+C, Ctrl+Break, closing the console, logoff and
// shutdown do the same.
void InstallInterruptCleanup();

// The paths to remove if the run is interrupted now (either may be null). The
// strings must outlive the matching DisarmInterruptCleanup. May throw
// std::bad_alloc (Windows keeps its own copies), before anything is armed.
void ArmInterruptCleanup(const char* file, const char* folder);
void DisarmInterruptCleanup();

}  // namespace quorvane
