// The entry point of the conversion: a .vsqx document or a .vpr project in, a .vsq file out.
#pragma once

#include <string>

#include "sequence/conversion_settings.h"

namespace quorvane {

// Converts the document at input_path into a VSQ file at output_path. Both
// VOCALOID3 (root vsq3) and VOCALOID4 (root vsq4) documents are read, and
// VOCALOID5/6 projects: the content decides (a ZIP archive is a project),
// never the file's name. The
// document's folder is the current directory while the file is written, so a
// relative output_path is taken relative to the document's folder, not the
// caller's. False when anything failed; then no file is left at output_path
// and, if reason is not null, *reason says what went wrong.
bool ConvertVsqxFile(const char* input_path, const char* output_path, const ConversionSettings& settings,
                     std::string* reason = nullptr);

}  // namespace quorvane
