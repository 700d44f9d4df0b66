// What the benchmark measures: a generated song converted end to end, or only parsed.
#include "bench/bench_cases.h"

#include <algorithm>  // std::sort
#include <chrono>
#include <cstring>  // std::strchr, std::strlen
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>  // std::istreambuf_iterator
#include <random>

#include "bench/song_generator.h"
#include "convert/conversion.h"
#include "vsqx/document_access.h"

namespace quorvane::bench {

namespace fs = std::filesystem;

// Walks from comma to comma and always adds the piece after the last one, so "a,,b" gives "a", ""
// and "b", and an empty list gives one empty item. The list must not be null.
std::vector<std::string> SplitList(const char* list) {
  std::vector<std::string> items;
  for (const char* at = list;;) {
    const char* comma = std::strchr(at, ',');
    items.emplace_back(at, comma == nullptr ? std::strlen(at) : static_cast<std::size_t>(comma - at));
    if (comma == nullptr) break;
    at = comma + 1;
  }
  return items;
}

std::string MakeBenchFolder() {
  // The random suffix keeps runs apart, since create_directories accepts a folder that already
  // exists.
  std::random_device seed;
  const fs::path folder = fs::temp_directory_path() / ("quorvane-bench-" + std::to_string(seed()));
  fs::create_directories(folder);
  return folder.string();
}

void RemoveBenchFolder(const std::string& folder) {
  // Passing an error_code keeps a failed deletion from throwing, so cleanup cannot end a run whose
  // results are already printed.
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

SongFiles PrepareSong(const std::string& folder, int note_count, Revision revision) {
  SongFiles song;
  song.notes = note_count;
  song.revision = revision;
  // Revision and note count are both in the name, so the twins of one size do not overwrite each
  // other's input or output.
  const std::string stem = std::string("song-") + RevisionName(revision) + "-" + std::to_string(note_count);
  song.input = (fs::path(folder) / (stem + ".vsqx")).string();
  song.output = (fs::path(folder) / (stem + ".vsq")).string();
  const std::string document = MakeSongDocument(note_count, revision);
  song.bytes = document.size();
  // Binary mode keeps the file at exactly song.bytes, with no newline translation on Windows. The
  // temporary stream closes at the end of this statement, so the song is flushed before anything
  // reads it.
  std::ofstream(song.input, std::ios::binary) << document;
  return song;
}

bool ConvertOnce(const SongFiles& song) {
  std::string reason;
  if (ConvertSequenceFile(song.input.c_str(), song.output.c_str(), ConversionSettings(), &reason)) return true;
  std::fprintf(stderr, "conversion of %s failed: %s\n", song.input.c_str(), reason.c_str());
  return false;
}

bool ParseOnce(const SongFiles& song) {
  std::string reason;
  SequenceDocument* document = LoadSequenceDocument(song.input.c_str(), &reason);
  if (document == nullptr) {
    std::fprintf(stderr, "loading %s failed: %s\n", song.input.c_str(), reason.c_str());
    return false;
  }
  // The release falls inside the caller's timing, so a parse figure covers freeing the document as
  // well as loading it.
  ReleaseSequenceDocument(document);
  return true;
}

bool RunOnce(const std::string& mode, const SongFiles& song) {
  // An unknown mode returns false without printing a reason.
  return mode == "convert" ? ConvertOnce(song) : mode == "parse" ? ParseOnce(song) : false;
}

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string, which SameOutput relies on.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

bool SameOutput(const SongFiles& a, const SongFiles& b) {
  const std::string first = ReadAll(a.output);
  // The empty check keeps two missing or empty outputs from passing as equal.
  if (!first.empty() && first == ReadAll(b.output)) return true;
  std::fprintf(stderr, "the %s and %s songs of %d notes did not convert to the same bytes\n",
               RevisionName(a.revision), RevisionName(b.revision), a.notes);
  return false;
}

std::vector<std::string> DocumentsIn(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code error;
  // With the error_code, a folder that cannot be opened yields no entries instead of throwing, so
  // the result is simply empty.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".vsqx") found.push_back(entry.path().string());
  }
  // Directory iteration has no specified order; sorting keeps the rows in the same order between
  // runs.
  std::sort(found.begin(), found.end());
  return found;
}

TwinTiming TimeTwins(const SongFiles& vsq3, const SongFiles& vsq4, int rounds) {
  using Clock = std::chrono::steady_clock;
  TwinTiming timing;
  timing.notes = vsq3.notes;
  // Both arrays share the twin index: 0 is vsq3, 1 is vsq4.
  double* fastest[] = {&timing.vsq3_seconds, &timing.vsq4_seconds};
  const SongFiles* songs[] = {&vsq3, &vsq4};
  for (int round = 0; round < rounds; ++round) {
    for (int twin = 0; twin < 2; ++twin) {
      const Clock::time_point before = Clock::now();
      // One failure discards the times of both twins, so callers need to test only one of them.
      if (!ConvertOnce(*songs[twin])) return TwinTiming{vsq3.notes, -1, -1};
      const double seconds = std::chrono::duration<double>(Clock::now() - before).count();
      // A negative value means nothing is timed yet. Runs of 0.30, 0.28 and 0.35 s leave 0.28.
      if (*fastest[twin] < 0 || seconds < *fastest[twin]) *fastest[twin] = seconds;
    }
  }
  return timing;
}

void PrintRevisionComparison(const std::vector<TwinTiming>& timings) {
  std::printf("\n| notes | vsq3 convert ms | vsq4 convert ms | vsq4 / vsq3 |\n|---:|---:|---:|---:|\n");
  for (const TwinTiming& t : timings) {
    // Zero is rejected along with the negative failure mark because vsq3_seconds is the divisor
    // below.
    if (t.vsq3_seconds <= 0 || t.vsq4_seconds <= 0) {
      std::printf("| %d | failed | failed | |\n", t.notes);
      continue;
    }
    std::printf("| %d | %.1f | %.1f | %.3f |\n", t.notes, t.vsq3_seconds * 1e3, t.vsq4_seconds * 1e3,
                t.vsq4_seconds / t.vsq3_seconds);
  }
}

void PrintSummary(const std::vector<SizeResult>& results) {
  std::printf(
      "\n| notes | song | input MB | convert ms | parse-only ms | ratio | input MB/s | us per note "
      "| fresh process: convert ms | parse-only ms | ratio | peak convert MB | peak parse-only MB | ratio |\n"
      "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const SizeResult& r : results) {
    // Catches both -1 from a failed timing and the default 0 of an operation that was never timed,
    // and protects the divisions below.
    if (r.convert_seconds <= 0 || r.parse_seconds <= 0) {
      std::printf("| %d | %s | %.1f | failed | | | | | | | | | | |\n", r.notes, RevisionName(r.revision),
                  r.bytes / 1e6);
      continue;
    }
    const double megabytes = r.bytes / 1e6;
    // The row stays open here for the fresh-process columns. For 10000 notes, 8 MB, 0.05 s
    // converting and 0.02 s parsing, it shows 50.0 and 20.0 ms, ratio 2.50, 160.0 MB/s and 5.00 us
    // per note.
    std::printf("| %d | %s | %.1f | %.1f | %.1f | %.2f | %.1f | %.2f |", r.notes, RevisionName(r.revision),
                megabytes, r.convert_seconds * 1e3, r.parse_seconds * 1e3,
                r.convert_seconds / r.parse_seconds, megabytes / r.convert_seconds,
                r.convert_seconds * 1e6 / r.notes);
    // The fields start at -1, so a run without memory measurement takes the dashes; the parse
    // figures must also be above zero as divisors.
    if (r.peak_convert_kb >= 0 && r.peak_parse_kb > 0 && r.fresh_parse_seconds > 0) {
      std::printf(" %.0f | %.0f | %.2f | %.0f | %.0f | %.2f |\n", r.fresh_convert_seconds * 1e3,
                  r.fresh_parse_seconds * 1e3, r.fresh_convert_seconds / r.fresh_parse_seconds,
                  r.peak_convert_kb / 1024.0, r.peak_parse_kb / 1024.0,
                  static_cast<double>(r.peak_convert_kb) / r.peak_parse_kb);
    } else {
      std::printf(" - | - | - | - | - | - |\n");
    }
  }
}

}  // namespace quorvane::bench
