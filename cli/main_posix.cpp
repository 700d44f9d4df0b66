// vsqx2vsq natively: the arguments are bytes, handed on as they are.
#include <cstdio>  // std::fputs
#include <iostream>
#include <new>  // std::bad_alloc
#include <string>
#include <vector>

#include "cli/interrupt_cleanup.h"
#include "cli/vsqx2vsq_command.h"

int main(int argc, char** argv) {
  quorvane::InstallInterruptCleanup();
  try {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return quorvane::RunVsqx2Vsq(arguments, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    std::fputs("vsqx2vsq: out of memory\n", stderr);
    return quorvane::kExitConversionFailed;
  }
}
