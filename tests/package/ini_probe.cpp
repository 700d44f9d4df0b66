// Shows which switches the real plug-in took from the ini beside it: loads
// Quorvane.hmp from the given path, has it convert a song through a real Open
// dialog, and copies the converted file out, to be compared with vsqx2vsq's
// conversions under each setting.
//
// Usage: ini_probe PLUGIN SONG OUTPUT, run from a folder that holds an empty
// "audiotemp" folder (the host's).
#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>
#include <objbase.h>  // CoInitializeEx

#include <cstdint>
#include <cstdio>
#include <string>

#include "dialog_driver.h"

namespace {

const char kDialogTitle[] = "Probe Open";
const char kHostFilter[] = "VSQ File (*.vsq)\0*.vsq\0All Files (*.*)\0*.*\0";
constexpr std::uint32_t kReleaseCommand = 0x8012;

using PluginFunction = int(__cdecl*)();
using MainWndProcFunction = int(__cdecl*)(const std::int32_t*, std::uint32_t, std::uint32_t, std::uint32_t);

template <typename Function>
Function Export(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "ini_probe: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ini_probe PLUGIN SONG OUTPUT\n");
    return 2;
  }
  // The host initialises COM on its thread; the plug-in relies on that.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HMODULE plugin = LoadLibraryA(argv[1]);
  if (plugin == nullptr) return Fail(std::string("cannot load ") + argv[1]);
  const auto initialize = Export<PluginFunction>(plugin, "Initialize");
  const auto finalize = Export<PluginFunction>(plugin, "Finalize");
  const auto main_wnd_proc = Export<MainWndProcFunction>(plugin, "MainWndProc");
  if (!initialize || !finalize || !main_wnd_proc) return Fail("the plug-in lacks its exports");
  initialize();

  char file[MAX_PATH] = "";
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFilter = kHostFilter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  dialog.nMaxFile = sizeof file;
  dialog.lpstrTitle = kDialogTitle;
  dialog.lpstrDefExt = "vsq";
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  harness::DialogScript script;
  script.dialog_title = kDialogTitle;
  script.typed_path = argv[2];
  const BOOL chosen = harness::RunOpenDialog(&dialog, &script);

  int status = 0;
  if (!chosen || script.gave_up || !script.box_texts.empty()) {
    status = Fail("the song was not converted");
  } else if (!CopyFileA(file, argv[3], FALSE)) {
    status = Fail(std::string("cannot copy ") + file + " to " + argv[3]);
  }
  const std::int32_t host_state = 1;
  main_wnd_proc(&host_state, 0, WM_COMMAND, kReleaseCommand);
  finalize();
  CoUninitialize();
  return status;
}
