// The .vpr benchmark: a project converted file to file, beside the floor of its inflate and RapidJSON's own
// parse.
//
//   vpr_bench [--notes=N,N,...] [--runs=N] [--project=PATH,...]
//   vpr_bench --peak convert|parse|idle INPUT OUTPUT    (the fresh process that measures one operation)
//
// Each project (the generated ones of --notes, default 100 000, and every
// --project file) is timed, fastest of --runs (default 5) each, operation by
// operation in turn so that the noise of a shared machine meets all alike:
// reading the file and inflating its project entry (with the CRC check), then
// RapidJSON's own DOM parse of the inflated document with its default flags
// and its SAX reader with a handler that does nothing (in place, numbers as
// text, UTF-8 checked: the work of the conversion's own JSON reader), the conversion's two halves
// (the JSON into the model, the model into the VSQ file) and the whole conversion. Then each of the
// conversion, read + inflate + DOM parse, and an idle start runs once in a
// fresh process that reports its peak memory. Last, projects with keys a
// hostile author writes are read beside a control of the same size (see
// HostileCases). Figures are reported, never asserted.
#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>  // std::atoi
#include <cstring>
#include <fstream>
#include <iterator>  // std::istreambuf_iterator
#include <string>
#include <utility>  // std::move
#include <vector>

#include "bench/bench_cases.h"
#include "bench/peak_memory.h"
#include "bench/project_generator.h"
#include "convert/conversion.h"
#include "convert/path_name.h"
#include "sequence/conversion_abandoned.h"
#include "support/key_flood.h"
#include "vpr/vpr_reader.h"
#include "vpr/zip_entry.h"
#include "vsq/output_file.h"
#include "vsq/sequence_writer.h"

