// The one fault hook of every library; unset outside tests.
#include "faults/fault_injection.h"

namespace quorvane {
namespace {
FaultHook installed_hook = nullptr;
}  // namespace

void SetFaultHook(FaultHook hook) { installed_hook = hook; }

bool FaultInjected(FaultStep step) { return installed_hook != nullptr && installed_hook(step); }

}  // namespace quorvane
