// What every host harness scenario shares: checks, the host folder, the plug-in's exports, one host dialog
// call and the rounds that convert or fail.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialog_driver.h"

namespace harness {

// "ファイルの読み込みに失敗しました。" in code page 932.
extern const char kFailureText[];
extern const char kDialogTitle[];
// The host's list: a sequence pair and an "all files" pair.
extern const char kHostFilter[];
extern const std::vector<std::string> kHostFilterEntries;
// The same with the plug-in's two pairs before "all files".
extern const std::vector<std::string> kHookedFilterEntries;

// Prints the check's outcome; answers ok.
bool Check(bool ok, const std::string& what);
int CheckCount();
int FailureCount();

std::string Joined(const std::vector<std::string>& items);
std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// The harness's folder, where the plug-in and the documents lie.
const std::string& Folder();
std::string InFolder(const std::string& name);
std::vector<std::string> AudiotempFiles();
// wide in the system code page, as a box's text reads with GetWindowTextA.
std::string Ansi(const wchar_t* wide);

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

// Loads the module of that name beside the harness and finds its exports.
bool LoadPluginModule(const std::string& name, Plugin* plugin);

// The host's command after which it no longer reads the converted file.
void Release(const Plugin& plugin);

// One dialog call as the host makes it.
struct DialogCall {
  char file[MAX_PATH] = "";
  char title[64] = "";
  OPENFILENAMEA dialog = {};

  explicit DialogCall(const char* default_extension);
};

class Harness {
 public:
  // Reads GetOpenFileNameA's first bytes, then loads the plug-in beside the harness.
  bool Load();
  bool LoadPlugin();
  // As a host that forgets Finalize: the module goes, whatever it left behind.
  bool Unload();

  const Plugin& plugin() const { return plugin_; }
  const unsigned char* entry() const { return entry_; }
  // Where the plug-in's jump is read while a dialog is open: the entry, or
  // site when another hook sent the plug-in elsewhere; null for the entry.
  void WatchPatchAt(const unsigned char* site) { watched_ = site; }

  bool EntryIsOriginal(const unsigned char* bytes) const;
  bool EntryIsJump(const unsigned char* bytes) const { return bytes[0] == 0xE9 && !EntryIsOriginal(bytes); }
  bool EntryIsJump() const { return EntryIsJump(entry_); }
  bool EntryIsOriginal() const { return EntryIsOriginal(entry_); }

  // Runs one dialog in which the user types path (empty: cancels), after
  // picking the file type entry script->chosen_filter if that is set. The
  // dialog is found by title, so dialogs open at once need titles of their own.
  BOOL Open(DialogCall* call, const std::string& path, DialogScript* script,
            const char* title = kDialogTitle);

  int Command(std::int32_t host_state, std::uint32_t message, std::uint32_t wparam);

 private:
  Plugin plugin_;
  const unsigned char* entry_ = nullptr;
  const unsigned char* watched_ = nullptr;
  unsigned char original_entry_[5] = {};
};

void CheckNoBox(const DialogScript& script, const std::string& round);
void CheckDialogRan(const DialogScript& script, const std::string& round);

// The dialog's result names a fresh VMxxxxxxxx.mid in audiotemp that equals
// expected_file (the name in the harness folder).
void CheckConvertedResult(const DialogCall& call, const std::string& expected_file, const std::string& round);

// A converted round: the plug-in's pairs offered, the document typed converted
// to expected_file, the result as the host expects it. True when it converted.
bool ConvertSong(Harness& harness, const std::string& typed, DialogCall* call, const std::string& round,
                 int chosen_filter = -1, const std::string& expected_file = "expected.vsq");

// With the patch off the process's dialog is the plain one again.
void CheckPlainDialog(Harness& harness, const std::string& round);

// Deletes the converted files as the host does before it opens the next one.
void Release(Harness& harness);

// A round that must end in one message box with box_text, a cancelled dialog
// and no file made in audiotemp.
void ExpectFailure(Harness& harness, DialogCall* call, const std::string& typed, const std::string& round,
                   const std::string& box_text = kFailureText);

}  // namespace harness
