// vsqx2vsq on Windows: UTF-16 arguments taken as UTF-8, messages shown as
// UTF-16 on a console, and a console of its own kept open until Enter.
#include <fcntl.h>  // _O_BINARY
#include <io.h>     // _setmode
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <new>  // std::bad_alloc
#include <string>
#include <vector>

#include "vsqx/com_apartment.h"
#include "cli/console_rules.h"
#include "cli/interrupt_cleanup.h"
#include "cli/vsqx2vsq_command.h"
#include "text/wide_text_win32.h"
#include "cli/windows_console.h"

namespace {

int Run(int argc, wchar_t** argv) {
  using namespace quorvane;
  InstallInterruptCleanup();
  const ComApartment com;  // the DOM lives in an apartment, as it does inside the host
  // "-o -" writes VSQ bytes to standard output: no line-end translation.
  _setmode(_fileno(stdout), _O_BINARY);
  const std::unique_ptr<std::streambuf> out_console = MakeConsoleBuffer(STD_OUTPUT_HANDLE);
  const std::unique_ptr<std::streambuf> err_console = MakeConsoleBuffer(STD_ERROR_HANDLE);
  std::ostream out(out_console ? out_console.get() : std::cout.rdbuf());
  std::ostream err(err_console ? err_console.get() : std::cerr.rdbuf());
  // Files dropped onto the program in Explorer start it in a console of its
  // own, which would close with the last line unread.
  const bool owns_console = OwnsConsole(ConsoleProcessCount());

  int status = kExitSuccess;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc && status == kExitSuccess; ++i) {
    std::string argument;
    if (WideToUtf8(argv[i], &argument)) {
      arguments.push_back(argument);
    } else {
      err << "vsqx2vsq: argument " << i << " is not valid Unicode text\n";
      status = kExitUsage;
    }
  }
  if (status == kExitSuccess) {
    status = RunVsqx2Vsq(arguments, out, err, owns_console ? Summary::kAlways : Summary::kForSeveralInputs);
  }
  err.flush();
  if (owns_console) {
    out << ClosePrompt(GetACP()) << std::flush;
    WaitForEnter(GetStdHandle(STD_INPUT_HANDLE));
  }
  out.flush();
  return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("vsqx2vsq: out of memory\n", stderr);
    return quorvane::kExitConversionFailed;
  }
}
