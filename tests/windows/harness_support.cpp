// What every host harness scenario shares: checks, the host folder, the plug-in's exports, one host dialog
// call and the rounds that convert or fail.
#include "harness_support.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace harness {

const char kFailureText[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x93\xc7\x82\xdd\x8d\x9e"
    "\x82\xdd\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd"
    "\x81\x42";
const char kDialogTitle[] = "Harness Open";
const char kHostFilter[] = "VSQ File (*.vsq)\0*.vsq\0All Files (*.*)\0*.*\0";
const std::vector<std::string> kHostFilterEntries = {"VSQ File (*.vsq)", "All Files (*.*)"};
const std::vector<std::string> kHookedFilterEntries = {"VSQ File (*.vsq)", "VOCALOID3 Sequence (*.vsqx)",
                                                       "VOCALOID5 Project (*.vpr)", "UTAU Sequence (*.ust)",
                                                       "MusicXML (*.musicxml;*.xml;*.mxl)", "All Files (*.*)"};

namespace {
int g_checks = 0;
int g_failures = 0;
}  // namespace

bool Check(bool ok, const std::string& what) {
  ++g_checks;
  if (!ok) ++g_failures;
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  std::fflush(stdout);
  return ok;
}

int CheckCount() { return g_checks; }
int FailureCount() { return g_failures; }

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

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {
std::string HarnessFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\'));
}

}  // namespace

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

std::string Ansi(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string ansi(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, -1, &ansi[0], size, nullptr, nullptr);
  ansi.pop_back();
  return ansi;
}

namespace {
template <typename Function>
Function Export(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
}  // namespace

bool LoadPluginModule(const std::string& name, Plugin* plugin) {
  *plugin = Plugin();
  plugin->module = LoadLibraryA(InFolder(name).c_str());
  if (!Check(plugin->module != nullptr, name + " loads")) return false;
  plugin->initialize = Export<PluginFunction>(plugin->module, "Initialize");
  plugin->finalize = Export<PluginFunction>(plugin->module, "Finalize");
  plugin->plugin_type = Export<PluginFunction>(plugin->module, "GetPluginType");
  plugin->plugin_version = Export<PluginFunction>(plugin->module, "GetPluginVersion");
  plugin->main_wnd_proc = Export<MainWndProcFunction>(plugin->module, "MainWndProc");
  return Check(plugin->initialize && plugin->finalize && plugin->plugin_type && plugin->plugin_version &&
                   plugin->main_wnd_proc,
               name + ": the five exports are there");
}

void Release(const Plugin& plugin) {
  std::int32_t host_state = 1;
  plugin.main_wnd_proc(&host_state, 0, WM_COMMAND, 0xE101);
}

DialogCall::DialogCall(const char* default_extension) {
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

bool Harness::Load() {
  HMODULE comdlg32 = LoadLibraryA("comdlg32.dll");
  entry_ = reinterpret_cast<const unsigned char*>(GetProcAddress(comdlg32, "GetOpenFileNameA"));
  if (!Check(entry_ != nullptr, "GetOpenFileNameA found")) return false;
  std::memcpy(original_entry_, entry_, sizeof original_entry_);
  return LoadPlugin();
}

bool Harness::LoadPlugin() { return LoadPluginModule("Quorvane.hmp", &plugin_); }

bool Harness::Unload() {
  const bool freed = FreeLibrary(plugin_.module) != 0;
  plugin_ = Plugin();
  return freed;
}

bool Harness::EntryIsOriginal(const unsigned char* bytes) const {
  return std::memcmp(bytes, original_entry_, sizeof original_entry_) == 0;
}

BOOL Harness::Open(DialogCall* call, const std::string& path, DialogScript* script, const char* title) {
  call->dialog.lpstrTitle = title;
  script->dialog_title = title;
  script->typed_path = path;
  script->entry = watched_ != nullptr ? watched_ : entry_;
  return RunOpenDialog(&call->dialog, script);
}

int Harness::Command(std::int32_t host_state, std::uint32_t message, std::uint32_t wparam) {
  return plugin_.main_wnd_proc(&host_state, 0, message, wparam);
}

void CheckNoBox(const DialogScript& script, const std::string& round) {
  Check(script.box_captions.empty(), round + ": no message box (saw " + Joined(script.box_texts) + ")");
}

void CheckDialogRan(const DialogScript& script, const std::string& round) {
  Check(script.dialog_seen && !script.gave_up, round + ": the dialog appeared and the user got through it");
}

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

bool ConvertSong(Harness& harness, const std::string& typed, DialogCall* call, const std::string& round,
                 int chosen_filter, const std::string& expected_file) {
  DialogScript script;
  script.chosen_filter = chosen_filter;
  const BOOL result = harness.Open(call, InFolder(typed), &script);
  CheckDialogRan(script, round);
  Check(script.filters == kHookedFilterEntries, round + ": the dialog lists " + Joined(script.filters));
  // So that a second dialog meanwhile, on any thread, is the plug-in's too.
  Check(harness.EntryIsJump(script.entry_while_open), round + ": the jump stays in place while the dialog is open");
  Check(result == TRUE, round + ": the result is TRUE");
  CheckNoBox(script, round);
  CheckConvertedResult(*call, expected_file, round);
  // The song converts differently with the other settings, so equality shows which were used.
  Check(ReadFileBytes(call->file) != ReadFileBytes(InFolder("other.vsq")),
        round + ": the file differs from other.vsq");
  return result == TRUE;
}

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

void Release(Harness& harness) { harness.Command(1, WM_COMMAND, 0xE101); }

void ExpectFailure(Harness& harness, DialogCall* call, const std::string& typed, const std::string& round,
                   const std::string& box_text) {
  DialogScript script;
  const std::string chosen = InFolder(typed);
  const std::vector<std::string> before = AudiotempFiles();
  const BOOL result = harness.Open(call, chosen, &script);
  CheckDialogRan(script, round);
  // A document handed back as TRUE would be read as a sequence.
  Check(result == FALSE, round + ": the result is FALSE, as for a cancelled dialog");
  Check(std::string(call->file) == chosen,
        round + ": lpstrFile is still the user's document (" + call->file + ")");
  Check(script.box_captions.size() == 1,
        round + ": one message box (" + std::to_string(script.box_captions.size()) + ")");
  if (!script.box_captions.empty()) {
    Check(script.box_captions[0] == "Quorvane", round + ": its caption is Quorvane");
    Check(script.box_texts[0].compare(0, box_text.size(), box_text) == 0,
          round + ": its text says why (" + script.box_texts[0] + ")");
  }
  Check(AudiotempFiles() == before, round + ": no file made in audiotemp (" + Joined(AudiotempFiles()) + ")");
  Check(call->dialog.lpstrFilter == kHostFilter, round + ": lpstrFilter is the host's list again");
}

}  // namespace harness
