// Plays the host around Quorvane.hmp in a real Windows process: loads it, opens real Open dialogs, checks
// what comes back.
//
// Usage: host_harness SCENARIO, run from a folder that holds the harness,
// Quorvane.hmp (and its ini, if the scenario wants one), an empty "audiotemp"
// folder (but for no_audiotemp), song.vsqx, SONG_CAPS.VSQX, a%20b.vsqx,
// c%20d.vsqx, a name in code page 932, song_as.VPR, pair.vsqx\a.vsqx and
// pair.vsqx\b.vsqx (all the same document), broken.vsqx and "a b.vsqx" (a
// broken one), and the reference conversions of the song: expected.vsq for
// this run's settings and other.vsq for the other settings. The vpr scenario
// also wants project.vpr and its conversion project.vsq, the ust scenario
// utau_song.UST and its conversion utau.vsq, the musicxml scenario
// score.musicxml, Score.XML (the same score), its conversion score.vsq and
// other.xml (no score); two_copies_* want a second copy of the plug-in,
// Quorvane-old.hmp.
#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>
#include <objbase.h>  // CoInitializeEx

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "foreign_hook.h"
#include "harness_support.h"

namespace {

using namespace harness;

// The plug-in's box for a temporary path the host's buffer cannot take, and
// for a dialog that outlived the plug-in's Finalize.
const wchar_t kPathTooLongText[] = L"変換したファイルのパスが長すぎて、エディタに渡せません。";
const wchar_t kClosedText[] =
    L"ダイアログを開いている間にプラグインが終了したため、ファイルを変換しませんでした。";
// The plug-in's box for an audiotemp folder it cannot make or write: then the folder and the system's reason.
const wchar_t kFolderText[] = L"変換したファイルを置くフォルダを作れないか、そこに書き込めません。\n";

// The system's words for an error code, in the system code page.
std::string SystemReason(DWORD error) {
  char text[512] = "";
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ')) --length;
  return std::string(text, length);
}

// How long a call from another thread may take before it counts as hung.
constexpr DWORD kHangMilliseconds = 30000;

DWORD WINAPI RunFunction(LPVOID parameter) {
  auto* function = static_cast<std::function<void()>*>(parameter);
  (*function)();
  delete function;
  return 0;
}

// Runs action on a thread of its own; false when it has not returned in time.
bool RunOnOtherThread(const std::function<void()>& action) {
  auto* copy = new std::function<void()>(action);
  HANDLE thread = CreateThread(nullptr, 0, RunFunction, copy, 0, nullptr);
  if (thread == nullptr) {
    delete copy;
    return false;
  }
  const bool returned = WaitForSingleObject(thread, kHangMilliseconds) == WAIT_OBJECT_0;
  CloseHandle(thread);
  return returned;
}

bool ModuleIsLoaded(const std::string& name) { return GetModuleHandleA(InFolder(name).c_str()) != nullptr; }

// What the host's own code does from its dialog's hook procedure: at
// WM_INITDIALOG, or on WM_APP sent by the user's thread once the dialog is up.
std::function<void()> g_at_init;
std::function<void()> g_on_app;
HWND g_hook_window = nullptr;

UINT_PTR CALLBACK HostHook(HWND window, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    g_hook_window = window;
    if (g_at_init) g_at_init();
  } else if (message == WM_APP && g_on_app) {
    g_on_app();
  }
  return 0;
}

void UseHostHook(DialogCall* call) {
  call->dialog.Flags |= OFN_ENABLEHOOK;
  call->dialog.lpfnHook = HostHook;
}

void ClearHostHook() {
  g_at_init = nullptr;
  g_on_app = nullptr;
  g_hook_window = nullptr;
}

// A round whose document is converted, run with a title of its own so that
// it can share the screen with another dialog.
bool ConvertTitled(Harness& harness, const char* title, const std::string& round) {
  DialogCall call("vsq");
  DialogScript script;
  const BOOL result = harness.Open(&call, InFolder("song.vsqx"), &script, title);
  CheckDialogRan(script, round);
  Check(script.filters == kHookedFilterEntries, round + ": the dialog lists " + Joined(script.filters));
  Check(result == TRUE, round + ": the result is TRUE");
  CheckNoBox(script, round);
  CheckConvertedResult(call, "expected.vsq", round);
  return result == TRUE;
}

// The round after which the host freed the plug-in inside the dialog: no
// file converted, a box that says why, nothing patched any more.
void CheckClosedRound(const DialogScript& script, BOOL result, const DialogCall& call, const std::string& round) {
  CheckDialogRan(script, round);
  Check(result == FALSE, round + ": the result is FALSE, as for a cancelled dialog");
  Check(script.box_texts.size() == 1 && script.box_texts[0] == Ansi(kClosedText),
        round + ": one box that says the plug-in went (" + Joined(script.box_texts) + ")");
  Check(std::string(call.file) == InFolder("song.vsqx"), round + ": lpstrFile is still the user's document");
  Check(AudiotempFiles().empty(), round + ": nothing made in audiotemp (" + Joined(AudiotempFiles()) + ")");
}

