// The host's Open dialog with .vsqx files offered, converted and handed back as VSQ files.
#include <string>

#include "convert/conversion.h"
#include "plugin/dialog_result.h"
#include "plugin/filter_list.h"
#include "plugin/open_dialog_patch.h"
#include "plugin/open_dialog_rules.h"
#include "plugin/plugin_settings.h"
#include "plugin/temp_sequence_file.h"

namespace quorvane {
namespace {

// "ファイルの読み込みに失敗しました。" in code page 932: MessageBoxA shows
// the bytes in the system code page, which on the host's systems is 932.
const char kFailureText[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x93\xc7\x82\xdd\x8d\x9e"
    "\x82\xdd\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd"
    "\x81\x42";
static_assert(sizeof kFailureText == 34 + 1, "34 bytes and the NUL");
const char kFailureCaption[] = "Quorvane";

// Converts the chosen .vsqx into a fresh temporary file and makes the dialog
// name that file. False when any step failed; the dialog is then unchanged.
bool ConvertChosenFile(LPOPENFILENAMEA dialog) {
  MarkTempSequenceFilePending();
  if (!MakeTempSequencePath()) return false;
  bool converted = false;
  try {
    converted = ConvertVsqxFile(dialog->lpstrFile, TempSequencePath(), PluginConversionSettings());
  } catch (...) {
    // Nothing may unwind into the host's frames.
  }
  if (!converted) return false;

  DialogResult result;
  result.file = dialog->lpstrFile;
  result.file_size = dialog->nMaxFile;
  result.file_title = dialog->lpstrFileTitle;
  result.file_title_size = dialog->nMaxFileTitle;
  if (!WriteDialogResult(TempSequencePath(), &result)) return false;
  dialog->nFileOffset = result.file_offset;
  dialog->nFileExtension = result.file_extension;
  return true;
}

}  // namespace

BOOL WINAPI HookedGetOpenFileNameA(LPOPENFILENAMEA dialog) {
  if (dialog == nullptr) return CallRealGetOpenFileNameA(dialog);
  const LPCSTR host_filter = dialog->lpstrFilter;
  if (!IsSequenceDefaultExtension(dialog->lpstrDefExt)) {
    const BOOL result = CallRealGetOpenFileNameA(dialog);
    dialog->lpstrFilter = host_filter;
    return result;
  }

  char filter[kFilterBufferSize];
  // A list too long for the buffer goes to the dialog as the host made it.
  if (RebuildFilterList(host_filter, filter, sizeof filter)) dialog->lpstrFilter = filter;
  const BOOL result = CallRealGetOpenFileNameA(dialog);
  dialog->lpstrFilter = host_filter;
  if (!result || !HasVsqxExtension(dialog->lpstrFile)) return result;

  if (!ConvertChosenFile(dialog)) {
    // Removes whatever the attempt left and forgets it; the host keeps the user's .vsqx path.
    DeleteTempSequenceFile();
    MessageBoxA(nullptr, kFailureText, kFailureCaption, MB_OK);
  }
  return result;
}

}  // namespace quorvane
