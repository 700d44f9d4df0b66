// Interrupt cleanup on Windows: none. A console control handler runs beside the
// conversion, which holds its output open without sharing, so it could not remove it.
#include "cli/interrupt_cleanup.h"

namespace quorvane {

void InstallInterruptCleanup() {}
void ArmInterruptCleanup(const char*, const char*) {}
void DisarmInterruptCleanup() {}

}  // namespace quorvane
