// Which Open dialogs the plug-in takes part in, and which chosen files it converts.
#pragma once

namespace quorvane {

// True for the host's sequence dialogs: a default extension of exactly "vsq"
// or "mid", letter case as written. Null is no sequence dialog.
bool IsSequenceDefaultExtension(const char* default_extension);

// True when path ends in ".vsqx", in any ASCII letter case.
bool HasVsqxExtension(const char* path);

}  // namespace quorvane
