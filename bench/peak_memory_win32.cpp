// Peak memory on Windows: a fresh process per measurement reads its own peak working set and times.
#include <windows.h>
// after windows.h, whose types it uses
#include <psapi.h>

#include <cstdio>

#include "bench/peak_memory.h"

namespace quorvane::bench {

ChildMeasure MeasureChild(const std::string& program, const std::string& mode, const std::string& input,
                          const std::string& output) {
  // cmd.exe takes the whole line in one more pair of quotes.
  const std::string command =
      "\"\"" + program + "\" --peak " + mode + " \"" + input + "\" \"" + output + "\"\"";
  ChildMeasure measure;
  std::FILE* child = _popen(command.c_str(), "r");
  if (child == nullptr) return measure;
  if (std::fscanf(child, "%ld %lf", &measure.peak_kb, &measure.cpu_seconds) != 2) measure = ChildMeasure();
  if (_pclose(child) != 0) measure = ChildMeasure();
  return measure;
}

void PrintOwnMeasure() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  const long peak_kb = GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)
                           ? static_cast<long>(counters.PeakWorkingSetSize / 1024)
                           : -1;
  FILETIME created, exited, kernel, user;
  double seconds = -1;
  if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
    const auto ticks = [](const FILETIME& t) {
      return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    seconds = (ticks(kernel) + ticks(user)) / 1e7;
  }
  std::printf("%ld %.6f\n", peak_kb, seconds);
}

}  // namespace quorvane::bench
