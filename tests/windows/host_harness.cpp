// Plays the host around Quorvane.hmp in a real Windows process: loads it, opens real Open dialogs, checks
// what comes back.
//
// Usage: host_harness SCENARIO, run from a folder that holds the harness,
// Quorvane.hmp (and its ini, if the scenario wants one), an empty "audiotemp"
// folder (but for no_audiotemp), song.vsqx, SONG_CAPS.VSQX, a%20b.vsqx,
// c%20d.vsqx, a name in code page 932, pair.vsqx\a.vsqx and pair.vsqx\b.vsqx
// (all the same document), broken.vsqx and "a b.vsqx" (a broken one), and the
// reference conversions of the song: expected.vsq for this run's settings and
// other.vsq for the other settings.
#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>
#include <objbase.h>  // CoInitializeEx

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_driver.h"

namespace {

using harness::DialogScript;
using harness::RunOpenDialog;

// "ファイルの読み込みに失敗しました。" in code page 932.
const char kFailureText[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x93\xc7\x82\xdd\x8d\x9e"
    "\x82\xdd\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd"
    "\x81\x42";
const char kDialogTitle[] = "Harness Open";
// The host's list: a sequence pair and an "all files" pair.
const char kHostFilter[] = "VSQ File (*.vsq)\0*.vsq\0All Files (*.*)\0*.*\0";
const std::vector<std::string> kHostFilterEntries = {"VSQ File (*.vsq)", "All Files (*.*)"};
const std::vector<std::string> kHookedFilterEntries = {"VSQ File (*.vsq)", "VOCALOID3 Sequence (*.vsqx)",
                                                       "All Files (*.*)"};

int g_checks = 0;
int g_failures = 0;

bool Check(bool ok, const std::string& what) {
  ++g_checks;
  if (!ok) ++g_failures;
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  std::fflush(stdout);
  return ok;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : " | ") + item;
  return text;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string HarnessFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\'));
}

const std::string& Folder() {
  static const std::string folder = HarnessFolder();
  return folder;
}

std::string InFolder(const std::string& name) { return Folder() + "\\" + name; }

std::vector<std::string> AudiotempFiles() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(InFolder("audiotemp\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0) {
      names.push_back(found.cFileName);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

using PluginFunction = int(__cdecl*)();
using MainWndProcFunction = int(__cdecl*)(const std::int32_t*, std::uint32_t, std::uint32_t, std::uint32_t);

struct Plugin {
  HMODULE module = nullptr;
  PluginFunction initialize = nullptr;
  PluginFunction finalize = nullptr;
  PluginFunction plugin_type = nullptr;
  PluginFunction plugin_version = nullptr;
  MainWndProcFunction main_wnd_proc = nullptr;
};

template <typename Function>
Function Export(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// One dialog call as the host makes it.
struct DialogCall {
  char file[MAX_PATH] = "";
  char title[64] = "";
  OPENFILENAMEA dialog = {};

  explicit DialogCall(const char* default_extension) {
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFilter = kHostFilter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.lpstrFileTitle = title;
    dialog.nMaxFileTitle = sizeof title;
    dialog.lpstrInitialDir = Folder().c_str();
    dialog.lpstrTitle = kDialogTitle;
    dialog.lpstrDefExt = default_extension;
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  }
};

class Harness {
 public:
  // Reads GetOpenFileNameA's first bytes, then loads the plug-in beside the harness.
  bool Load() {
    HMODULE comdlg32 = LoadLibraryA("comdlg32.dll");
    entry_ = reinterpret_cast<const unsigned char*>(GetProcAddress(comdlg32, "GetOpenFileNameA"));
    if (!Check(entry_ != nullptr, "GetOpenFileNameA found")) return false;
    std::memcpy(original_entry_, entry_, sizeof original_entry_);
    return LoadPlugin();
  }

  bool LoadPlugin() {
    plugin_ = Plugin();
    plugin_.module = LoadLibraryA(InFolder("Quorvane.hmp").c_str());
    if (!Check(plugin_.module != nullptr, "Quorvane.hmp loads")) return false;
    plugin_.initialize = Export<PluginFunction>(plugin_.module, "Initialize");
    plugin_.finalize = Export<PluginFunction>(plugin_.module, "Finalize");
    plugin_.plugin_type = Export<PluginFunction>(plugin_.module, "GetPluginType");
    plugin_.plugin_version = Export<PluginFunction>(plugin_.module, "GetPluginVersion");
    plugin_.main_wnd_proc = Export<MainWndProcFunction>(plugin_.module, "MainWndProc");
    return Check(plugin_.initialize && plugin_.finalize && plugin_.plugin_type && plugin_.plugin_version &&
                     plugin_.main_wnd_proc,
                 "the five exports are there");
  }

  // As a host that forgets Finalize: the module goes, whatever it left behind.
  bool Unload() {
    const bool freed = FreeLibrary(plugin_.module) != 0;
    plugin_ = Plugin();
    return freed;
  }

  const Plugin& plugin() const { return plugin_; }

  bool EntryIsOriginal(const unsigned char* bytes) const {
    return std::memcmp(bytes, original_entry_, sizeof original_entry_) == 0;
  }
  bool EntryIsJump() const { return entry_[0] == 0xE9 && !EntryIsOriginal(entry_); }
  bool EntryIsOriginal() const { return EntryIsOriginal(entry_); }

  // Runs one dialog in which the user types path (empty: cancels), after
  // picking the file type entry script->chosen_filter if that is set.
  BOOL Open(DialogCall* call, const std::string& path, DialogScript* script) {
    script->dialog_title = kDialogTitle;
    script->typed_path = path;
    script->entry = entry_;
    return RunOpenDialog(&call->dialog, script);
  }

  int Command(std::int32_t host_state, std::uint32_t message, std::uint32_t wparam) {
    return plugin_.main_wnd_proc(&host_state, 0, message, wparam);
  }

 private:
  Plugin plugin_;
  const unsigned char* entry_ = nullptr;
  unsigned char original_entry_[5] = {};
};

void CheckNoBox(const DialogScript& script, const std::string& round) {
  Check(script.box_captions.empty(), round + ": no message box (saw " + Joined(script.box_texts) + ")");
}

void CheckDialogRan(const DialogScript& script, const std::string& round) {
  Check(script.dialog_seen && !script.gave_up, round + ": the dialog appeared and the user got through it");
}

// The dialog's result names a fresh VMxxxxxxxx.mid in audiotemp that equals the reference.
void CheckConvertedResult(const DialogCall& call, const std::string& expected_file,
                          const std::string& round) {
  const std::string path = call.file;
  const std::string prefix = InFolder("audiotemp\\VM");
  bool well_formed = path.size() == prefix.size() + 12 && path.compare(0, prefix.size(), prefix) == 0 &&
                     path.compare(path.size() - 4, 4, ".mid") == 0;
  for (std::size_t i = prefix.size(); well_formed && i < prefix.size() + 8; ++i) {
    well_formed = std::strchr("0123456789abcdef", path[i]) != nullptr;
  }
  Check(well_formed,
        round + ": lpstrFile is a VMxxxxxxxx.mid in audiotemp beside the harness (" + path + ")");
  const std::size_t name_offset = Folder().size() + 11;
  Check(call.dialog.nFileOffset == name_offset, round + ": nFileOffset " +
                                                    std::to_string(call.dialog.nFileOffset) + ", expected " +
                                                    std::to_string(name_offset));
  Check(call.dialog.nFileExtension == name_offset + 11, round + ": nFileExtension " +
                                                            std::to_string(call.dialog.nFileExtension) +
                                                            ", expected " + std::to_string(name_offset + 11));
  Check(path.size() > name_offset && std::string(call.title) == path.substr(name_offset),
        round + ": lpstrFileTitle is the file name (" + call.title + ")");
  Check(call.dialog.lpstrFilter == kHostFilter, round + ": lpstrFilter is the host's list again");
  const std::string expected = ReadFileBytes(InFolder(expected_file));
  Check(!expected.empty() && ReadFileBytes(path) == expected, round + ": the file equals " + expected_file);
}

// A converted round: the vsqx pair offered, the song converted, the result as the host expects it.
bool ConvertSong(Harness& harness, const std::string& typed, DialogCall* call, const std::string& round,
                 int chosen_filter = -1) {
  DialogScript script;
  script.chosen_filter = chosen_filter;
  const BOOL result = harness.Open(call, InFolder(typed), &script);
  CheckDialogRan(script, round);
  Check(script.filters == kHookedFilterEntries, round + ": the dialog lists " + Joined(script.filters));
  Check(harness.EntryIsOriginal(script.entry_while_open),
        round + ": the patch is lifted while the dialog is open");
  Check(result == TRUE, round + ": the result is TRUE");
  CheckNoBox(script, round);
  CheckConvertedResult(*call, "expected.vsq", round);
  // The song converts differently with the other settings, so equality shows which were used.
  Check(ReadFileBytes(call->file) != ReadFileBytes(InFolder("other.vsq")),
        round + ": the file differs from other.vsq");
  return result == TRUE;
}

// With the patch off the process's dialog is the plain one again.
void CheckPlainDialog(Harness& harness, const std::string& round) {
  DialogCall call("vsq");
  DialogScript script;
  const BOOL result = harness.Open(&call, InFolder("song.vsqx"), &script);
  CheckDialogRan(script, round);
  Check(script.filters == kHostFilterEntries,
        round + ": the host's filters only (" + Joined(script.filters) + ")");
  Check(result == TRUE && std::string(call.file) == InFolder("song.vsqx"),
        round + ": the chosen .vsqx comes back unconverted");
  CheckNoBox(script, round);
}

// Deletes the converted file as the host does before it opens the next one.
void Release(Harness& harness) { harness.Command(1, WM_COMMAND, 0xE101); }

void ScenarioConvert(Harness& harness) {
  {
    DialogCall call("vsq");
    if (ConvertSong(harness, "song.vsqx", &call, "vsq dialog")) {
      const std::string path = call.file;
      Check(harness.Command(0, WM_COMMAND, 0x8012) == 0 && FileExists(path),
            "command 0x8012 with the host's integer at 0 deletes nothing");
      Check(harness.Command(1, WM_COMMAND, 0xE102) == 0 && FileExists(path),
            "command 0xE102 deletes nothing");
      Check(harness.Command(1, WM_SYSCOMMAND, 0x8012) == 0 && FileExists(path),
            "another message with 0x8012 deletes nothing");
      Check(harness.Command(1, WM_COMMAND, 0x8012) == 0 && !FileExists(path),
            "command 0x8012 deletes the file");
    }
  }
  {
    DialogCall call("mid");
    if (ConvertSong(harness, "SONG_CAPS.VSQX", &call, "mid dialog, .VSQX in capitals")) {
      const std::string path = call.file;
      Check(harness.Command(7, WM_COMMAND, 0x0001E101) == 0 && !FileExists(path),
            "command 0xE101 with a high word set deletes the file");
    }
  }
  {
    DialogCall call("vsq");
    if (ConvertSong(harness, "song4.vsqx", &call, "vsq dialog, the song as a VOCALOID4 document")) {
      Check(harness.Command(1, WM_COMMAND, 0x8012) == 0 && !FileExists(call.file),
            "command 0x8012 deletes the file");
    }
  }
  Check(AudiotempFiles().empty(), "audiotemp is empty (" + Joined(AudiotempFiles()) + ")");
}

// A round that must end in the one failure message and the user's own .vsqx path.
void ExpectFailure(Harness& harness, DialogCall* call, const std::string& typed, const std::string& round) {
  DialogScript script;
  const std::string chosen = InFolder(typed);
  const BOOL result = harness.Open(call, chosen, &script);
  CheckDialogRan(script, round);
  Check(result == TRUE, round + ": the result is TRUE");
  Check(std::string(call->file) == chosen,
        round + ": lpstrFile is still the user's .vsqx (" + call->file + ")");
  Check(script.box_captions.size() == 1,
        round + ": one message box (" + std::to_string(script.box_captions.size()) + ")");
  if (!script.box_captions.empty()) {
    Check(script.box_captions[0] == "Quorvane", round + ": its caption is Quorvane");
    Check(script.box_texts[0] == kFailureText, round + ": its text is the failure message");
  }
  Check(AudiotempFiles().empty(), round + ": nothing left in audiotemp (" + Joined(AudiotempFiles()) + ")");
  Check(call->dialog.lpstrFilter == kHostFilter, round + ": lpstrFilter is the host's list again");
}

void ScenarioFailure(Harness& harness) {
  {
    DialogCall call("vsq");
    ExpectFailure(harness, &call, "broken.vsqx", "broken document");
  }
  {
    // Room for the user's path but not for the longer temporary one.
    DialogCall call("vsq");
    call.dialog.nMaxFile = static_cast<DWORD>(InFolder("song.vsqx").size() + 1);
    ExpectFailure(harness, &call, "song.vsqx", "lpstrFile too small for the temporary path");
  }
  {
    DialogCall call("mid");
    call.dialog.nMaxFileTitle = 14;  // the name needs 15 bytes with its NUL
    ExpectFailure(harness, &call, "song.vsqx", "lpstrFileTitle too small for the temporary name");
  }
}

void ScenarioPassThrough(Harness& harness) {
  const struct {
    const char* default_extension;
    const char* typed;
    const char* round;
  } rounds[] = {
      {"txt", "song.vsqx", "default extension txt"},
      {"VSQ", "song.vsqx", "default extension VSQ"},
      {nullptr, "song.vsqx", "no default extension"},
  };
  for (const auto& r : rounds) {
    DialogCall call(r.default_extension);
    DialogScript script;
    const BOOL result = harness.Open(&call, InFolder(r.typed), &script);
    const std::string round = r.round;
    CheckDialogRan(script, round);
    Check(script.filters == kHostFilterEntries,
          round + ": the dialog lists the host's filters only (" + Joined(script.filters) + ")");
    Check(result == TRUE && std::string(call.file) == InFolder(r.typed),
          round + ": the chosen path comes back as is");
    CheckNoBox(script, round);
    Check(AudiotempFiles().empty(), round + ": nothing converted");
  }
  {
    DialogCall call("vsq");
    DialogScript script;
    const BOOL result = harness.Open(&call, InFolder("expected.vsq"), &script);
    CheckDialogRan(script, "a .vsq chosen");
    Check(result == TRUE && std::string(call.file) == InFolder("expected.vsq"),
          "a .vsq chosen: the path comes back as is");
    Check(AudiotempFiles().empty(), "a .vsq chosen: nothing converted");
  }
  {
    DialogCall call("vsq");
    DialogScript script;
    const BOOL result = harness.Open(&call, "", &script);
    CheckDialogRan(script, "cancelled");
    Check(result == FALSE, "cancelled: the result is FALSE");
    Check(call.dialog.lpstrFilter == kHostFilter, "cancelled: lpstrFilter is the host's list again");
    CheckNoBox(script, "cancelled");
  }
}

void ScenarioSettings(Harness& harness) {
  DialogCall call("mid");
  if (ConvertSong(harness, "song.vsqx", &call, "ImportVEL=2 in the ini")) Release(harness);
}

void ScenarioUnloadWithoutFinalize(Harness& harness) {
  Check(harness.Unload(), "FreeLibrary without Finalize");
  Check(harness.EntryIsOriginal(), "after FreeLibrary the first five bytes are the original ones");
  CheckPlainDialog(harness, "after FreeLibrary");
  // Loaded again, the plug-in patches and converts as it did the first time.
  if (!harness.LoadPlugin()) return;
  Check(harness.plugin().initialize() == 1, "Initialize after loading again answers 1");
  Check(harness.EntryIsJump(), "after loading again GetOpenFileNameA starts with a jump");
  DialogCall call("vsq");
  if (ConvertSong(harness, "song.vsqx", &call, "loaded again")) Release(harness);
}

// What the host's own code does while its dialog is open, on the dialog's thread.
std::vector<PluginFunction> g_calls_in_dialog;

UINT_PTR CALLBACK CallInDialog(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (PluginFunction call : g_calls_in_dialog) call();
  }
  return 0;
}

void ScenarioFinalizeInDialog(Harness& harness) {
  const Plugin& plugin = harness.plugin();
  {
    g_calls_in_dialog = {plugin.finalize};
    DialogCall call("vsq");
    call.dialog.Flags |= OFN_ENABLEHOOK;
    call.dialog.lpfnHook = CallInDialog;
    if (ConvertSong(harness, "song.vsqx", &call, "Finalize inside the dialog")) Release(harness);
    Check(harness.EntryIsOriginal(),
          "Finalize inside the dialog: the first five bytes are the original ones after it");
    CheckPlainDialog(harness, "after the dialog with Finalize inside");
  }
  Check(plugin.initialize() == 1 && harness.EntryIsJump(), "Initialize afterwards patches again");
  {
    // The removal asked for inside the dialog is called off by the Initialize after it.
    g_calls_in_dialog = {plugin.finalize, plugin.initialize};
    DialogCall call("mid");
    call.dialog.Flags |= OFN_ENABLEHOOK;
    call.dialog.lpfnHook = CallInDialog;
    if (ConvertSong(harness, "song.vsqx", &call, "Finalize, then Initialize inside the dialog"))
      Release(harness);
    Check(harness.EntryIsJump(), "Finalize, then Initialize inside the dialog: the patch stays");
  }
  g_calls_in_dialog.clear();
}

// Run on a thread without COM: the plug-in brings its own apartment and takes it away again.
void ScenarioNoCom(Harness& harness) {
  {
    DialogCall call("vsq");
    if (ConvertSong(harness, "song.vsqx", &call, "no COM on the host's thread")) Release(harness);
  }
  const HRESULT joined = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (!Check(joined == S_OK, "the conversion left the thread without COM, as it found it")) return;
  {
    DialogCall call("mid");
    if (ConvertSong(harness, "song.vsqx", &call, "a multithreaded host thread")) Release(harness);
  }
  Check(CoInitializeEx(nullptr, COINIT_MULTITHREADED) == S_FALSE,
        "the host's multithreaded apartment is still there after the conversion");
  CoUninitialize();
  CoUninitialize();
}

void ScenarioNoAudiotemp(Harness& harness) {
  const std::string audiotemp = InFolder("audiotemp");
  {
    // A file where the folder should be: no folder can be made there.
    std::ofstream(audiotemp, std::ios::binary) << "not a folder";
    DialogCall call("vsq");
    ExpectFailure(harness, &call, "song.vsqx", "a file named audiotemp");
    Check(ReadFileBytes(audiotemp) == "not a folder", "a file named audiotemp: the file is left as it was");
    DeleteFileA(audiotemp.c_str());
  }
  DialogCall call("vsq");
  if (ConvertSong(harness, "song.vsqx", &call, "no audiotemp folder")) Release(harness);
  const DWORD attributes = GetFileAttributesA(audiotemp.c_str());
  Check(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
        "no audiotemp folder: the plug-in made it");
}

void ScenarioFilterIndex(Harness& harness) {
  {
    DialogCall call("vsq");
    call.dialog.nFilterIndex = 2;
    DialogScript script;
    const BOOL result = harness.Open(&call, InFolder("expected.vsq"), &script);
    CheckDialogRan(script, "index 2");
    Check(script.shown_filter == "All Files (*.*)", "index 2: the dialog opens on " + script.shown_filter);
    Check(result == TRUE && call.dialog.nFilterIndex == 2,
          "index 2: the host gets " + std::to_string(call.dialog.nFilterIndex) + " back");
  }
  {
    DialogCall call("mid");
    call.dialog.nFilterIndex = 1;
    if (ConvertSong(harness, "song.vsqx", &call, "the vsqx entry picked", 1)) Release(harness);
    Check(call.dialog.nFilterIndex == 2, "the vsqx entry picked: the host gets " +
                                             std::to_string(call.dialog.nFilterIndex) +
                                             ", its all-files entry");
  }
}

// Names that MSXML would read as URLs (%20 is no space in a file name), and
// one outside ASCII, which the dialog answers in the system code page.
void ScenarioDocumentNames(Harness& harness) {
  const struct {
    const char* name;
    const char* round;
  } documents[] = {
      {"a%20b.vsqx", "a%20b.vsqx beside a b.vsqx"},
      {"c%20d.vsqx", "c%20d.vsqx alone"},
      {"\x8b\xc8.vsqx", "a name in code page 932"},
  };
  for (const auto& document : documents) {
    DialogCall call("vsq");
    if (ConvertSong(harness, document.name, &call, document.round)) Release(harness);
  }
}

void ScenarioMultiselect(Harness& harness) {
  {
    DialogCall call("vsq");
    call.dialog.Flags |= OFN_ALLOWMULTISELECT;
    // What the host's buffer held before: anything the answer does not end would read as more files.
    std::fill(call.file + 1, call.file + sizeof call.file, 'x');
    if (ConvertSong(harness, "song.vsqx", &call, "multi-select, one file")) {
      Check(call.file[std::strlen(call.file) + 1] == '\0',
            "multi-select, one file: an empty entry ends the answer");
      Release(harness);
    }
  }
  {
    const std::string folder = InFolder("pair.vsqx");
    DialogCall call("vsq");
    call.dialog.Flags |= OFN_ALLOWMULTISELECT;
    call.dialog.lpstrInitialDir = folder.c_str();
    DialogScript script;
    const BOOL result = harness.Open(&call, "\"a.vsqx\" \"b.vsqx\"", &script);
    const std::string round = "two files in a folder named pair.vsqx";
    CheckDialogRan(script, round);
    const std::string expected = folder + '\0' + "a.vsqx" + '\0' + "b.vsqx" + '\0' + '\0';
    Check(result == TRUE && std::string(call.file, expected.size()) == expected,
          round + ": the folder and both names come back unconverted");
    CheckNoBox(script, round);
    Check(AudiotempFiles().empty(), round + ": nothing converted");
  }
  {
    DialogCall call("vsq");
    call.dialog.Flags |= OFN_ALLOWMULTISELECT;
    call.dialog.nMaxFile = static_cast<DWORD>(InFolder("audiotemp\\VM00000000.mid").size() + 1);
    ExpectFailure(harness, &call, "song.vsqx", "multi-select, no room for the empty entry");
  }
}

// A fault in the plug-in ends the run at once, saying where, instead of
// waiting for a debugger that nobody attends.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* exception) {
  std::printf("FAIL: crashed with exception 0x%08lX at %p\n",
              static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode),
              exception->ExceptionRecord->ExceptionAddress);
  std::fflush(stdout);
  ExitProcess(3);
}

}  // namespace

