// Peak memory natively: a fresh process per measurement reads its own high-water mark and times.
//
// The child reports VmHWM itself rather than the parent reading wait4's
// maxrss: Linux carries the parent's peak across fork and exec into the latter.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>  // std::strtol
#include <cstring>

#include "bench/peak_memory.h"

namespace quorvane::bench {
namespace {

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

ChildMeasure MeasureChild(const std::string& program, const std::string& mode, const std::string& input,
                          const std::string& output) {
  const std::string command =
      Quoted(program) + " --peak " + Quoted(mode) + " " + Quoted(input) + " " + Quoted(output);
  ChildMeasure measure;
  std::FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return measure;
  if (std::fscanf(child, "%ld %lf", &measure.peak_kb, &measure.cpu_seconds) != 2) measure = ChildMeasure();
  if (pclose(child) != 0) measure = ChildMeasure();
  return measure;
}

void PrintOwnMeasure() {
  long peak_kb = -1;
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      if (std::strncmp(line, "VmHWM:", 6) == 0) peak_kb = std::strtol(line + 6, nullptr, 10);
    }
    std::fclose(status);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double seconds =
      usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::printf("%ld %.6f\n", peak_kb, seconds);
}

}  // namespace quorvane::bench
