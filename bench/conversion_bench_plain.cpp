// The conversion benchmark where Google Benchmark is not at hand (the Windows cross build):
// the same songs and operations, timed with a steady clock, beside MSXML's own load(path).
//
//   conversion_bench [--quick | --wine-table] [--sizes=N,N,...] [--runs=N] [--twin-rounds=N]
//                    [--corpus=DIR,DIR,...]
//
// Every size is generated as a vsq3 song and as its vsq4 twin; both convert in
// the same run and must write the same bytes. Each operation's figure is the
// fastest of its runs (noise on a shared machine only adds). --quick times the
// songs of 10 000 notes once; --wine-table those of 10 000 and 30 000 notes.
// The twins then convert alternately (--twin-rounds, default 3) for their
// ratio. --corpus adds one row per .vsqx file of each folder. Peak memory is measured
// natively only.
#include <chrono>
#include <cstdio>
#include <cstdlib>  // std::atoi
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_cases.h"
#include "bench/msxml_load.h"
#include "vsqx/com_apartment.h"

namespace {

using namespace quorvane::bench;

bool LoadPathWithMsxml(const SongFiles& song) { return LoadWithMsxmlOnce(song.input); }

// Seconds of the fastest run, running at least `runs` times and for at least min_seconds; negative on
// failure.
double TimeOperation(bool (*operation)(const SongFiles&), const SongFiles& song, int runs,
                     double min_seconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  double fastest = -1;
  for (int run = 0; run < runs || std::chrono::duration<double>(Clock::now() - start).count() < min_seconds;
       ++run) {
    const Clock::time_point before = Clock::now();
    if (!operation(song)) return -1;
    const double seconds = std::chrono::duration<double>(Clock::now() - before).count();
    if (fastest < 0 || seconds < fastest) fastest = seconds;
  }
  return fastest;
}

struct Timed {
  SongFiles song;
  std::string label;
  double convert = -1;
  double build_load = -1;
  double msxml_load = -1;
};

// The three operations of one document, next to each other so that the same noise meets all three.
Timed TimeDocument(const SongFiles& song, const std::string& label, int runs, double min_seconds) {
  Timed timed;
  timed.song = song;
  timed.label = label;
  timed.convert = TimeOperation(ConvertOnce, song, runs, min_seconds);
  timed.build_load = TimeOperation(ParseOnce, song, runs, min_seconds);
  timed.msxml_load = TimeOperation(LoadPathWithMsxml, song, runs, min_seconds);
  return timed;
}

void PrintLoadTable(const char* first_column, const std::vector<Timed>& rows) {
  std::printf(
      "\n| %s | input MB | convert ms | build's load ms | MSXML load(path) ms | convert / load(path) "
      "| convert / build's load |\n|---|---:|---:|---:|---:|---:|---:|\n",
      first_column);
  for (const Timed& r : rows) {
    if (r.convert < 0 || r.build_load < 0 || r.msxml_load < 0) {
      std::printf("| %s | %.2f | failed | | | | |\n", r.label.c_str(), r.song.bytes / 1e6);
      continue;
    }
    std::printf("| %s | %.2f | %.1f | %.1f | %.1f | %.2f | %.2f |\n", r.label.c_str(), r.song.bytes / 1e6,
                r.convert * 1e3, r.build_load * 1e3, r.msxml_load * 1e3, r.convert / r.msxml_load,
                r.convert / r.build_load);
  }
}

}  // namespace