void ScenarioConvert(Harness& harness) {
  {
    DialogCall call("vsq");
    if (ConvertSong(harness, "song.vsqx", &call, "vsq dialog")) {
      const std::string path = call.file;
      Check(harness.Command(0, WM_COMMAND, 0x8012) == 0 && FileExists(path),
            "command 0x8012 with the host's integer at 0 deletes nothing");
      Check(harness.Command(1, WM_COMMAND, 0xE102) == 0 && FileExists(path), "command 0xE102 deletes nothing");
      Check(harness.Command(1, WM_SYSCOMMAND, 0x8012) == 0 && FileExists(path),
            "another message with 0x8012 deletes nothing");
      Check(harness.Command(1, WM_COMMAND, 0x8012) == 0 && !FileExists(path), "command 0x8012 deletes the file");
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
    if (ConvertSong(harness, "song4.vsqx", &call, "vsq dialog, the song as a VOCALOID4 document")) Release(harness);
  }
  {
    // What makes the plug-in convert is the name; what the file holds decides how it is read.
    DialogCall call("vsq");
    if (ConvertSong(harness, "song_as.VPR", &call, "a document chosen by a name ending in .VPR")) Release(harness);
  }
  Check(AudiotempFiles().empty(), "audiotemp is empty (" + Joined(AudiotempFiles()) + ")");
}

void ScenarioFailure(Harness& harness) {
  std::string converted;
  {
    DialogCall call("vsq");
    if (ConvertSong(harness, "song.vsqx", &call, "a success first")) converted = call.file;
  }
  {
    DialogCall call("vsq");
    ExpectFailure(harness, &call, "broken.vsqx", "broken document after a success");
    Check(!converted.empty() && ReadFileBytes(converted) == ReadFileBytes(InFolder("expected.vsq")),
          "broken document after a success: the file handed over before is untouched");
  }
  {
    // Room for the user's path but not for the longer temporary one.
    DialogCall call("vsq");
    call.dialog.nMaxFile = static_cast<DWORD>(InFolder("song.vsqx").size() + 1);
    ExpectFailure(harness, &call, "song.vsqx", "lpstrFile too small for the temporary path",
                  Ansi(kPathTooLongText));
  }
  {
    DialogCall call("vsq");
    if (ConvertSong(harness, "song.vsqx", &call, "a success after the failures")) Release(harness);
  }
  Check(AudiotempFiles().empty(), "the release deleted both files (" + Joined(AudiotempFiles()) + ")");
}

// The dialog cuts a name too long for lpstrFileTitle; the plug-in cuts its own the same way.
void ScenarioShortTitle(Harness& harness) {
  for (const DWORD size : {14u, 5u, 1u}) {
    const std::string round = "lpstrFileTitle of " + std::to_string(size) + " bytes";
    DialogCall call("vsq");
    std::memset(call.title, 'x', sizeof call.title);
    call.dialog.nMaxFileTitle = size;
    DialogScript script;
    const BOOL result = harness.Open(&call, InFolder("song.vsqx"), &script);
    CheckDialogRan(script, round);
    CheckNoBox(script, round);
    const std::string path = call.file;
    const std::string name = path.substr(path.find_last_of('\\') + 1);
    Check(result == TRUE && name.size() == 14, round + ": converted (" + path + ")");
    Check(std::string(call.title) == name.substr(0, size - 1) && call.title[size] == 'x',
          round + ": the title is cut to " + std::to_string(size - 1) + " bytes (" + call.title + ")");
    Check(ReadFileBytes(path) == ReadFileBytes(InFolder("expected.vsq")), round + ": the file equals expected.vsq");
    Release(harness);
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
    Check(result == TRUE && std::string(call.file) == InFolder(r.typed), round + ": the chosen path comes back as is");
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
  std::string pending;
  {
    DialogCall call("vsq");
    if (ConvertSong(harness, "song.vsqx", &call, "before FreeLibrary")) pending = call.file;
  }
  Check(harness.Unload(), "FreeLibrary without Finalize");
  Check(harness.EntryIsOriginal(), "after FreeLibrary the first five bytes are the original ones");
  Check(!pending.empty() && !FileExists(pending), "FreeLibrary deletes the file the host never released");
  CheckPlainDialog(harness, "after FreeLibrary");
  // Loaded again, the plug-in patches and converts as it did the first time.
  if (!harness.LoadPlugin()) return;
  Check(harness.plugin().initialize() == 1, "Initialize after loading again answers 1");
  Check(harness.EntryIsJump(), "after loading again GetOpenFileNameA starts with a jump");
  DialogCall call("vsq");
  if (ConvertSong(harness, "song.vsqx", &call, "loaded again")) Release(harness);
}

void ScenarioFinalizeInDialog(Harness& harness) {
  const Plugin& plugin = harness.plugin();
  {
    g_at_init = [&] { plugin.finalize(); };
    DialogCall call("vsq");
    UseHostHook(&call);
    DialogScript script;
    const BOOL result = harness.Open(&call, InFolder("song.vsqx"), &script);
    CheckClosedRound(script, result, call, "Finalize inside the dialog");
    Check(harness.EntryIsOriginal(), "Finalize inside the dialog: the first five bytes are the original ones");
    CheckPlainDialog(harness, "after the dialog with Finalize inside");
  }
  Check(plugin.initialize() == 1 && harness.EntryIsJump(), "Initialize afterwards patches again");
  {
    // The removal asked for inside the dialog is called off by the Initialize after it.
    g_at_init = [&] {
      plugin.finalize();
      plugin.initialize();
    };
    DialogCall call("mid");
    UseHostHook(&call);
    if (ConvertSong(harness, "song.vsqx", &call, "Finalize, then Initialize inside the dialog")) Release(harness);
    Check(harness.EntryIsJump(), "Finalize, then Initialize inside the dialog: the patch stays");
  }
  ClearHostHook();
}

// The host frees the plug-in from its hook procedure while the dialog is
// open: the module stays until the call has left it, then goes.
void ScenarioUnloadInDialog(Harness& harness) {
  {
    const Plugin plugin = harness.plugin();
    g_at_init = [plugin] {
      plugin.finalize();
      FreeLibrary(plugin.module);
    };
    DialogCall call("vsq");
    UseHostHook(&call);
    DialogScript script;
    const BOOL result = harness.Open(&call, InFolder("song.vsqx"), &script);
    CheckClosedRound(script, result, call, "Finalize and FreeLibrary inside the dialog");
    Check(!ModuleIsLoaded("Quorvane.hmp"), "Finalize and FreeLibrary inside the dialog: the module is gone after it");
    Check(harness.EntryIsOriginal(), "Finalize and FreeLibrary inside the dialog: the entry is the original one");
    CheckPlainDialog(harness, "after the plug-in went inside a dialog");
  }
  if (!harness.LoadPlugin() || !Check(harness.plugin().initialize() == 1, "loaded and initialised again")) return;
  {
    // Without Finalize the dialog is still the plug-in's, and so is its result.
    const Plugin plugin = harness.plugin();
    g_at_init = [plugin] { FreeLibrary(plugin.module); };
    DialogCall call("vsq");
    UseHostHook(&call);
    DialogScript script;
    const std::string round = "FreeLibrary alone inside the dialog";
    const BOOL result = harness.Open(&call, InFolder("song.vsqx"), &script);
    CheckDialogRan(script, round);
    CheckNoBox(script, round);
    Check(result == TRUE, round + ": the result is TRUE");
    CheckConvertedResult(call, "expected.vsq", round + ": the file is still there to open, and");
    Check(!ModuleIsLoaded("Quorvane.hmp"), round + ": the module is gone after it");
    Check(harness.EntryIsOriginal(), round + ": the entry is the original one");
    DeleteFileA(call.file);
  }
  ClearHostHook();
}

// Another thread of the host unloads the plug-in while the dialog is open:
// neither side waits for the other.
void ScenarioUnloadFromThread(Harness& harness) {
  {
    const Plugin plugin = harness.plugin();
    bool returned = false;
    DialogCall call("vsq");
    DialogScript script;
    script.while_open = [&] {
      returned = RunOnOtherThread([plugin] {
        plugin.finalize();
        FreeLibrary(plugin.module);
      });
    };
    const BOOL result = harness.Open(&call, InFolder("song.vsqx"), &script);
    Check(returned, "Finalize and FreeLibrary from another thread return while the dialog is open");
    CheckClosedRound(script, result, call, "Finalize and FreeLibrary from another thread");
    Check(!ModuleIsLoaded("Quorvane.hmp"), "the module is gone once the dialog has returned");
    Check(harness.EntryIsOriginal(), "the entry is the original one");
  }
  if (!harness.LoadPlugin() || !Check(harness.plugin().initialize() == 1, "loaded and initialised again")) return;
  {
    const Plugin plugin = harness.plugin();
    bool returned = false;
    DialogCall call("vsq");
    DialogScript script;
    script.while_open = [&] { returned = RunOnOtherThread([plugin] { plugin.finalize(); }); };
    const BOOL result = harness.Open(&call, InFolder("song.vsqx"), &script);
    Check(returned, "Finalize from another thread returns while the dialog is open");
    CheckClosedRound(script, result, call, "Finalize from another thread");
    Check(harness.EntryIsOriginal(), "Finalize from another thread: the entry is the original one");
  }
  Check(harness.plugin().initialize() == 1 && harness.EntryIsJump(), "Initialize patches again");
  {
    const Plugin plugin = harness.plugin();
    bool returned = false;
    DialogCall call("vsq");
    DialogScript script;
    script.while_open = [&] { returned = RunOnOtherThread([plugin] { FreeLibrary(plugin.module); }); };
    const std::string round = "FreeLibrary alone from another thread";
    const BOOL result = harness.Open(&call, InFolder("song.vsqx"), &script);
    Check(returned, round + ": it returns while the dialog is open");
    CheckDialogRan(script, round);
    Check(result == TRUE, round + ": the result is TRUE");
    CheckConvertedResult(call, "expected.vsq", round + ": the file is still there to open, and");
    Check(!ModuleIsLoaded("Quorvane.hmp"), round + ": the module is gone after the dialog");
    Check(harness.EntryIsOriginal(), round + ": the entry is the original one");
    DeleteFileA(call.file);
  }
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
    // A file where the folder should be: no folder can be made there, and the box says so, not that the
    // document could not be read.
    std::ofstream(audiotemp, std::ios::binary) << "not a folder";
    const DWORD error = CreateDirectoryA(audiotemp.c_str(), nullptr) ? 0 : GetLastError();
    DialogCall call("vsq");
    ExpectFailure(harness, &call, "song.vsqx", "a file named audiotemp",
                  Ansi(kFolderText) + audiotemp + "\n" + SystemReason(error));
    Check(error != 0 && !SystemReason(error).empty(), "a file named audiotemp: the system has a reason");
    Check(ReadFileBytes(audiotemp) == "not a folder", "a file named audiotemp: the file is left as it was");
    DeleteFileA(audiotemp.c_str());
  }
  DialogCall call("vsq");
  if (ConvertSong(harness, "song.vsqx", &call, "no audiotemp folder")) Release(harness);
  const DWORD attributes = GetFileAttributesA(audiotemp.c_str());
  Check(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
        "no audiotemp folder: the plug-in made it");
}

// An audiotemp folder nobody may write into (run_host_harness locks it): the
// box names the folder and the system's reason, and nothing is left in it.
void ScenarioUnwritableAudiotemp(Harness& harness) {
  const std::string audiotemp = InFolder("audiotemp");
  const std::string probe = InFolder("audiotemp\\probe.mid");
  const HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    DeleteFileA(probe.c_str());
    std::printf("host harness unwritable_audiotemp: skipped, the folder could not be locked here\n");
    return;
  }
  DialogCall call("vsq");
  ExpectFailure(harness, &call, "song.vsqx", "an audiotemp folder nobody may write into",
                Ansi(kFolderText) + audiotemp + "\n" + SystemReason(error));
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
  // Each inserted entry answers the host's all-files entry after it.
  const struct {
    int entry;
    const char* round;
  } picks[] = {{1, "the vsqx entry picked"},
               {2, "the vpr entry picked"},
               {3, "the ust entry picked"},
               {4, "the MusicXML entry picked"}};
  for (const auto& pick : picks) {
    DialogCall call("mid");
    call.dialog.nFilterIndex = 1;
    if (ConvertSong(harness, "song.vsqx", &call, pick.round, pick.entry)) Release(harness);
    Check(call.dialog.nFilterIndex == 2, std::string(pick.round) + ": the host gets " +
                                             std::to_string(call.dialog.nFilterIndex) + ", its all-files entry");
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
      Check(call.file[std::strlen(call.file) + 1] == '\0', "multi-select, one file: an empty entry ends the answer");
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
    ExpectFailure(harness, &call, "song.vsqx", "multi-select, no room for the empty entry", Ansi(kPathTooLongText));
  }
}

