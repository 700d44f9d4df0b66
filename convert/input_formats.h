// The kinds of source the conversion reads, one row each: the driver, the plug-in's Open dialog and the
// command's help all read this table.
#pragma once

#include <cstddef>  // std::size_t
#include <string>

namespace quorvane {

class SourceFile;
struct ConversionSettings;
struct Sequence;

// One input format. The content decides, never the name: the rows' claims are
// asked in table order and the first that claims the source reads it; a
// source no row claims is read by the fallback row, whose reasons then say
// what is wrong with it.
struct InputFormat {
  const char* name;         // "vsqx", "vpr", "ust", "musicxml"
  const char* description;  // the Open dialog's, ending in "(" + patterns + ")"
  const char* patterns;     // the Open dialog's, several joined by ';': "*.vsqx"
  const char* kinds;        // what the help says is converted: "VOCALOID3 and VOCALOID4 sequences (.vsqx)"
  const char* left_out;     // what the help says has no VSQ counterpart
  const char* not_read;     // what the help says is not read yet; null for nothing
  // Whether the source is of this format, by its bytes: source.Head() for a
  // look from the start, source.Read() at offsets (an archive's directory).
  // Null for a format only another row's read reaches.
  bool (*claims)(SourceFile& source);
  // Loads the source, closes it (source.Close()) as soon as it holds what it
  // needs, and reads it into *sequence, whose stop then holds any failure met
  // inside it. False, with *reason, when the source cannot be loaded at all
  // (not readable, not well-formed, a broken archive): then no output is made.
  // Throws std::bad_alloc.
  bool (*read)(SourceFile& source, const ConversionSettings& settings, Sequence* sequence,
               std::string* reason);
};

constexpr std::size_t kInputFormatCount = 4;
extern const InputFormat kInputFormats[kInputFormatCount];

// The row that reads what no row claims: the XML document, as it always was.
extern const InputFormat& kFallbackInputFormat;

// The row that reads the source: the first that claims it, else the fallback.
const InputFormat& ClaimingFormat(SourceFile& source);

}  // namespace quorvane