int main(int argc, char** argv) {
  quorvane::ComApartment com;
  // Songs the Windows build loads: 30 000 notes are 23 MB, 100 000 (77 MB) beyond its limit.
  std::vector<int> sizes = {1000, 10000, 30000};
  std::vector<std::string> corpus_folders;
  int runs = 1;
  int twin_rounds = 3;
  double min_seconds = 0.5;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      sizes = {10000};
      min_seconds = 0;
      twin_rounds = 1;
    } else if (std::strcmp(argv[i], "--wine-table") == 0) {
      sizes = {10000, 30000};
      min_seconds = 0;
    } else if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
      sizes.clear();
      for (const std::string& size : SplitList(argv[i] + 8)) sizes.push_back(std::atoi(size.c_str()));
    } else if (std::strncmp(argv[i], "--runs=", 7) == 0 && std::atoi(argv[i] + 7) > 0) {
      runs = std::atoi(argv[i] + 7);
    } else if (std::strncmp(argv[i], "--twin-rounds=", 14) == 0 && std::atoi(argv[i] + 14) > 0) {
      twin_rounds = std::atoi(argv[i] + 14);
    } else if (std::strncmp(argv[i], "--corpus=", 9) == 0) {
      corpus_folders = SplitList(argv[i] + 9);
    } else {
      std::fprintf(stderr,
                   "usage: conversion_bench [--quick | --wine-table] [--sizes=N,N,...] [--runs=N] "
                   "[--twin-rounds=N] [--corpus=DIR,DIR,...]\n");
      return 2;
    }
  }
  const std::string folder = MakeBenchFolder();
  std::vector<SizeResult> results;
  std::vector<Timed> songs;
  bool failed = false;
  for (const int notes : sizes) {
    const SongFiles v3 = PrepareSong(folder, notes, Revision::kVsq3);
    const SongFiles v4 = PrepareSong(folder, notes, Revision::kVsq4);
    for (const SongFiles& song : {v3, v4}) {
      const Timed timed = TimeDocument(song, std::to_string(notes) + " notes, " + RevisionName(song.revision),
                                       runs, min_seconds);
      if (timed.convert < 0 || timed.build_load < 0 || timed.msxml_load < 0) failed = true;
      songs.push_back(timed);
      SizeResult result;
      result.notes = notes;
      result.revision = song.revision;
      result.bytes = song.bytes;
      result.convert_seconds = timed.convert;
      result.parse_seconds = timed.build_load;
      results.push_back(result);
    }
    if (songs[songs.size() - 2].convert > 0 && songs.back().convert > 0 && !SameOutput(v3, v4)) failed = true;
  }
  PrintSummary(results);
  std::vector<TwinTiming> twins;
  for (std::size_t first = 0; first + 1 < songs.size(); first += 2) {
    twins.push_back(TimeTwins(songs[first].song, songs[first + 1].song, twin_rounds));
    if (twins.back().vsq3_seconds < 0) failed = true;
  }
  PrintRevisionComparison(twins);
  PrintLoadTable("song", songs);

  std::vector<Timed> corpus;
  for (const std::string& corpus_folder : corpus_folders) {
    const std::vector<std::string> documents = DocumentsIn(corpus_folder);
    if (documents.empty()) {
      std::fprintf(stderr, "no .vsqx documents in %s\n", corpus_folder.c_str());
      failed = true;
    }
    for (const std::string& document : documents) {
      SongFiles file;
      file.input = document;
      file.output = folder + "/corpus.vsq";
      if (std::FILE* in = std::fopen(document.c_str(), "rb")) {
        std::fseek(in, 0, SEEK_END);
        file.bytes = static_cast<std::size_t>(std::ftell(in));
        std::fclose(in);
      }
      const std::size_t slash = document.find_last_of("/\\");
      const std::size_t parent = slash == std::string::npos ? 0 : document.find_last_of("/\\", slash - 1);
      const Timed timed =
          TimeDocument(file, document.substr(parent == std::string::npos ? 0 : parent + 1), runs, 0);
      if (timed.convert < 0 || timed.build_load < 0 || timed.msxml_load < 0) failed = true;
      corpus.push_back(timed);
    }
  }
  if (!corpus.empty()) PrintLoadTable("corpus file", corpus);
  RemoveBenchFolder(folder);
  return failed ? 1 : 0;
}
