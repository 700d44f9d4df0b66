// vsqx2vsq: converts .vsqx documents into VSQ files from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/com_session.h"

int main(int argc, char** argv) {
  const quorvane::ComSession com;  // the DOM needs COM on Windows; a no-op elsewhere
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return quorvane::RunVsqx2Vsq(arguments, std::cout, std::cerr);
}
