// The user at the Open dialog: a second thread that reads the dialog, types a path and answers message boxes.
#include "dialog_driver.h"

#include <dlgs.h>  // cmb1, cmb13, edt1

#include <cstring>

namespace harness {
namespace {

constexpr DWORD kPollMilliseconds = 20;
// Only to end a run that would otherwise hang; no check depends on it.
constexpr DWORD kPatienceMilliseconds = 60000;
constexpr int kMessageBoxTextId = 0xFFFF;

struct DriverState {
  DialogScript* script;
  HANDLE call_returned;
};

struct WindowQuery {
  const char* title;
  HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM parameter) {
  WindowQuery* query = reinterpret_cast<WindowQuery*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char class_name[16];
  char title[256];
  if (process != GetCurrentProcessId() || !IsWindowVisible(window) ||
      GetClassNameA(window, class_name, sizeof class_name) == 0 || std::strcmp(class_name, "#32770") != 0) {
    return TRUE;
  }
  GetWindowTextA(window, title, sizeof title);
  if (std::strcmp(title, query->title) != 0) return TRUE;
  query->found = window;
  return FALSE;
}

// A visible dialog of this process with the given title; other test
// processes may show dialogs on the same desktop.
HWND FindOwnDialog(const char* title) {
  WindowQuery query{title, nullptr};
  EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

std::string WindowText(HWND window) {
  char text[512] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

void ReadFilters(HWND dialog, DialogScript* script) {
  HWND types = GetDlgItem(dialog, cmb1);
  const LRESULT count = SendMessageA(types, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageA(types, CB_GETLBTEXTLEN, i, 0);
    if (length < 0) continue;
    std::string entry(static_cast<std::size_t>(length) + 1, '\0');
    SendMessageA(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&entry[0]));
    entry.resize(static_cast<std::size_t>(length));
    script->filters.push_back(entry);
  }
  const LRESULT shown = SendMessageA(types, CB_GETCURSEL, 0, 0);
  if (shown >= 0 && static_cast<std::size_t>(shown) < script->filters.size())
    script->shown_filter = script->filters[static_cast<std::size_t>(shown)];
}

// As the user picks it: the dialog learns of the change from the notifications
// that a pick sends (some dialogs act on the one, some on the other).
void ChooseFilter(HWND dialog, int entry) {
  HWND types = GetDlgItem(dialog, cmb1);
  SendMessageA(types, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  for (const WORD notification : {CBN_SELCHANGE, CBN_SELENDOK}) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(cmb1, notification), reinterpret_cast<LPARAM>(types));
  }
}

void Choose(HWND dialog, const DialogScript& script) {
  if (script.typed_path.empty()) {
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  if (script.chosen_filter >= 0) ChooseFilter(dialog, script.chosen_filter);
  HWND name_box = GetDlgItem(dialog, cmb13);
  if (name_box == nullptr) name_box = GetDlgItem(dialog, edt1);
  SendMessageA(name_box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(script.typed_path.c_str()));
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

// Closes whatever this process still shows, so a failed run ends.
void CloseEverything(const DialogScript& script) {
  for (const char* title : {script.dialog_title.c_str(), "Quorvane"}) {
    if (HWND window = FindOwnDialog(title)) PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  }
}

bool CallReturned(const DriverState& state, DWORD milliseconds) {
  return WaitForSingleObject(state.call_returned, milliseconds) == WAIT_OBJECT_0;
}

DWORD WINAPI Drive(LPVOID parameter) {
  DriverState& state = *static_cast<DriverState*>(parameter);
  DialogScript& script = *state.script;

  HWND dialog = nullptr;
  for (DWORD waited = 0; dialog == nullptr; waited += kPollMilliseconds) {
    if (CallReturned(state, kPollMilliseconds)) return 0;  // the call never showed the dialog
    if (waited > kPatienceMilliseconds) {
      script.gave_up = true;
      return 0;
    }
    dialog = FindOwnDialog(script.dialog_title.c_str());
  }
  script.dialog_seen = true;
  ReadFilters(dialog, &script);
  if (script.entry != nullptr) std::memcpy(script.entry_while_open, script.entry, 5);
  if (script.while_open) script.while_open();
  Choose(dialog, script);

  // After the dialog: the plug-in's message boxes, if any, until the call returns.
  HWND answered = nullptr;
  for (DWORD waited = 0; !CallReturned(state, kPollMilliseconds); waited += kPollMilliseconds) {
    if (waited > kPatienceMilliseconds) {
      script.gave_up = true;
      CloseEverything(script);
      waited = 0;
      continue;
    }
    HWND box = FindOwnDialog("Quorvane");
    if (box == nullptr || box == answered) continue;
    script.box_captions.push_back(WindowText(box));
    script.box_texts.push_back(WindowText(GetDlgItem(box, kMessageBoxTextId)));
    answered = box;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  }
  return 0;
}

}  // namespace

BOOL RunOpenDialog(OPENFILENAMEA* dialog, DialogScript* script) {
  DriverState state{script, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  HANDLE driver = CreateThread(nullptr, 0, Drive, &state, 0, nullptr);
  const BOOL result = GetOpenFileNameA(dialog);
  SetEvent(state.call_returned);
  // The user's thread may be reading a window of this thread, such as the
  // dialog around a nested one, when the call returns: answer it meanwhile.
  while (MsgWaitForMultipleObjects(1, &driver, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  CloseHandle(driver);
  CloseHandle(state.call_returned);
  return result;
}

}  // namespace harness