namespace {

using namespace quorvane;
using namespace quorvane::bench;

struct Project {
  std::string label;
  std::string input;
  std::string output;
  std::size_t archive_bytes = 0;
  std::size_t json_bytes = 0;
};

bool ReadFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool InflatedFrom(const Project& project, const std::string& archive, std::string* json) {
  std::string reason;
  if (ReadArchiveEntry(archive.data(), archive.size(), kProjectEntry, json, &reason)) return true;
  std::fprintf(stderr, "%s: %s\n", project.input.c_str(), reason.c_str());
  return false;
}

bool Inflated(const Project& project, std::string* json) {
  std::string archive;
  return ReadFile(project.input, &archive) && InflatedFrom(project, archive, json);
}

bool InflateOnce(const Project& project) {
  std::string json;
  return Inflated(project, &json);
}

bool DomParse(const std::string& json) {
  rapidjson::Document document;
  document.Parse(json.data(), json.size());
  return !document.HasParseError();
}

// In place, as the conversion reads: text is overwritten.
bool SaxParse(std::string* text) {
  rapidjson::Reader reader;
  rapidjson::BaseReaderHandler<> handler;
  rapidjson::InsituStringStream stream(&(*text)[0]);
  constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag |
                              rapidjson::kParseInsituFlag;
  return !reader.Parse<kFlags>(stream, handler).IsError();
}

bool ConvertProject(const Project& project) {
  std::string reason;
  if (ConvertSequenceFile(project.input.c_str(), project.output.c_str(), ConversionSettings(), &reason))
    return true;
  std::fprintf(stderr, "conversion of %s failed: %s\n", project.input.c_str(), reason.c_str());
  return false;
}

// The child's one operation; the figures it prints are its own.
int RunPeak(const std::string& mode, const std::string& input, const std::string& output) {
  Project project;
  project.input = input;
  project.output = output;
  bool done = true;
  if (mode == "convert") {
    done = ConvertProject(project);
  } else if (mode == "parse") {
    std::string json;
    done = Inflated(project, &json) && DomParse(json);
  } else if (mode != "idle") {
    return 2;
  }
  if (!done) return 1;
  PrintOwnMeasure();
  return 0;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Timing {
  double inflate = -1, dom = -1, sax = -1, read = -1, write = -1, convert = -1;
};

// The model is written to the output alone, as the driver writes it.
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

void KeepFastest(double* best, double seconds) {
  if (*best < 0 || seconds < *best) *best = seconds;
}

// Fastest of runs for each operation, the operations taken in turn in every run.
bool TimeProject(const Project& project, int runs, Timing* timing) {
  std::string json;
  if (!Inflated(project, &json)) return false;
  for (int run = 0; run < runs; ++run) {
    Clock::time_point start = Clock::now();
    if (!InflateOnce(project)) return false;
    KeepFastest(&timing->inflate, Seconds(start));
    start = Clock::now();
    if (!DomParse(json)) return false;
    KeepFastest(&timing->dom, Seconds(start));
    {
      std::string text = json;
      start = Clock::now();
      if (!SaxParse(&text)) return false;
      KeepFastest(&timing->sax, Seconds(start));
    }
    {
      std::string text = json;  // the read overwrites its text
      start = Clock::now();
      const Sequence sequence = ReadVprProject(std::move(text));
      KeepFastest(&timing->read, Seconds(start));
      start = Clock::now();
      if (!WriteModel(sequence, project.output)) return false;
      KeepFastest(&timing->write, Seconds(start));
    }
    start = Clock::now();
    if (!ConvertProject(project)) return false;
    KeepFastest(&timing->convert, Seconds(start));
  }
  return true;
}

double Megabytes(double kb) { return kb / 1024.0; }

// A project whose JSON holds a hostile value under a key that is never read,
// beside a control of the same size that should cost the same.
struct HostileCase {
  std::string label;
  std::string hostile;
  std::string control;
};

std::string UnderUnreadKey(const std::string& value) {
  const std::string project = MakeProjectJson(1000);
  return "{\"unread\":" + value + "," + project.substr(1);
}

std::string ArrayOf(const std::vector<std::string>& values) {
  std::string out = "[";
  for (const std::string& value : values) out += (out.size() > 1 ? "," : "") + value;
  return out + "]";
}

// Keys that share one std::hash value against random keys of their length;
// one big object followed by many small ones against the same objects with
// the big one last (a table carried from object to object pays for the big
// one at every small one).
std::vector<HostileCase> HostileCases() {
  std::vector<HostileCase> cases;
  const std::vector<std::string> flood = testing::KeysOfOneHash(16384);
  cases.push_back(
      {"16384 keys of one hash value / random keys", UnderUnreadKey(testing::ObjectOfKeys(flood)),
       UnderUnreadKey(testing::ObjectOfKeys(testing::RandomKeys(flood.size(), flood[0].size())))});
  const std::vector<std::string> keys = testing::RandomKeys(131072 + 17, 8);
  std::vector<std::string> objects(10000, testing::ObjectOfKeys({keys.end() - 17, keys.end()}));
  const std::string big = testing::ObjectOfKeys({keys.begin(), keys.end() - 17});
  std::vector<std::string> big_first = objects, big_last = objects;
  big_first.insert(big_first.begin(), big);
  big_last.push_back(big);
  cases.push_back({"131072 keys, then 10000 objects of 17 / the big object last",
                   UnderUnreadKey(ArrayOf(big_first)), UnderUnreadKey(ArrayOf(big_last))});
  return cases;
}

// Reads the JSON into the model; false with the reason printed when the read failed.
bool ReadTimed(const std::string& json, double* best) {
  std::string text = json;  // the read overwrites its text
  const Clock::time_point start = Clock::now();
  const Sequence sequence = ReadVprProject(std::move(text));
  KeepFastest(best, Seconds(start));
  if (sequence.stop.reason.empty()) return true;
  std::fprintf(stderr, "a hostile case failed: %s\n", sequence.stop.reason.c_str());
  return false;
}

bool PrintHostileCases(int runs) {
  std::printf(
      "\n| hostile keys / control | JSON MB | hostile ms | control ms | hostile / control |\n"
      "|---|---:|---:|---:|---:|\n");
  bool failed = false;
  for (const HostileCase& test : HostileCases()) {
    double hostile = -1, control = -1;
    bool read = true;
    for (int run = 0; run < runs && read; ++run) {  // in turn, so that the noise meets both alike
      read = ReadTimed(test.hostile, &hostile) && ReadTimed(test.control, &control);
    }
    if (!read) {
      std::printf("| %s | failed |\n", test.label.c_str());
      failed = true;
      continue;
    }
    std::printf("| %s | %.2f | %.1f | %.1f | %.2f |\n", test.label.c_str(), test.hostile.size() / 1e6,
                hostile * 1e3, control * 1e3, hostile / control);
    std::fflush(stdout);
  }
  return !failed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--peak") == 0) return RunPeak(argv[2], argv[3], argv[4]);
  std::vector<int> sizes = {100000};
  std::vector<std::string> files;
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--notes=", 8) == 0) {
      sizes.clear();
      for (const std::string& size : SplitList(argv[i] + 8)) {
        if (std::atoi(size.c_str()) > 0) sizes.push_back(std::atoi(size.c_str()));
      }
    } else if (std::strncmp(argv[i], "--runs=", 7) == 0 && std::atoi(argv[i] + 7) > 0) {
      runs = std::atoi(argv[i] + 7);
    } else if (std::strncmp(argv[i], "--project=", 10) == 0) {
      for (const std::string& file : SplitList(argv[i] + 10)) files.push_back(file);
    } else {
      std::fprintf(stderr, "usage: vpr_bench [--notes=N,N,...] [--runs=N] [--project=PATH,...]\n");
      return 2;
    }
  }
  const std::string folder = MakeBenchFolder();
  std::vector<Project> projects;
  for (const int notes : sizes) {
    Project project;
    project.label = std::to_string(notes) + " notes, generated";
    project.input = folder + "/project-" + std::to_string(notes) + ".vpr";
    const std::string archive = MakeProjectArchive(notes);
    std::ofstream(project.input, std::ios::binary) << archive;
    projects.push_back(project);
  }
  for (const std::string& file : files) {
    Project project;
    project.label = file.substr(FileNameStart<char>(file, "/\\"));
    project.input = file;
    projects.push_back(project);
  }

