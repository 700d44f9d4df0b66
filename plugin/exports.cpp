// The module entry point and the five exports.
#include "plugin/exports.h"

#include <windows.h>

#include "plugin/hooked_call_entry.h"
#include "plugin/open_dialog_patch.h"
#include "plugin/plugin_settings.h"
#include "plugin/temp_sequence_file.h"

namespace {

constexpr int kPluginType = 28;
constexpr int kPluginVersion = 1;
// The host's commands after which it no longer reads the converted file.
constexpr std::uint16_t kReleaseCommands[] = {0x8012, 0xE101};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH) {
    const bool process_exit = reserved != nullptr;
    // Unloaded by FreeLibrary, with or without Finalize: the jump would lead
    // into freed code. At process exit other threads are gone or frozen under
    // the loader lock, and no dialog will be opened again.
    if (!process_exit) quorvane::EndOpenDialogPatch();
    quorvane::EndTempSequenceFiles(process_exit, !process_exit && quorvane::IsUnloadingFromHookedCall());
    return TRUE;
  }
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  DisableThreadLibraryCalls(module);
  quorvane::LoadPluginSettings(module);
  quorvane::StartOpenDialogPatch();
  quorvane::StartTempSequenceFiles();
  return TRUE;
}

int __cdecl Initialize(void) {
  // Never freed: the patched code lives in this module.
  HMODULE comdlg32 = LoadLibraryA("Comdlg32.dll");
  if (comdlg32 != nullptr) {
    quorvane::InstallOpenDialogPatch(comdlg32);
  } else {
    quorvane::ReportOpenDialogPatchFailure("Comdlg32.dll cannot be loaded");
  }
  return 1;
}

int __cdecl Finalize(void) {
  quorvane::RemoveOpenDialogPatch();
  // The host unloads the plug-in: what it did not save into is not wanted.
  quorvane::DeleteUnchangedTempSequenceFiles();
  return 1;
}

int __cdecl GetPluginType(void) { return kPluginType; }

int __cdecl GetPluginVersion(void) { return kPluginVersion; }

int __cdecl MainWndProc(const std::int32_t* host_state, std::uint32_t /*unused*/, std::uint32_t message,
                        std::uint32_t wparam) {
  if (host_state == nullptr || *host_state == 0 || message != WM_COMMAND) return 0;
  const std::uint16_t command = LOWORD(wparam);
  for (const std::uint16_t release : kReleaseCommands) {
    if (command == release) {
      quorvane::DeleteUnchangedTempSequenceFiles();
      break;
    }
  }
  return 0;
}
