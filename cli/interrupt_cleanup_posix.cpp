// Interrupt cleanup natively: signal handlers that only unlink, rmdir and re-raise.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <initializer_list>

#include "cli/interrupt_cleanup.h"

namespace quorvane {
namespace {

// Lock-free atomics are safe to read from a signal handler.
std::atomic<const char*> g_file{nullptr};
std::atomic<const char*> g_folder{nullptr};

extern "C" void RemoveAndDie(int signal_number) {
  if (const char* file = g_file.load()) unlink(file);
  if (const char* folder = g_folder.load()) rmdir(folder);
  // SA_RESETHAND restored the default action: the signal ends the process once this returns.
  raise(signal_number);
}

}  // namespace

void InstallInterruptCleanup() {
  struct sigaction action = {};
  action.sa_handler = RemoveAndDie;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  // Every signal whose default action ends the process and that comes from outside it.
  for (const int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF,
                                  SIGXCPU, SIGUSR1, SIGUSR2}) {
    struct sigaction previous;
    // A signal ignored by whoever started us stays ignored (nohup, background jobs).
    if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
  // Past the file-size limit a write then fails with EFBIG, and the conversion fails cleanly.
  signal(SIGXFSZ, SIG_IGN);
}

void ArmInterruptCleanup(const char* file, const char* folder) {
  g_file.store(file);
  g_folder.store(folder);
}

void DisarmInterruptCleanup() {
  g_file.store(nullptr);
  g_folder.store(nullptr);
}

}  // namespace quorvane