  bool failed = false;
  std::printf(
      "| project | archive MB | JSON MB | read + inflate ms | DOM parse ms | SAX parse ms | JSON into model "
      "ms "
      "| model into VSQ ms | convert ms "
      "| convert / (inflate + DOM) | convert / (inflate + SAX) | peak convert MB | peak inflate + DOM MB "
      "| idle MB | (peak convert - idle) / JSON |\n"
      "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  const std::string self = argv[0];
  for (std::size_t i = 0; i < projects.size(); ++i) {
    Project& project = projects[i];
    project.output = folder + "/out-" + std::to_string(i) + ".vsq";
    std::string archive, json;
    if (!ReadFile(project.input, &archive) || !InflatedFrom(project, archive, &json)) {
      std::printf("| %s | failed |\n", project.label.c_str());
      failed = true;
      continue;
    }
    project.archive_bytes = archive.size();
    project.json_bytes = json.size();
    archive.clear();
    archive.shrink_to_fit();
    json.clear();
    json.shrink_to_fit();
    Timing t;
    const ChildMeasure convert = MeasureChild(self, "convert", project.input, project.output);
    const ChildMeasure parse = MeasureChild(self, "parse", project.input, project.output);
    const ChildMeasure idle = MeasureChild(self, "idle", project.input, project.output);
    if (!TimeProject(project, runs, &t) || convert.peak_kb < 0 || parse.peak_kb < 0 || idle.peak_kb < 0) {
      std::printf("| %s | failed |\n", project.label.c_str());
      failed = true;
      continue;
    }
    std::printf(
        "| %s | %.2f | %.2f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.2f | %.2f | %.1f | %.1f | %.1f | "
        "%.2f |\n",
        project.label.c_str(), project.archive_bytes / 1e6, project.json_bytes / 1e6, t.inflate * 1e3,
        t.dom * 1e3, t.sax * 1e3, t.read * 1e3, t.write * 1e3, t.convert * 1e3,
        t.convert / (t.inflate + t.dom), t.convert / (t.inflate + t.sax), Megabytes(convert.peak_kb),
        Megabytes(parse.peak_kb), Megabytes(idle.peak_kb),
        (convert.peak_kb - idle.peak_kb) * 1024.0 / project.json_bytes);
    std::fflush(stdout);
  }
  RemoveBenchFolder(folder);
  if (!PrintHostileCases(runs)) failed = true;
  return failed ? 1 : 0;
}