// Sets the file's last-write time back to what it was.
bool SetLastWrite(const std::string& path, const FILETIME& time) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool set = SetFileTime(file, nullptr, nullptr, &time) != 0;
  CloseHandle(file);
  return set;
}

bool LastWrite(const std::string& path, FILETIME* time) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  *time = data.ftLastWriteTime;
  return true;
}

// The host saved the user's edits into converted files: those are the
// user's now, and no release, Finalize or unload deletes them, not even the
// file converted last, which is the one the host saves into.
void ScenarioSavedEdits(Harness& harness) {
  const struct {
    const char* how;
    std::function<bool(const std::string& path)> save;
  } saves[] = {
      {"saved with a new size",
       [](const std::string& path) { return WriteFileBytes(path, ReadFileBytes(path) + "edited"); }},
      {"saved with the same size and the last-write time set back",
       [](const std::string& path) {
         FILETIME before;
         std::string bytes = ReadFileBytes(path);
         bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 1);
         return LastWrite(path, &before) && WriteFileBytes(path, bytes) && SetLastWrite(path, before);
       }},
  };
  const struct {
    const char* name;
    std::function<void()> end;
  } moments[] = {
      {"the release", [&] { Release(harness); }},
      {"Finalize",
       [&] {
         Check(harness.plugin().finalize() == 1, "Finalize");
         Check(harness.plugin().initialize() == 1, "Initialize again");
       }},
      {"FreeLibrary",
       [&] {
         Check(harness.Unload(), "FreeLibrary");
         Check(harness.LoadPlugin() && harness.plugin().initialize() == 1, "loaded and initialised again");
       }},
  };
  for (const auto& moment : moments) {
    const std::string after = std::string("after ") + moment.name;
    for (const auto& save : saves) {
      const std::string round = after + ", a file " + save.how;
      std::string unchanged;
      {
        DialogCall call("vsq");
        if (ConvertSong(harness, "song.vsqx", &call, round + ": one left as converted")) unchanged = call.file;
      }
      DialogCall call("vsq");
      if (!ConvertSong(harness, "song.vsqx", &call, round)) return;
      const std::string path = call.file;
      Check(save.save(path), round + ": the host saved into " + path);
      const std::string saved = ReadFileBytes(path);
      moment.end();
      Check(ReadFileBytes(path) == saved, round + ": the file keeps the user's edits");
      Check(!unchanged.empty() && !FileExists(unchanged), round + ": the unchanged file is deleted");
      DeleteFileA(path.c_str());
    }
  }
}

