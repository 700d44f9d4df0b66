// The user at the Open dialog: a second thread that reads the dialog, types a path and answers message boxes.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>  // OPENFILENAMEA

#include <functional>
#include <string>
#include <vector>

namespace harness {

// What the user does, and what the user saw.
struct DialogScript {
  std::string dialog_title;              // the title the dialog is found by
  std::string typed_path;                // typed into the file name box and confirmed; empty cancels
  int chosen_filter = -1;                // file type entry picked first (from 0); -1 keeps the one shown
  const unsigned char* entry = nullptr;  // GetOpenFileNameA's code, read while the dialog is open
  // Run on the user's thread once the dialog is up, before the user chooses:
  // what happens elsewhere in the host meanwhile.
  std::function<void()> while_open;

  bool dialog_seen = false;
  std::vector<std::string> filters;  // the file type entries the dialog listed
  std::string shown_filter;          // the entry selected when the dialog opened
  unsigned char entry_while_open[5] = {};
  std::vector<std::string> box_captions;  // every message box shown after the dialog closed
  std::vector<std::string> box_texts;
  bool gave_up = false;  // something did not appear in time; the windows left were closed
};

// Calls GetOpenFileNameA(dialog) on this thread while a second thread plays
// script; answers the call's result once both are done.
BOOL RunOpenDialog(OPENFILENAMEA* dialog, DialogScript* script);

}  // namespace harness
