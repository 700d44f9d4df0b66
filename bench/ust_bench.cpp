// The .ust benchmark: a generated UTAU song converted file to file beside its vsq4 twin, side by side.
//
//   ust_bench [--notes=N,N,...] [--runs=N]
//   ust_bench --peak convert|idle INPUT OUTPUT    (the fresh process that measures one conversion)
//
// Each size (default 10 000, 30 000, 100 000 and 300 000 sung notes) is
// written as a song and as its twin, which must convert to the same bytes;
// then both are converted in turn, --runs times (default 5), so that the noise
// of a shared machine meets both alike, and the fastest of each counts: warm,
// with the files and the heap the earlier rounds left. Then each conversion
// runs --runs times more in a fresh process (cold: its memory new, its caches
// shared with nothing before it), beside an idle start, which report their
// processor time (the fastest counts) and peak memory. The per-note times
// are the warm one, the cold one less the idle start's, and the warm song's
// two halves: its bytes in memory into the model, the model into the file.
// Figures are reported, never asserted.
#include <chrono>
#include <cstdio>
#include <cstdlib>  // std::atoi
#include <cstring>
#include <fstream>
#include <iterator>  // std::istreambuf_iterator
#include <string>
#include <vector>

#include "bench/bench_cases.h"
#include "bench/peak_memory.h"
#include "bench/ust_generator.h"
#include "convert/conversion.h"
#include "sequence/conversion_abandoned.h"
#include "ust/ust_reader.h"
#include "vsq/output_file.h"
#include "vsq/sequence_writer.h"

