// The conversion benchmark: generated songs of growing size converted and, side by side, only parsed.
//
//   conversion_bench [--quick] [--sizes=N,N,...] [--twin-rounds=N] [--no-memory] [Google Benchmark flags]
//   conversion_bench --write-songs N FOLDER     leaves the two songs of N notes in FOLDER
//   conversion_bench --peak MODE INPUT OUTPUT   one operation (convert, parse, pugixml), then its figures
//
// Every size is generated twice, as a vsq3 song and as its vsq4 twin, and
// both are measured in the same run; their conversions must write the same
// bytes; after the timings, the twins convert alternately (--twin-rounds,
// default 5) for their ratio. --quick converts two small songs (1 000 and 10 000 notes) once each,
// to check that the benchmark works and to set the Windows build's figure beside.
// After the timings, each conversion and each parse runs once more in a
// fresh process of its own, which reports its peak memory and processor
// time (a single run from cold, as the CLI and the plug-in do it), and a
// summary table follows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>  // std::atoi
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "bench/bench_cases.h"
#include "bench/peak_memory.h"
#include "vsqx/com_apartment.h"

namespace {

using namespace quorvane::bench;

bool failed = false;

// Keeps each benchmark's seconds per iteration while printing as usual.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) failed = true;
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      // With --benchmark_repetitions the fastest repetition stands: on a shared machine noise only adds.
      const double per_iteration = run.real_accumulated_time / static_cast<double>(run.iterations);
      const auto found = seconds.find(run.run_name.function_name);
      if (found == seconds.end() || per_iteration < found->second) {
        seconds[run.run_name.function_name] = per_iteration;
      }
    }
  }
  std::map<std::string, double> seconds;
};

