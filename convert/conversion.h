// The entry point of the conversion: a source of any input format in, a .vsq file out.
#pragma once

#include <string>

#include "sequence/conversion_settings.h"

namespace quorvane {

// Converts the source at input_path into a VSQ file at output_path. The
// content decides which of the input formats (convert/input_formats.h) it is,
// never the file's name: VOCALOID3 (root vsq3) and VOCALOID4 (root vsq4)
// documents, VOCALOID5/6 projects (a ZIP archive). The source's folder is
// the current directory while the file is written, so a relative output_path
// is taken relative to the source's folder, not the caller's. The calling
// thread is joined to a COM apartment while an XML document is read, where
// it has none. False when anything failed; then no file is left at
// output_path and, if reason is not null, *reason says what went wrong.
bool ConvertSequenceFile(const char* input_path, const char* output_path, const ConversionSettings& settings,
                         std::string* reason = nullptr);

// The same, by the name the plug-in's design gives the conversion.
bool ConvertVsqxFile(const char* input_path, const char* output_path, const ConversionSettings& settings,
                     std::string* reason = nullptr);

}  // namespace quorvane
