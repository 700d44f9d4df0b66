// The conversion benchmark where Google Benchmark is not at hand (the Windows cross build):
// the same songs and the same two operations, timed with a steady clock.
//
//   conversion_bench [--quick] [--sizes=N,N,...]
//
// --quick times one song of 10 000 notes. Peak memory is measured natively only.
#include <chrono>
#include <cstdio>
#include <cstdlib>  // std::atoi
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_cases.h"
#include "cli/com_session.h"

namespace {

using namespace quorvane::bench;

// Seconds per run, repeating until at least min_seconds have passed; negative on failure.
double TimeOperation(bool (*operation)(const SongFiles&), const SongFiles& song, double min_seconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  int runs = 0;
  double elapsed = 0;
  do {
    if (!operation(song)) return -1;
    ++runs;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < min_seconds);
  return elapsed / runs;
}

}  // namespace

int main(int argc, char** argv) {
  quorvane::ComSession com;
  std::vector<int> sizes = {1000, 10000, 100000, 300000};
  double min_seconds = 0.5;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      sizes = {10000};
      min_seconds = 0;
    } else if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
      sizes.clear();
      for (const char* at = argv[i] + 8; at != nullptr; at = std::strchr(at, ',')) {
        if (*at == ',') ++at;
        sizes.push_back(std::atoi(at));
      }
    } else {
      std::fprintf(stderr, "usage: conversion_bench [--quick] [--sizes=N,N,...]\n");
      return 2;
    }
  }
  const std::string folder = MakeBenchFolder();
  std::vector<SizeResult> results;
  bool failed = false;
  for (const int notes : sizes) {
    const SongFiles song = PrepareSong(folder, notes);
    SizeResult result;
    result.notes = notes;
    result.bytes = song.bytes;
    result.convert_seconds = TimeOperation(ConvertOnce, song, min_seconds);
    result.parse_seconds = TimeOperation(ParseOnce, song, min_seconds);
    if (result.convert_seconds < 0 || result.parse_seconds < 0) failed = true;
    results.push_back(result);
  }
  PrintSummary(results);
  RemoveBenchFolder(folder);
  return failed ? 1 : 0;
}
