// A seam for tests: make one allocation of a metatext stream or one file-system call of a conversion fail.
#pragma once

namespace quorvane {

enum class FaultStep {
  kStreamAllocation,  // a stream's record, its growth, the buffer of one long piece
  kFileCall,          // reading the document, the current folder, creating, writing, moving or closing a file
  kDomLoad,           // MSXML's load of a checked document, failed as when memory runs out
};

// Asked before every step; true makes that step fail as if the system had refused it.
using FaultHook = bool (*)(FaultStep step);

// Installs hook for every later step (null, the default, removes it). Not thread-safe: tests only.
void SetFaultHook(FaultHook hook);

// For the libraries themselves: whether the installed hook fails this step. Without a hook, one test of a pointer.
bool FaultInjected(FaultStep step);

}  // namespace quorvane