// Every converted file is remembered until a release, not only the latest.
void ScenarioPending(Harness& harness) {
  std::vector<std::string> converted;
  for (const char* round : {"first of three", "second of three"}) {
    DialogCall call("vsq");
    if (ConvertSong(harness, "song.vsqx", &call, round)) converted.push_back(call.file);
  }
  Release(harness);
  Check(AudiotempFiles().empty(), "the first release deletes both files (" + Joined(AudiotempFiles()) + ")");
  {
    DialogCall call("vsq");
    if (ConvertSong(harness, "song.vsqx", &call, "third of three")) converted.push_back(call.file);
  }
  Release(harness);
  Check(converted.size() == 3 && AudiotempFiles().empty(),
        "the second release deletes the third file (" + Joined(AudiotempFiles()) + ")");
  Release(harness);
  Check(AudiotempFiles().empty(), "a release with nothing pending does nothing");
  for (const char* round : {"before Finalize, one", "before Finalize, two"}) {
    DialogCall call("vsq");
    ConvertSong(harness, "song.vsqx", &call, round);
  }
  Check(harness.plugin().finalize() == 1, "Finalize");
  Check(AudiotempFiles().empty(), "Finalize deletes what is pending (" + Joined(AudiotempFiles()) + ")");
  Check(harness.plugin().initialize() == 1, "Initialize again");
}