int main(int argc, char** argv) {
  const std::map<std::string, std::function<void(Harness&)>> scenarios = {
      {"convert", ScenarioConvert},
      {"failure", ScenarioFailure},
      {"passthrough", ScenarioPassThrough},
      {"settings", ScenarioSettings},
      {"unload_without_finalize", ScenarioUnloadWithoutFinalize},
      {"finalize_in_dialog", ScenarioFinalizeInDialog},
      {"no_com", ScenarioNoCom},
      {"no_audiotemp", ScenarioNoAudiotemp},
      {"filter_index", ScenarioFilterIndex},
      {"document_names", ScenarioDocumentNames},
      {"multiselect", ScenarioMultiselect},
  };
  if (argc != 2 || scenarios.count(argv[1]) == 0) {
    std::string names;
    for (const auto& entry : scenarios) names += (names.empty() ? "" : "|") + entry.first;
    std::fprintf(stderr, "usage: host_harness %s\n", names.c_str());
    return 2;
  }
  const std::string scenario = argv[1];
  SetUnhandledExceptionFilter(ReportCrash);
  // Most hosts initialise COM on their thread; no_com plays one that does not.
  const bool host_com = scenario != "no_com";
  if (host_com) CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  Harness harness;
  if (!harness.Load()) return 1;
  const Plugin& plugin = harness.plugin();
  Check(plugin.plugin_type() == 28, "GetPluginType answers 28");
  Check(plugin.plugin_version() == 1, "GetPluginVersion answers 1");
  Check(harness.EntryIsOriginal(), "loading alone leaves GetOpenFileNameA as it was");
  Check(plugin.initialize() == 1, "Initialize answers 1");
  Check(harness.EntryIsJump(), "after Initialize GetOpenFileNameA starts with a jump");
  if (scenario == "passthrough") {
    // A host that initialises twice must not patch over its own patch.
    Check(plugin.initialize() == 1, "a second Initialize answers 1");
  }

  scenarios.at(scenario)(harness);

  Check(plugin.finalize() == 1, "Finalize answers 1");
  Check(harness.EntryIsOriginal(), "after Finalize the first five bytes are the original ones");
  CheckPlainDialog(harness, "after Finalize");
  Check(plugin.finalize() == 1, "a second Finalize answers 1");

  std::printf("host harness %s: %d checks, %d failed\n", scenario.c_str(), g_checks, g_failures);
  if (host_com) CoUninitialize();
  return g_failures == 0 ? 0 : 1;
}
