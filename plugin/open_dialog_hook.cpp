// The host's Open dialog with .vsqx and .vpr documents offered, converted and handed back as VSQ files.
#include <string>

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
// The boxes added since are UTF-16, right in any system code page.
const wchar_t kWideCaption[] = L"Quorvane";
const wchar_t kPathTooLongText[] = L"変換したファイルのパスが長すぎて、エディタに渡せません。\n";
const wchar_t kClosedText[] =
    L"ダイアログを開いている間にプラグインが終了したため、ファイルを変換しませんでした。";
const wchar_t kFolderText[] = L"変換したファイルを置くフォルダを作れないか、そこに書き込めません。\n";

// A path in the system code page, as the dialog and the temporary path hold
// it, in UTF-16; false when it cannot be converted.
bool AnsiToWide(const char* ansi, std::wstring* wide) {
  const int wide_length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi, -1, nullptr, 0);
  if (wide_length <= 0) return false;
  wide->assign(static_cast<std::size_t>(wide_length), L'\0');
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi, -1, &(*wide)[0], wide_length) != wide_length)
    return false;
  wide->pop_back();  // the NUL
  return true;
}

// The same path in UTF-8, as the conversion takes paths.
bool AnsiToUtf8(const char* ansi, std::string* utf8) {
  std::wstring wide;
  return AnsiToWide(ansi, &wide) && WideToUtf8(wide, utf8);
}

bool IsMultiSelect(const OPENFILENAMEA& dialog) { return (dialog.Flags & OFN_ALLOWMULTISELECT) != 0; }

// Converts the document at the ANSI path document into the file at the ANSI path output.
bool ConvertDocument(const char* document, const char* output) {
  try {
    std::string input;
    std::string output_utf8;
    if (!AnsiToUtf8(document, &input) || !AnsiToUtf8(output, &output_utf8)) return false;
    // The driver tells the formats apart by their content, and joins the thread to COM for the DOM.
    return ConvertVsqxFile(input.c_str(), output_utf8.c_str(), PluginConversionSettings());
  } catch (...) {
    // Nothing may unwind into the host's frames.
    return false;
  }
}

void ShowPathTooLong(const std::string& temp_path) {
  std::wstring text = kPathTooLongText;
  std::wstring wide_path;
  if (AnsiToWide(temp_path.c_str(), &wide_path)) text += wide_path;
  MessageBoxW(nullptr, text.c_str(), kWideCaption, MB_OK);
}

// The system's words for an error code, as it would show them.
std::wstring SystemReason(unsigned long error) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring reason = length > 0 ? std::wstring(buffer, length) : L"error " + std::to_wstring(error);
  LocalFree(buffer);
  while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' '))
    reason.pop_back();
  return reason;
}

// Not the document's fault: the folder for the converted file, and why it cannot take one.
void ShowFolderFault(const FolderFault& fault) {
  std::wstring text = kFolderText;
  std::wstring folder;
  if (AnsiToWide(fault.folder.c_str(), &folder)) text += folder;
  text += L"\n" + SystemReason(fault.error);
  MessageBoxW(nullptr, text.c_str(), kWideCaption, MB_OK);
}

// Converts the chosen document into a fresh temporary file and makes the
// dialog name that file. False, after the box that says why, when any step
// failed; the dialog's fields are then unchanged.
bool ConvertChosenFile(LPOPENFILENAMEA dialog) {
  DialogResult result;
  result.file = dialog->lpstrFile;
  result.file_size = dialog->nMaxFile;
  result.file_title = dialog->lpstrFileTitle;
  result.file_title_size = dialog->nMaxFileTitle;
  result.double_nul = IsMultiSelect(*dialog);

  bool fits = true;
  std::string temp_path;
  FolderFault folder_fault;
  const bool written = WriteTempSequenceFile(
      [&](const char* path) {
        // Known before converting: a file the host could not be told of is not made.
        fits = DialogResultFits(path, result);
        return fits && ConvertDocument(dialog->lpstrFile, path);
      },
      &temp_path, &folder_fault);
  if (!written || !WriteDialogResult(temp_path.c_str(), &result)) {
    if (folder_fault.error != 0) {
      ShowFolderFault(folder_fault);
    } else if (fits) {
      MessageBoxA(nullptr, kFailureText, kFailureCaption, MB_OK);
    } else {
      ShowPathTooLong(temp_path);
    }
    return false;
  }
  dialog->nFileOffset = result.file_offset;
  dialog->nFileExtension = result.file_extension;
  return true;
}

BOOL PassThrough(LPOPENFILENAMEA dialog) {
  const LPCSTR host_filter = dialog->lpstrFilter;
  const BOOL result = CallRealGetOpenFileNameA(dialog);
  dialog->lpstrFilter = host_filter;
  return result;
}

}  // namespace

BOOL HandleOpenDialogCall(LPOPENFILENAMEA dialog) {
  if (dialog == nullptr) return CallRealGetOpenFileNameA(dialog);
  // Finalized, but still reached through another copy's patch: the plain dialog.
  if (!IsOpenDialogPatchInstalled() || !IsSequenceDefaultExtension(dialog->lpstrDefExt))
    return PassThrough(dialog);

  const LPCSTR host_filter = dialog->lpstrFilter;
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
  if (!result || !HasDocumentExtension(dialog->lpstrFile)) return result;
  // A folder and the names chosen in it: no document to convert.
  if (IsMultiSelect(*dialog) && NamesSeveralFiles(dialog->lpstrFile, dialog->nMaxFile, dialog->nFileOffset))
    return result;

  // A document is never handed to the host as a sequence: every failure is a
  // cancelled dialog, after a box that says so.
  if (!IsOpenDialogPatchInstalled()) {
    // The host took the plug-in away while the user was choosing.
    MessageBoxW(nullptr, kClosedText, kWideCaption, MB_OK);
    return FALSE;
  }
  return ConvertChosenFile(dialog) ? TRUE : FALSE;
}

}  // namespace quorvane