// The host ends without Finalize, release or FreeLibrary; run_host_harness
// checks that only the edited file is left after the process.
void ScenarioExitWithPending(Harness& harness) {
  for (const char* round : {"pending at exit, one", "pending at exit, two"}) {
    DialogCall call("vsq");
    ConvertSong(harness, "song.vsqx", &call, round);
  }
  DialogCall call("vsq");
  if (ConvertSong(harness, "song.vsqx", &call, "saved into before exit"))
    Check(WriteFileBytes(call.file, "saved by the host"), "the host saved into " + std::string(call.file));
}

// A host that loads every plug-in of its folder, an old copy beside the new one.
void ScenarioTwoCopies(Harness& harness, bool finalize_in_load_order) {
  Plugin second;
  if (!LoadPluginModule("Quorvane-old.hmp", &second)) return;
  Check(second.initialize() == 1, "the second copy's Initialize answers 1");
  {
    DialogCall call("vsq");
    ConvertSong(harness, "song.vsqx", &call, "two copies: one pair of each kind");
  }
  // Whichever copy converted keeps the file.
  Release(harness);
  Release(second);
  const Plugin& first = harness.plugin();
  const Plugin* order[] = {&first, &second};
  if (!finalize_in_load_order) std::swap(order[0], order[1]);
  order[0]->finalize();
  {
    DialogCall call("vsq");
    ConvertSong(harness, "song.vsqx", &call, "one copy finalized, the other converts");
  }
  Release(harness);
  Release(second);
  order[1]->finalize();
  CheckPlainDialog(harness, "both finalized");
  Check(FreeLibrary(second.module) != 0, "the second copy is freed");
  CheckPlainDialog(harness, "both finalized, the second freed");
  if (finalize_in_load_order) {
    // The first copy's jump had to stay, and the first copy with it; initialised
    // again it must take the calls without calling itself.
    Check(first.initialize() == 1, "the first copy initialised again");
    DialogCall call("vsq");
    if (ConvertSong(harness, "song.vsqx", &call, "the first copy initialised again")) Release(harness);
    first.finalize();
    CheckPlainDialog(harness, "the first copy finalized again");
  }
  Check(harness.EntryIsOriginal(), "at the end the entry is the original one");
  Check(AudiotempFiles().empty(), "every file released (" + Joined(AudiotempFiles()) + ")");
}

