// What the benchmark measures, shared by its Google Benchmark and plain-timer drivers.
#pragma once

#include <cstddef>  // std::size_t
#include <string>
#include <vector>

#include "bench/song_generator.h"

namespace quorvane::bench {

// One generated song on disk and the path its conversion writes.
struct SongFiles {
  int notes = 0;
  Revision revision = Revision::kVsq3;
  std::size_t bytes = 0;
  std::string input;
  std::string output;
};

// The items of a comma-separated command-line list, empty ones included.
std::vector<std::string> SplitList(const char* list);

// A fresh folder for the run's files; RemoveBenchFolder deletes it and all inside.
std::string MakeBenchFolder();
void RemoveBenchFolder(const std::string& folder);

// Generates the song of note_count notes in the given revision and writes it into folder.
SongFiles PrepareSong(const std::string& folder, int note_count, Revision revision = Revision::kVsq3);

// The whole conversion, file to file; false (with the reason printed) when it failed.
bool ConvertOnce(const SongFiles& song);

// The floor: only loading the same file into the platform's DOM, as the conversion loads it.
bool ParseOnce(const SongFiles& song);

// Runs one of the two above by name ("convert" or "parse").
bool RunOnce(const std::string& mode, const SongFiles& song);

// True when both songs' last conversions wrote the same bytes (the twins must); says so when not.
bool SameOutput(const SongFiles& a, const SongFiles& b);

// The .vsqx files of a folder, by name.
std::vector<std::string> DocumentsIn(const std::string& folder);

struct SizeResult {
  int notes = 0;
  Revision revision = Revision::kVsq3;
  std::size_t bytes = 0;
  double convert_seconds = 0;         // per conversion
  double parse_seconds = 0;           // per parse
  long peak_convert_kb = -1;          // peak resident set of a process that converts once; -1 unmeasured
  long peak_parse_kb = -1;            // the same for a process that only parses
  double fresh_convert_seconds = -1;  // processor time of that converting process
  double fresh_parse_seconds = -1;    // and of the parsing one
  long peak_pugixml_kb = -1;          // the same for a process that only runs pugixml with its defaults
  double fresh_pugixml_seconds = -1;
};

// Prints one Markdown table row per size and revision, ratios included.
void PrintSummary(const std::vector<SizeResult>& results);

// The fastest conversion of each twin of one size, in seconds (negative when one failed).
struct TwinTiming {
  int notes = 0;
  double vsq3_seconds = -1;
  double vsq4_seconds = -1;
};

// Converts the vsq3 song and its vsq4 twin in turn, rounds times: alternating, so that the noise of a
// shared machine meets both alike.
TwinTiming TimeTwins(const SongFiles& vsq3, const SongFiles& vsq4, int rounds);

// Prints, per size, the vsq4 song's conversion time beside its vsq3 twin's.
void PrintRevisionComparison(const std::vector<TwinTiming>& timings);

}  // namespace quorvane::bench
