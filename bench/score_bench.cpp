// The MusicXML benchmark: a generated score converted to a .vsq through the public entry point, beside the
// platform DOM's own load of the same file (pugixml's load_file natively, MSXML's load(path) on Windows).
//
//   score_bench [--quick] [--notes=N] [--runs=N]
//   score_bench --write-score N PATH                  leaves the generated score of N notes at PATH
//   score_bench --peak convert|load|idle INPUT OUTPUT (the fresh process that measures one operation)
//
// The score (default 20 000 notes; --quick 2 000) is timed in rounds (--runs,
// default 5; --quick 1), the conversion and the load in turn in every round so
// that the noise of a shared machine meets both alike, fastest of each: warm,
// with the file and the heap the rounds before left. Then each of the
// conversion, the load and an idle start runs once a round in a fresh process
// that reports its processor time and peak memory (VmHWM natively, the peak
// working set on Windows), fastest and smallest of each: cold, the idle
// start's time taken off. Figures are reported, never asserted; a failed
// conversion is reported with its reason, and the exit status is then 1.
#include <chrono>
#include <cstdio>
#include <cstdlib>  // std::atoi
#include <cstring>
#include <fstream>
#include <string>

#include "bench/bench_cases.h"
#include "bench/peak_memory.h"
#include "bench/score_generator.h"
#include "convert/conversion.h"
#include "vsqx/com_apartment.h"
#ifdef _WIN32
#include "bench/msxml_load.h"
#else
#include <pugixml.hpp>
#endif

