// The fault hook of the output layer; unset outside tests.
#include "vsq/output_faults.h"

namespace quorvane {
namespace {
OutputFaultHook installed_hook = nullptr;
}  // namespace

void SetOutputFaultHook(OutputFaultHook hook) { installed_hook = hook; }

bool OutputFaultInjected(OutputStep step) { return installed_hook != nullptr && installed_hook(step); }

}  // namespace quorvane