// A second dialog while one is open: from another thread, or from the first
// one's hook procedure. Both are the plug-in's, and convert.
void ScenarioSecondDialog(Harness& harness) {
  {
    bool returned = false;
    bool converted = false;
    DialogCall call("vsq");
    DialogScript script;
    script.while_open = [&] {
      returned = RunOnOtherThread([&] { converted = ConvertTitled(harness, "Harness Second", "another thread's dialog"); });
    };
    const BOOL result = harness.Open(&call, InFolder("song.vsqx"), &script);
    Check(returned && converted, "a dialog on another thread while one is open converts");
    CheckDialogRan(script, "the first dialog");
    Check(result == TRUE, "the first dialog: TRUE");
    CheckConvertedResult(call, "expected.vsq", "the first dialog");
    Release(harness);
  }
  {
    bool converted = false;
    g_on_app = [&] { converted = ConvertTitled(harness, "Harness Nested", "a dialog nested from the hook"); };
    DialogCall call("vsq");
    UseHostHook(&call);
    DialogScript script;
    script.while_open = [&] { SendMessageA(g_hook_window, WM_APP, 0, 0); };
    const BOOL result = harness.Open(&call, InFolder("song.vsqx"), &script);
    Check(converted, "a dialog nested from the hook procedure converts");
    CheckDialogRan(script, "the dialog around it");
    Check(result == TRUE, "the dialog around it: TRUE");
    CheckConvertedResult(call, "expected.vsq", "the dialog around it");
    Release(harness);
    ClearHostHook();
  }
  {
    bool converted = false;
    Check(RunOnOtherThread([&] { converted = ConvertTitled(harness, "Harness Thread", "a dialog on a second thread"); }) &&
              converted,
          "a dialog opened on a second thread alone converts");
    Release(harness);
  }
  Check(AudiotempFiles().empty(), "every file released (" + Joined(AudiotempFiles()) + ")");
}

void ScenarioVpr(Harness& harness) {
  DialogCall call("vsq");
  if (ConvertSong(harness, "project.vpr", &call, "a real .vpr project", -1, "project.vsq")) Release(harness);
}

// A real score through the real dialog, by either name; an .xml that is no score gets the failure box.
void ScenarioMusicXml(Harness& harness) {
  for (const char* name : {"score.musicxml", "Score.XML"}) {
    DialogCall call("vsq");
    if (ConvertSong(harness, name, &call, std::string("a real score as ") + name, -1, "score.vsq")) Release(harness);
  }
  DialogCall call("vsq");
  ExpectFailure(harness, &call, "other.xml", "an .xml that is no score");
  Check(AudiotempFiles().empty(), "every file released (" + Joined(AudiotempFiles()) + ")");
}

// What the process wrote with OutputDebugStringA, seen as the exception it raises before any debugger would.
std::vector<std::string> g_debug_strings;

