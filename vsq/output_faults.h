// A seam for tests: make one allocation of a metatext stream or one call on an output file fail.
#pragma once

namespace quorvane {

enum class OutputStep {
  kStreamAllocation,  // a stream's record, its growth, the buffer of one long piece
  kFileCall,          // creating, writing, telling, seeking or closing an output file
};

// Asked before every step; true makes that step fail as if the system had refused it.
using OutputFaultHook = bool (*)(OutputStep step);

// Installs hook for every later step (null, the default, removes it). Not thread-safe: tests only.
void SetOutputFaultHook(OutputFaultHook hook);

// For vsq/ itself: whether the installed hook fails this step. Without a hook, one test of a pointer.
bool OutputFaultInjected(OutputStep step);

}  // namespace quorvane
