// vsqx2vsq natively: the arguments are bytes, handed on as they are.
#include <iostream>
#include <string>
#include <vector>

#include "cli/interrupt_cleanup.h"
#include "cli/vsqx2vsq_command.h"

int main(int argc, char** argv) {
  quorvane::InstallInterruptCleanup();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return quorvane::RunVsqx2Vsq(arguments, std::cout, std::cerr);
}