namespace {

using namespace quorvane;
using namespace quorvane::bench;

using Clock = std::chrono::steady_clock;

struct Files {
  std::string input, output;
  std::size_t bytes = 0;
};

Files Write(const std::string& folder, const std::string& name, const std::string& content) {
  Files files;
  files.input = folder + "/" + name;
  files.output = files.input + ".vsq";
  files.bytes = content.size();
  std::ofstream(files.input, std::ios::binary) << content;
  return files;
}

bool Convert(const std::string& input, const std::string& output) {
  std::string reason;
  if (ConvertVsqxFile(input.c_str(), output.c_str(), ConversionSettings(), &reason)) return true;
  std::fprintf(stderr, "conversion of %s failed: %s\n", input.c_str(), reason.c_str());
  return false;
}

// Seconds of one conversion; negative when it failed.
double TimeConversion(const Files& files) {
  const Clock::time_point start = Clock::now();
  if (!Convert(files.input, files.output)) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The model written to the output alone, as the driver writes it.
bool WriteModel(const Sequence& sequence, const std::string& output) {
  OutputFile* file = CreateOutputFile(output.c_str());
  if (file == nullptr) return false;
  bool written = true;
  try {
    WriteVsqSequence(sequence, file, ConversionSettings());
  } catch (const ConversionAbandoned& failure) {
    written = false;
    std::fprintf(stderr, "%s: %s\n", output.c_str(), failure.what());
  }
  return CloseOutputFile(file) && written;
}

int RunPeak(const std::string& mode, const std::string& input, const std::string& output) {
  if (mode == "convert") {
    if (!Convert(input, output)) return 1;
  } else if (mode != "idle") {
    return 2;
  }
  PrintOwnMeasure();
  return 0;
}

double Megabytes(long kb) { return kb / 1024.0; }

// The least processor time and the least peak of the runs so far.
void KeepLeast(ChildMeasure* least, const ChildMeasure& run) {
  if (least->cpu_seconds < 0 || run.cpu_seconds < least->cpu_seconds) least->cpu_seconds = run.cpu_seconds;
  if (least->peak_kb < 0 || run.peak_kb < least->peak_kb) least->peak_kb = run.peak_kb;
}

// What one size measured.
struct Row {
  int notes = 0;
  std::size_t song_bytes = 0, twin_bytes = 0;
  double song = -1, twin = -1, read = -1, write = -1;  // warm seconds, fastest of the runs
  ChildMeasure song_cold, twin_cold, idle;             // fresh processes, least of the runs
};

void KeepFastest(double* best, double seconds) {
  if (*best < 0 || seconds < *best) *best = seconds;
}

// Measures one size; false when a conversion failed or the two did not write the same bytes.
bool Measure(const std::string& folder, const std::string& self, int notes, int runs, Row* row) {
  const std::string stem = "song-" + std::to_string(notes);
  const Files song = Write(folder, stem + ".ust", MakeUstSong(notes));
  const Files twin = Write(folder, stem + ".twin.vsqx", MakeUstTwin(notes));
  row->notes = notes;
  row->song_bytes = song.bytes;
  row->twin_bytes = twin.bytes;
  if (!Convert(song.input, song.output) || !Convert(twin.input, twin.output) ||
      ReadAll(song.output) != ReadAll(twin.output)) {
    std::fprintf(stderr, "%d notes: the song and its twin do not convert alike\n", notes);
    return false;
  }
  // The song's two halves apart too: its bytes, in memory, into the model; the model into the file.
  const std::string bytes = ReadAll(song.input);
  for (int run = 0; run < runs; ++run) {
    const double s = TimeConversion(song), t = TimeConversion(twin);
    if (s < 0 || t < 0) return false;
    KeepFastest(&row->song, s);
    KeepFastest(&row->twin, t);
    Clock::time_point start = Clock::now();
    const Sequence sequence = ReadUstSequence(bytes);
    KeepFastest(&row->read, std::chrono::duration<double>(Clock::now() - start).count());
    start = Clock::now();
    if (!WriteModel(sequence, song.output)) return false;
    KeepFastest(&row->write, std::chrono::duration<double>(Clock::now() - start).count());
  }
  for (int run = 0; run < runs; ++run) {
    const ChildMeasure s = MeasureChild(self, "convert", song.input, song.output);
    const ChildMeasure t = MeasureChild(self, "convert", twin.input, twin.output);
    const ChildMeasure i = MeasureChild(self, "idle", song.input, song.output);
    if (s.peak_kb < 0 || t.peak_kb < 0 || i.peak_kb < 0) return false;
    KeepLeast(&row->song_cold, s);
    KeepLeast(&row->twin_cold, t);
    KeepLeast(&row->idle, i);
  }
  return true;
}

void PrintRow(const Row& r) {
  const double per_note = 1e6 / r.notes;
  std::printf("| %d | %.2f | %.2f | %.1f | %.1f | %.2f | %.1f | %.1f | %.2f |", r.notes, r.song_bytes / 1e6,
              r.twin_bytes / 1e6, r.song * 1e3, r.twin * 1e3, r.song / r.twin, r.song_cold.cpu_seconds * 1e3,
              r.twin_cold.cpu_seconds * 1e3, r.song_cold.cpu_seconds / r.twin_cold.cpu_seconds);
  std::printf(" %.3f | %.3f | %.3f | %.3f |", r.song * per_note,
              (r.song_cold.cpu_seconds - r.idle.cpu_seconds) * per_note, r.read * per_note,
              r.write * per_note);
  std::printf(
      " %.1f | %.1f | %.1f | %.2f | %.2f |\n", Megabytes(r.song_cold.peak_kb), Megabytes(r.twin_cold.peak_kb),
      Megabytes(r.idle.peak_kb), static_cast<double>(r.song_cold.peak_kb) / r.twin_cold.peak_kb,
      static_cast<double>(r.song_cold.peak_kb - r.idle.peak_kb) / (r.twin_cold.peak_kb - r.idle.peak_kb));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--peak") == 0) return RunPeak(argv[2], argv[3], argv[4]);
#ifdef _WIN32
  // The Windows build loads no document above its bound (about 96 000 notes of
  // this twin), so the twin's side stops below it there.
  std::vector<int> sizes = {10000, 30000, 90000};
#else
  std::vector<int> sizes = {10000, 30000, 100000, 300000};
#endif
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--notes=", 8) == 0) {
      sizes.clear();
      for (const std::string& size : SplitList(argv[i] + 8)) {
        if (std::atoi(size.c_str()) > 0) sizes.push_back(std::atoi(size.c_str()));
      }
    } else if (std::strncmp(argv[i], "--runs=", 7) == 0 && std::atoi(argv[i] + 7) > 0) {
      runs = std::atoi(argv[i] + 7);
    } else {
      std::fprintf(stderr, "usage: ust_bench [--notes=N,N,...] [--runs=N]\n");
      return 2;
    }
  }
  const std::string folder = MakeBenchFolder();
  bool failed = false;
  std::printf(
      "| sung notes | .ust MB | twin .vsqx MB | warm .ust ms | warm twin ms | warm .ust / twin | cold .ust "
      "ms "
      "| cold twin ms | cold .ust / twin | warm us per note | cold us per note | song into model us per note "
      "| model into VSQ us per note | peak .ust MB | peak twin MB | idle MB | peak .ust / twin "
      "| above idle .ust / twin |\n"
      "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const int notes : sizes) {
    Row row;
    if (Measure(folder, argv[0], notes, runs, &row)) {
      PrintRow(row);
    } else {
      std::printf("| %d | failed |\n", notes);
      failed = true;
    }
  }
  RemoveBenchFolder(folder);
  return failed ? 1 : 0;
}