LONG CALLBACK CatchDebugString(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  if (record.ExceptionCode == DBG_PRINTEXCEPTION_C && record.NumberParameters >= 2) {
    const char* text = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
    g_debug_strings.emplace_back(text, strnlen(text, record.ExceptionInformation[0]));
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

unsigned char* WritableEntry(Harness& harness) { return const_cast<unsigned char*>(harness.entry()); }

void WriteEntry(Harness& harness, const unsigned char* bytes, std::size_t size) {
  unsigned char* entry = WritableEntry(harness);
  DWORD old_protection = 0;
  VirtualProtect(entry, size, PAGE_EXECUTE_READWRITE, &old_protection);
  std::memcpy(entry, bytes, size);
  FlushInstructionCache(GetCurrentProcess(), entry, size);
}

// Another program hooked GetOpenFileNameA before the plug-in: the plug-in
// goes in front of it, the calls go on through it, and Finalize gives it its
// jump back. A hot patch keeps its two bytes at the entry, which its own code
// goes on behind.
void ScenarioOtherHooks(Harness& harness) {
  const Plugin& plugin = harness.plugin();
  unsigned char* entry = WritableEntry(harness);
  Check(plugin.finalize() == 1 && harness.EntryIsOriginal(), "finalized first: the entry is the original one");
  const struct {
    HookStyle style;
    const char* name;
  } hooks[] = {
      {HookStyle::kJump, "a jump"},
      {HookStyle::kIndirectJump, "an indirect jump"},
      {HookStyle::kHotPatch, "a hot patch"},
  };
  for (const auto& hook : hooks) {
    const std::string round = std::string("beside ") + hook.name;
    if (!Check(InstallForeignHook(entry, hook.style), round + ": the other hook goes in")) continue;
    const unsigned char* site = ForeignHookSite();
    unsigned char other[6];
    std::memcpy(other, site, sizeof other);
    unsigned char short_jump[2];
    std::memcpy(short_jump, entry, sizeof short_jump);
    Check(plugin.initialize() == 1, round + ": Initialize answers 1");
    Check(site[0] == 0xE9 && std::memcmp(site, other, 5) != 0, round + ": the plug-in's jump took the other's place");
    if (hook.style == HookStyle::kHotPatch)
      Check(std::memcmp(entry, short_jump, sizeof short_jump) == 0, round + ": the short jump at the entry stays");
    harness.WatchPatchAt(site);
    const int calls = ForeignHookCalls();
    DialogCall call("vsq");
    if (ConvertSong(harness, "song.vsqx", &call, round)) Release(harness);
    Check(ForeignHookCalls() > calls, round + ": the dialog went on through the other hook");
    Check(plugin.finalize() == 1 && std::memcmp(site, other, sizeof other) == 0,
          round + ": Finalize gives the other hook its jump back");
    const int finalized = ForeignHookCalls();
    CheckPlainDialog(harness, round + ", finalized");
    Check(ForeignHookCalls() > finalized, round + ", finalized: the other hook still sees the calls");
    RemoveForeignHook();
    harness.WatchPatchAt(nullptr);
    Check(harness.EntryIsOriginal(), round + ": with the other hook gone the entry is the original one");
  }
  Check(plugin.initialize() == 1 && harness.EntryIsJump(), "Initialize afterwards patches the entry");
}

// Another hook set before the plug-in's takes itself off by writing back the
// bytes it replaced, and the plug-in's jump goes with it: the plug-in must
// not take that for another's jump, and patches again when initialised.
void ScenarioOtherHookUnhooks(Harness& harness) {
  const Plugin& plugin = harness.plugin();
  unsigned char* entry = WritableEntry(harness);
  Check(plugin.finalize() == 1 && harness.EntryIsOriginal(), "finalized first: the entry is the original one");
  if (!Check(InstallForeignHook(entry, HookStyle::kJump), "the other hook goes in")) return;
  unsigned char other[5];
  std::memcpy(other, entry, sizeof other);
  Check(plugin.initialize() == 1 && harness.EntryIsJump() && std::memcmp(entry, other, sizeof other) != 0,
        "Initialize patches over the other hook");
  {
    DialogCall call("vsq");
    if (ConvertSong(harness, "song.vsqx", &call, "over the other hook")) Release(harness);
  }
  RemoveForeignHook();
  Check(harness.EntryIsOriginal(), "the other hook wrote the original bytes back over the plug-in's jump");
  CheckPlainDialog(harness, "the plug-in's jump gone with the other hook");
  Check(plugin.finalize() == 1 && harness.EntryIsOriginal(), "Finalize leaves the entry as it found it");
  Check(plugin.initialize() == 1 && harness.EntryIsJump(), "Initialize afterwards patches again");
  DialogCall call("vsq");
  if (ConvertSong(harness, "song.vsqx", &call, "patched again")) Release(harness);
}

// An entry the plug-in cannot take over: Initialize still answers 1, writes
// nothing, and the debugger's output says that the file types are missing and why.
void ScenarioUnusableEntry(Harness& harness) {
  const Plugin& plugin = harness.plugin();
  const unsigned char* entry = harness.entry();
  Check(plugin.finalize() == 1 && harness.EntryIsOriginal(), "finalized first: the entry is the original one");
  unsigned char original[5];
  std::memcpy(original, entry, sizeof original);
  const std::string said = "Quorvane: the plug-in's file types could not be added to the Open dialog: ";
  const struct {
    std::vector<unsigned char> bytes;
    const char* round;
    std::string reason;
  } entries[] = {
      {{0xE8, 0x00, 0x00, 0x00, 0x00}, "a call", "GetOpenFileNameA starts with E8 00 00 00 00 "},
      {{0xEB, 0x00}, "a short jump to plain code", "GetOpenFileNameA starts with a short jump to "},
  };
  void* const catcher = AddVectoredExceptionHandler(1, CatchDebugString);
  for (const auto& e : entries) {
    const std::string round = std::string("an entry that starts with ") + e.round;
    WriteEntry(harness, e.bytes.data(), e.bytes.size());
    g_debug_strings.clear();
    Check(plugin.initialize() == 1, round + ": Initialize answers 1");
    Check(std::memcmp(entry, e.bytes.data(), e.bytes.size()) == 0 &&
              std::memcmp(entry + e.bytes.size(), original + e.bytes.size(), 5 - e.bytes.size()) == 0,
          round + ": nothing written over it");
    const std::vector<std::string> strings = g_debug_strings;
    Check(strings.size() == 1 && strings[0].compare(0, said.size() + e.reason.size(), said + e.reason) == 0 &&
              strings[0].back() == '\n',
          round + ": the debugger's output says why (" + Joined(strings) + ")");
    WriteEntry(harness, original, sizeof original);
    Check(plugin.finalize() == 1 && harness.EntryIsOriginal(), round + ": Finalize changes nothing");
  }
  RemoveVectoredExceptionHandler(catcher);
  Check(plugin.initialize() == 1 && harness.EntryIsJump(), "with the entry as it was, Initialize patches");
}

// A real UTAU song, its extension in capitals.
void ScenarioUst(Harness& harness) {
  DialogCall call("vsq");
  if (ConvertSong(harness, "utau_song.UST", &call, "a real .ust song", -1, "utau.vsq")) Release(harness);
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

// How a scenario leaves the plug-in: finalized and checked as usual, or its own way.
enum class Ending { kFinalize, kOwn };

struct Scenario {
  std::function<void(Harness&)> run;
  Ending ending;
};

}  // namespace

int main(int argc, char** argv) {
  const std::map<std::string, Scenario> scenarios = {
      {"convert", {ScenarioConvert, Ending::kFinalize}},
      {"failure", {ScenarioFailure, Ending::kFinalize}},
      {"short_title", {ScenarioShortTitle, Ending::kFinalize}},
      {"passthrough", {ScenarioPassThrough, Ending::kFinalize}},
      {"settings", {ScenarioSettings, Ending::kFinalize}},
      {"unload_without_finalize", {ScenarioUnloadWithoutFinalize, Ending::kFinalize}},
      {"finalize_in_dialog", {ScenarioFinalizeInDialog, Ending::kFinalize}},
      {"unload_in_dialog", {ScenarioUnloadInDialog, Ending::kOwn}},
      {"unload_from_thread", {ScenarioUnloadFromThread, Ending::kOwn}},
      {"no_com", {ScenarioNoCom, Ending::kFinalize}},
      {"no_audiotemp", {ScenarioNoAudiotemp, Ending::kFinalize}},
      {"unwritable_audiotemp", {ScenarioUnwritableAudiotemp, Ending::kFinalize}},
      {"filter_index", {ScenarioFilterIndex, Ending::kFinalize}},
      {"document_names", {ScenarioDocumentNames, Ending::kFinalize}},
      {"multiselect", {ScenarioMultiselect, Ending::kFinalize}},
      {"saved_edits", {ScenarioSavedEdits, Ending::kFinalize}},
      {"pending", {ScenarioPending, Ending::kFinalize}},
      {"exit_with_pending", {ScenarioExitWithPending, Ending::kOwn}},
      {"two_copies_load_order", {[](Harness& h) { ScenarioTwoCopies(h, true); }, Ending::kOwn}},
      {"two_copies_reverse_order", {[](Harness& h) { ScenarioTwoCopies(h, false); }, Ending::kOwn}},
      {"second_dialog", {ScenarioSecondDialog, Ending::kFinalize}},
      {"vpr", {ScenarioVpr, Ending::kFinalize}},
      {"musicxml", {ScenarioMusicXml, Ending::kFinalize}},
      {"other_hooks", {ScenarioOtherHooks, Ending::kFinalize}},
      {"other_hook_unhooks", {ScenarioOtherHookUnhooks, Ending::kFinalize}},
      {"unusable_entry", {ScenarioUnusableEntry, Ending::kFinalize}},
      {"ust", {ScenarioUst, Ending::kFinalize}},
  };
  if (argc != 2 || scenarios.count(argv[1]) == 0) {
    std::string names;
    for (const auto& entry : scenarios) names += (names.empty() ? "" : "|") + entry.first;
    std::fprintf(stderr, "usage: host_harness %s\n", names.c_str());
    return 2;
  }
  const std::string name = argv[1];
  const Scenario& scenario = scenarios.at(name);
  SetUnhandledExceptionFilter(ReportCrash);
  // Most hosts initialise COM on their thread; no_com plays one that does not.
  const bool host_com = name != "no_com";
  if (host_com) CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  Harness harness;
  if (!harness.Load()) return 1;
  {
    const Plugin& plugin = harness.plugin();
    Check(plugin.plugin_type() == 28, "GetPluginType answers 28");
    Check(plugin.plugin_version() == 1, "GetPluginVersion answers 1");
    Check(harness.EntryIsOriginal(), "loading alone leaves GetOpenFileNameA as it was");
    Check(plugin.initialize() == 1, "Initialize answers 1");
    Check(harness.EntryIsJump(), "after Initialize GetOpenFileNameA starts with a jump");
    if (name == "passthrough") {
      // A host that initialises twice must not patch over its own patch.
      Check(plugin.initialize() == 1, "a second Initialize answers 1");
    }
  }

  scenario.run(harness);

  if (scenario.ending == Ending::kFinalize) {
    const Plugin& plugin = harness.plugin();
    Check(plugin.finalize() == 1, "Finalize answers 1");
    Check(harness.EntryIsOriginal(), "after Finalize the first five bytes are the original ones");
    CheckPlainDialog(harness, "after Finalize");
    Check(plugin.finalize() == 1, "a second Finalize answers 1");
  }

  std::printf("host harness %s: %d checks, %d failed\n", name.c_str(), CheckCount(), FailureCount());
  std::fflush(stdout);
  if (host_com) CoUninitialize();
  return FailureCount() == 0 ? 0 : 1;
}
