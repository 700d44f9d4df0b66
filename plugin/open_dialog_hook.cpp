// The host's Open dialog with .vsqx files offered, converted and handed back as VSQ files.
#include <string>

#include "vsqx/com_apartment.h"
#include "convert/conversion.h"
#include "plugin/dialog_result.h"
#include "plugin/filter_list.h"
#include "plugin/open_dialog_patch.h"
#include "plugin/open_dialog_rules.h"
#include "plugin/plugin_settings.h"
#include "plugin/temp_sequence_file.h"
#include "text/wide_text_win32.h"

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

// A path in the system code page, as the dialog and the temporary path hold
// it, in UTF-8 as the conversion takes paths. False when it cannot be converted.
bool AnsiToUtf8(const char* ansi, std::string* utf8) {
  const int wide_length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi, -1, nullptr, 0);
  if (wide_length <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi, -1, &wide[0], wide_length) != wide_length)
    return false;
  wide.pop_back();  // the NUL
  return WideToUtf8(wide, utf8);
}

bool IsMultiSelect(const OPENFILENAMEA& dialog) { return (dialog.Flags & OFN_ALLOWMULTISELECT) != 0; }

// Converts the chosen .vsqx into a fresh temporary file and makes the dialog
// name that file. False when any step failed; the dialog is then unchanged.
bool ConvertChosenFile(LPOPENFILENAMEA dialog) {
  MarkTempSequenceFilePending();
  if (!MakeTempSequencePath()) return false;
  bool converted = false;
  try {
    std::string input;
    std::string output;
    if (AnsiToUtf8(dialog->lpstrFile, &input) && AnsiToUtf8(TempSequencePath(), &output)) {
      // The DOM needs COM, which not every host has set up on this thread.
      const ComApartment apartment;
      converted = ConvertVsqxFile(input.c_str(), output.c_str(), PluginConversionSettings());
    }
  } catch (...) {
    // Nothing may unwind into the host's frames.
  }
  if (!converted) return false;

  DialogResult result;
  result.file = dialog->lpstrFile;
  result.file_size = dialog->nMaxFile;
  result.file_title = dialog->lpstrFileTitle;
  result.file_title_size = dialog->nMaxFileTitle;
  result.double_nul = IsMultiSelect(*dialog);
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
  const bool rebuilt = RebuildFilterList(host_filter, filter, sizeof filter);
  if (rebuilt) {
    dialog->lpstrFilter = filter;
    // The host's index names an entry of its own list, and gets one back.
    dialog->nFilterIndex = FilterIndexToDialog(host_filter, dialog->nFilterIndex);
  }
  const BOOL result = CallRealGetOpenFileNameA(dialog);
  dialog->lpstrFilter = host_filter;
  if (rebuilt) dialog->nFilterIndex = FilterIndexToHost(host_filter, dialog->nFilterIndex);
  if (!result || !HasVsqxExtension(dialog->lpstrFile)) return result;
  // A folder and the names chosen in it: no document to convert.
  if (IsMultiSelect(*dialog) && NamesSeveralFiles(dialog->lpstrFile, dialog->nMaxFile, dialog->nFileOffset))
    return result;

  if (!ConvertChosenFile(dialog)) {
    // Removes whatever the attempt left and forgets it; the host keeps the user's .vsqx path.
    DeleteTempSequenceFile();
    MessageBoxA(nullptr, kFailureText, kFailureCaption, MB_OK);
  }
  return result;
}

}  // namespace quorvane
