// Which Open dialogs the plug-in takes part in, and which chosen files it converts.
#pragma once

#include <cstddef>  // std::size_t

namespace quorvane {

// True for the host's sequence dialogs: a default extension of exactly "vsq"
// or "mid", letter case as written. Null is no sequence dialog.
bool IsSequenceDefaultExtension(const char* default_extension);

// True when path ends in the extension of one of the input formats' patterns
// (".vsqx", ".vpr", ...), in any ASCII letter case: a document the conversion reads.
bool HasDocumentExtension(const char* path);

// True when a multi-select dialog's answer (file, file_size bytes, the name at
// file_offset) names several files: a folder, then names after a NUL (or, in
// the old style, a space). One chosen file has a backslash before its name.
bool NamesSeveralFiles(const char* file, std::size_t file_size, std::size_t file_offset);

}  // namespace quorvane