void Measure(benchmark::State& state, const SongFiles* song, bool (*operation)(const SongFiles&)) {
  for (auto _ : state) {
    if (!operation(*song)) {
      state.SkipWithError("the operation failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * song->bytes));
  state.counters["notes"] = song->notes;
}

// The bare floor: pugixml alone, with its default options and none of the checks
// that make the native DOM refuse what the platform DOM refuses.
bool ParseWithPugixmlOnce(const SongFiles& song) {
  pugi::xml_document document;
  return static_cast<bool>(document.load_file(song.input.c_str()));
}

// The benchmark's name, which is also the key of its time: "convert/vsq4/10000".
std::string Key(const char* operation, const SongFiles& song) {
  return std::string(operation) + "/" + RevisionName(song.revision) + "/" + std::to_string(song.notes);
}

std::vector<int> ParseSizes(const char* list) {
  std::vector<int> sizes;
  for (const char* at = list; *at != '\0';) {
    sizes.push_back(std::atoi(at));
    const char* comma = std::strchr(at, ',');
    if (comma == nullptr) break;
    at = comma + 1;
  }
  return sizes;
}

// What the benchmark times, by the names the command line and the tables use.
const struct {
  const char* name;
  bool (*operation)(const SongFiles&);
} kOperations[] = {{"convert", ConvertOnce}, {"parse", ParseOnce}, {"pugixml", ParseWithPugixmlOnce}};

}  // namespace

int main(int argc, char** argv) {
  quorvane::ComApartment com;
  if (argc == 5 && std::strcmp(argv[1], "--peak") == 0) {
    SongFiles song;
    song.input = argv[3];
    song.output = argv[4];
    bool done = false;
    for (const auto& operation : kOperations) {
      if (std::strcmp(argv[2], operation.name) == 0) done = operation.operation(song);
    }
    if (!done) return 1;
    PrintOwnMeasure();
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--write-songs") == 0) {
    // Leaves the songs of one size in a folder, for comparing builds on the same files.
    const int notes = std::atoi(argv[2]);
    if (notes <= 0) return 2;
    PrepareSong(argv[3], notes, Revision::kVsq3);
    PrepareSong(argv[3], notes, Revision::kVsq4);
    return 0;
  }

  std::vector<int> sizes = {1000, 10000, 100000, 300000};
  bool quick = false;
  bool memory = true;
  int twin_rounds = 5;
  std::vector<char*> rest = {argv[0]};
  std::string min_time = "--benchmark_min_time=0.01";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
    } else if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
      sizes = ParseSizes(argv[i] + 8);
    } else if (std::strncmp(argv[i], "--twin-rounds=", 14) == 0 && std::atoi(argv[i] + 14) > 0) {
      twin_rounds = std::atoi(argv[i] + 14);
    } else if (std::strcmp(argv[i], "--no-memory") == 0) {
      memory = false;
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (quick) {
    sizes = {1000, 10000};
    twin_rounds = 1;
    rest.push_back(min_time.data());
  }
  int rest_count = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data())) return 2;

  const std::string folder = MakeBenchFolder();
  std::vector<SongFiles> songs;
  for (const int notes : sizes) {
    songs.push_back(PrepareSong(folder, notes, Revision::kVsq3));
    songs.push_back(PrepareSong(folder, notes, Revision::kVsq4));
  }
  // Each size's conversions and parses of both twins run next to each other, so the noise of a shared
  // machine hits them alike.
  for (std::size_t first = 0; first < songs.size(); first += 2) {
    for (const auto& operation : kOperations) {
      for (std::size_t twin = first; twin < first + 2; ++twin) {
        const SongFiles& song = songs[twin];
        benchmark::RegisterBenchmark(Key(operation.name, song).c_str(), Measure, &song, operation.operation)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
    }
  }
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (std::size_t first = 0; first < songs.size(); first += 2) {
    if (reporter.seconds.count(Key("convert", songs[first])) != 0 &&
        !SameOutput(songs[first], songs[first + 1])) {
      failed = true;
    }
  }

  std::vector<SizeResult> results;
  for (const SongFiles& song : songs) {
    SizeResult result;
    result.notes = song.notes;
    result.revision = song.revision;
    result.bytes = song.bytes;
    result.convert_seconds = reporter.seconds[Key("convert", song)];
    result.parse_seconds = reporter.seconds[Key("parse", song)];
    if (memory) {
      const ChildMeasure convert = MeasureChild(argv[0], "convert", song.input, song.output);
      const ChildMeasure parse = MeasureChild(argv[0], "parse", song.input, song.output);
      const ChildMeasure bare = MeasureChild(argv[0], "pugixml", song.input, song.output);
      result.peak_convert_kb = convert.peak_kb;
      result.peak_parse_kb = parse.peak_kb;
      result.peak_pugixml_kb = bare.peak_kb;
      result.fresh_convert_seconds = convert.cpu_seconds;
      result.fresh_parse_seconds = parse.cpu_seconds;
      result.fresh_pugixml_seconds = bare.cpu_seconds;
      if (convert.peak_kb < 0 || parse.peak_kb < 0 || bare.peak_kb < 0) failed = true;
    }
    results.push_back(result);
  }
  PrintSummary(results);
  // The twins once more, alternating conversion by conversion: the fairest figure for their ratio.
  std::vector<TwinTiming> twins;
  for (std::size_t first = 0; first < songs.size(); first += 2) {
    twins.push_back(TimeTwins(songs[first], songs[first + 1], twin_rounds));
    if (twins.back().vsq3_seconds < 0) failed = true;
  }
  PrintRevisionComparison(twins);
  std::printf(
      "\n| notes | song | pugixml alone ms | convert / pugixml alone | document load / pugixml alone "
      "|\n|---:|---|---:|---:|---:|\n");
  for (const SongFiles& song : songs) {
    const double bare = reporter.seconds[Key("pugixml", song)];
    const double convert = reporter.seconds[Key("convert", song)];
    const double parse = reporter.seconds[Key("parse", song)];
    if (bare > 0 && convert > 0) {
      std::printf("| %d | %s | %.1f | %.2f | %.2f |\n", song.notes, RevisionName(song.revision), bare * 1e3,
                  convert / bare, parse / bare);
    }
  }
  if (memory) {
    // The cold figures against pugixml's own parse of the same file, each in a process of its own.
    std::printf(
        "\n| notes | song | fresh convert ms | fresh pugixml alone ms | ratio | us per note | peak convert MB "
        "| peak pugixml alone MB | ratio |\n|---:|---|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const SizeResult& r : results) {
      if (r.fresh_convert_seconds <= 0 || r.fresh_pugixml_seconds <= 0 || r.peak_pugixml_kb <= 0) continue;
      std::printf("| %d | %s | %.0f | %.0f | %.2f | %.2f | %.0f | %.0f | %.2f |\n", r.notes,
                  RevisionName(r.revision), r.fresh_convert_seconds * 1e3, r.fresh_pugixml_seconds * 1e3,
                  r.fresh_convert_seconds / r.fresh_pugixml_seconds, r.fresh_convert_seconds * 1e6 / r.notes,
                  r.peak_convert_kb / 1024.0, r.peak_pugixml_kb / 1024.0,
                  static_cast<double>(r.peak_convert_kb) / r.peak_pugixml_kb);
    }
  }
  RemoveBenchFolder(folder);
  benchmark::Shutdown();
  if (failed) std::fprintf(stderr, "conversion_bench: a measured operation failed\n");
  return failed ? 1 : 0;
}
