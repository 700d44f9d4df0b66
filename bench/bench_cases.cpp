// What the benchmark measures: a generated song converted end to end, or only parsed.
#include "bench/bench_cases.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "bench/song_generator.h"
#include "convert/conversion.h"
#include "convert/document_access.h"

namespace quorvane::bench {

namespace fs = std::filesystem;

std::string MakeBenchFolder() {
  std::random_device seed;
  const fs::path folder = fs::temp_directory_path() / ("quorvane-bench-" + std::to_string(seed()));
  fs::create_directories(folder);
  return folder.string();
}

void RemoveBenchFolder(const std::string& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

SongFiles PrepareSong(const std::string& folder, int note_count) {
  SongFiles song;
  song.notes = note_count;
  song.input = (fs::path(folder) / ("song-" + std::to_string(note_count) + ".vsqx")).string();
  song.output = (fs::path(folder) / ("song-" + std::to_string(note_count) + ".vsq")).string();
  const std::string document = MakeSongDocument(note_count);
  song.bytes = document.size();
  std::ofstream(song.input, std::ios::binary) << document;
  return song;
}

bool ConvertOnce(const SongFiles& song) {
  std::string reason;
  if (ConvertVsqxFile(song.input.c_str(), song.output.c_str(), ConversionSettings(), &reason)) return true;
  std::fprintf(stderr, "conversion of %d notes failed: %s\n", song.notes, reason.c_str());
  return false;
}

bool ParseOnce(const SongFiles& song) {
  std::string reason;
  SequenceDocument* document = LoadSequenceDocument(song.input.c_str(), &reason);
  if (document == nullptr) {
    std::fprintf(stderr, "loading %d notes failed: %s\n", song.notes, reason.c_str());
    return false;
  }
  ReleaseSequenceDocument(document);
  return true;
}

bool RunOnce(const std::string& mode, const SongFiles& song) {
  return mode == "convert" ? ConvertOnce(song) : mode == "parse" ? ParseOnce(song) : false;
}

void PrintSummary(const std::vector<SizeResult>& results) {
  std::printf(
      "\n| notes | input MB | convert ms | parse-only ms | ratio | input MB/s | us per note "
      "| fresh process: convert ms | parse-only ms | ratio | peak convert MB | peak parse-only MB | ratio |\n"
      "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const SizeResult& r : results) {
    const double megabytes = r.bytes / 1e6;
    std::printf("| %d | %.1f | %.1f | %.1f | %.2f | %.1f | %.2f |", r.notes, megabytes,
                r.convert_seconds * 1e3, r.parse_seconds * 1e3, r.convert_seconds / r.parse_seconds,
                megabytes / r.convert_seconds, r.convert_seconds * 1e6 / r.notes);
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
