// Peak memory and processor time of one measured operation, taken in a process of its own.
#pragma once

#include <string>

namespace quorvane::bench {

struct ChildMeasure {
  long peak_kb = -1;        // peak resident set; -1 when the child failed
  double cpu_seconds = -1;  // user and system time of the whole child
};

// Runs "program --peak MODE INPUT OUTPUT", which prints its own figures, and answers them.
ChildMeasure MeasureChild(const std::string& program, const std::string& mode, const std::string& input,
                          const std::string& output);

// Prints this process's figures as MeasureChild reads them.
void PrintOwnMeasure();

}  // namespace quorvane::bench