namespace {

using namespace quorvane;
using namespace quorvane::bench;

#ifdef _WIN32
const char kBuild[] = "Windows";
const char kLoadName[] = "MSXML load(path)";
bool LoadOnce(const std::string& path) { return LoadScoreWithMsxmlOnce(path); }
#else
const char kBuild[] = "native";
const char kLoadName[] = "pugixml load_file";
// pugixml alone with its default options, which skip the DOCTYPE.
bool LoadOnce(const std::string& path) {
  return static_cast<bool>(pugi::xml_document().load_file(path.c_str()));
}
#endif

bool Convert(const std::string& input, const std::string& output, std::string* reason) {
  return ConvertSequenceFile(input.c_str(), output.c_str(), ConversionSettings(), reason);
}

// The child's one operation; the figures it prints are its own.
int RunPeak(const std::string& mode, const std::string& input, const std::string& output) {
  std::string reason;
  if (mode == "convert") {
    if (!Convert(input, output, &reason)) return 1;
  } else if (mode == "load") {
    if (!LoadOnce(input)) return 1;
  } else if (mode != "idle") {
    return 2;
  }
  PrintOwnMeasure();
  return 0;
}

using Clock = std::chrono::steady_clock;

void KeepFastest(double* best, double seconds) {
  if (*best < 0 || seconds < *best) *best = seconds;
}

void KeepSmallest(long* best, long kb) {
  if (*best < 0 || kb < *best) *best = kb;
}

struct Figures {
  double convert = -1, load = -1;                               // seconds, in this process
  double fresh_convert = -1, fresh_load = -1, fresh_idle = -1;  // processor seconds of a fresh process
  long peak_convert = -1, peak_load = -1, peak_idle = -1;
  std::string failure;  // why the conversion failed; empty when it did not
};

void TimeRounds(const std::string& input, const std::string& output, int runs, Figures* f) {
  for (int run = 0; run < runs; ++run) {
    Clock::time_point start = Clock::now();
    if (f->failure.empty()) {
      std::string reason;
      if (Convert(input, output, &reason)) {
        KeepFastest(&f->convert, std::chrono::duration<double>(Clock::now() - start).count());
      } else {
        f->failure = reason.empty() ? "(no reason given)" : reason;
        f->convert = -1;
      }
    }
    start = Clock::now();
    if (LoadOnce(input)) KeepFastest(&f->load, std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void MeasureFresh(const std::string& self, const std::string& input, const std::string& output, int runs,
                  Figures* f) {
  for (int run = 0; run < runs; ++run) {
    if (f->failure.empty()) {
      const ChildMeasure convert = MeasureChild(self, "convert", input, output);
      if (convert.peak_kb >= 0) {
        KeepFastest(&f->fresh_convert, convert.cpu_seconds);
        KeepSmallest(&f->peak_convert, convert.peak_kb);
      }
    }
    const ChildMeasure load = MeasureChild(self, "load", input, output);
    if (load.peak_kb >= 0) {
      KeepFastest(&f->fresh_load, load.cpu_seconds);
      KeepSmallest(&f->peak_load, load.peak_kb);
    }
    const ChildMeasure idle = MeasureChild(self, "idle", input, output);
    if (idle.peak_kb >= 0) {
      KeepFastest(&f->fresh_idle, idle.cpu_seconds);
      KeepSmallest(&f->peak_idle, idle.peak_kb);
    }
  }
}

std::string Milliseconds(double seconds) {
  if (seconds < 0) return "failed";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds * 1e3);
  return text;
}

std::string Megabytes(long kb) {
  if (kb < 0) return "failed";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", kb / 1024.0);
  return text;
}

std::string Ratio(double a, double b) {
  if (a <= 0 || b <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", a / b);
  return text;
}

// A cold time: the fresh process's processor time less an idle start's.
double Cold(double fresh, double idle) { return fresh < 0 || idle < 0 ? -1 : fresh - idle; }

void PrintRow(int notes, std::size_t bytes, const Figures& f) {
  const double cold_convert = Cold(f.fresh_convert, f.fresh_idle),
               cold_load = Cold(f.fresh_load, f.fresh_idle);
  const long above_idle_convert = f.peak_convert < 0 || f.peak_idle < 0 ? -1 : f.peak_convert - f.peak_idle;
  const long above_idle_load = f.peak_load < 0 || f.peak_idle < 0 ? -1 : f.peak_load - f.peak_idle;
  std::printf(
      "| build | DOM | notes | score MB | warm convert ms | warm load ms | warm convert / load | cold "
      "convert ms "
      "| cold load ms | cold convert / load | peak convert MB | peak load MB | idle MB | peak convert / load "
      "| above idle convert / load |\n"
      "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  std::printf("| %s | %s | %d | %.2f | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", kBuild,
              kLoadName, notes, bytes / 1e6, Milliseconds(f.convert).c_str(), Milliseconds(f.load).c_str(),
              Ratio(f.convert, f.load).c_str(), Milliseconds(cold_convert).c_str(),
              Milliseconds(cold_load).c_str(), Ratio(cold_convert, cold_load).c_str(),
              Megabytes(f.peak_convert).c_str(), Megabytes(f.peak_load).c_str(),
              Megabytes(f.peak_idle).c_str(),
              Ratio(static_cast<double>(f.peak_convert), static_cast<double>(f.peak_load)).c_str(),
              Ratio(static_cast<double>(above_idle_convert), static_cast<double>(above_idle_load)).c_str());
}

bool WriteScore(int notes, const std::string& path, std::size_t* bytes) {
  const std::string score = MakeScoreDocument(notes);
  std::ofstream out(path, std::ios::binary);
  out << score;
  *bytes = score.size();
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  ComApartment com;
  if (argc == 5 && std::strcmp(argv[1], "--peak") == 0) return RunPeak(argv[2], argv[3], argv[4]);
  std::size_t bytes = 0;
  if (argc == 4 && std::strcmp(argv[1], "--write-score") == 0 && std::atoi(argv[2]) > 0) {
    return WriteScore(std::atoi(argv[2]), argv[3], &bytes) ? 0 : 1;
  }
  int notes = 20000;
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      notes = 2000;
      runs = 1;
    } else if (std::strncmp(argv[i], "--notes=", 8) == 0 && std::atoi(argv[i] + 8) > 0) {
      notes = std::atoi(argv[i] + 8);
    } else if (std::strncmp(argv[i], "--runs=", 7) == 0 && std::atoi(argv[i] + 7) > 0) {
      runs = std::atoi(argv[i] + 7);
    } else {
      std::fprintf(stderr,
                   "usage: score_bench [--quick] [--notes=N] [--runs=N]\n"
                   "       score_bench --write-score N PATH\n");
      return 2;
    }
  }
  const std::string folder = MakeBenchFolder();
  const std::string input = folder + "/score.musicxml";
  const std::string output = folder + "/score.vsq";
  if (!WriteScore(notes, input, &bytes)) {
    std::fprintf(stderr, "score_bench: cannot write %s\n", input.c_str());
    RemoveBenchFolder(folder);
    return 1;
  }
  Figures figures;
  TimeRounds(input, output, runs, &figures);
  MeasureFresh(argv[0], input, output, runs, &figures);
  RemoveBenchFolder(folder);
  PrintRow(notes, bytes, figures);
  bool failed = figures.load < 0 || figures.peak_load < 0 || figures.peak_idle < 0;
  if (failed) std::printf("\n%s of the score failed\n", kLoadName);
  if (!figures.failure.empty()) {
    std::printf("\nthe conversion failed: %s\n", figures.failure.c_str());
    failed = true;
  } else if (figures.peak_convert < 0) {
    std::printf("\nthe conversion in a fresh process failed\n");
    failed = true;
  }
  return failed ? 1 : 0;
}
