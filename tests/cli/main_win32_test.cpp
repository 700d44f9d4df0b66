// The Windows program itself: UTF-16 arguments reach the files they name, and
// in a console of its own it ends with the summary and a prompt, and does not
// hang when its input is at its end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;

// The program's path as Wine sees the build folder (Z: is the Unix root).
std::wstring ProgramPath() {
  std::wstring path = fs::u8path(QUORVANE_VSQX2VSQ).wstring();
  if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
  for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
  return path;
}

struct ProgramRun {
  DWORD status = 0xFFFFFFFF;
  std::string out;  // standard output, bytes as written
};

// Runs the program in folder with the command line tail; new_console starts
// it as Explorer does for dropped files, in a console of its own.
ProgramRun RunProgram(const fs::path& folder, const std::wstring& tail, bool new_console) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE out_read, out_write, in_read, in_write;
  ProgramRun run;
  if (!CreatePipe(&out_read, &out_write, &inherit, 0) || !CreatePipe(&in_read, &in_write, &inherit, 0))
    return run;
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  CloseHandle(in_write);  // standard input at its end from the start
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = out_write;
  startup.hStdError = out_write;
  PROCESS_INFORMATION process = {};
  std::wstring command = L"\"" + ProgramPath() + L"\" " + tail;
  const BOOL started =
      CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, new_console ? CREATE_NEW_CONSOLE : 0,
                     nullptr, folder.wstring().c_str(), &startup, &process);
  CloseHandle(out_write);
  CloseHandle(in_read);
  if (started) {
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(out_read, buffer, sizeof buffer, &count, nullptr) && count > 0)
      run.out.append(buffer, count);
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
      GetExitCodeProcess(process.hProcess, &run.status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(out_read);
  return run;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::u8path(temp_.path());
    testing::WriteFileBytes((folder_ / "song.vsqx").string(), testing::MakeDocument({}));
  }
  testing::TempFolder temp_;
  fs::path folder_;
};

TEST_F(ProgramTest, WideArgumentsNameTheirOwnFiles) {
  fs::copy_file(folder_ / "song.vsqx", folder_ / L"caf\u00e9.vsqx");
  testing::WriteFileBytes((folder_ / "cafe.vsqx").string(), "<vsq3>");  // the best-fit neighbour
  const ProgramRun run = RunProgram(folder_, L"caf\u00e9.vsqx", false);
  EXPECT_EQ(run.status, 0u) << run.out;
  EXPECT_TRUE(fs::exists(folder_ / L"caf\u00e9.vsq"));
  EXPECT_FALSE(fs::exists(folder_ / "cafe.vsq"));
}

// A name UTF-8 cannot carry is refused, never replaced by a neighbour.
TEST_F(ProgramTest, ArgumentsThatAreNotTextAreRefused) {
  const ProgramRun run = RunProgram(folder_, std::wstring(L"song.vsqx \xD800.vsqx"), false);
  EXPECT_EQ(run.status, 2u);
  EXPECT_THAT(run.out, HasSubstr("vsqx2vsq: argument 2 is not valid Unicode text")) << run.out;
  EXPECT_FALSE(fs::exists(folder_ / "song.vsq"));
}

TEST_F(ProgramTest, OwnConsoleEndsWithTheSummaryAndAPrompt) {
  const ProgramRun own = RunProgram(folder_, L"song.vsqx broken.vsqx", true);
  EXPECT_EQ(own.status, 1u);
  // Wine's code page here is 932, so the prompt is the Japanese one.
  EXPECT_THAT(own.out, HasSubstr("1 converted, 1 failed\nEnter \xE3\x82\xAD\xE3\x83\xBC")) << own.out;
  const ProgramRun shared = RunProgram(folder_, L"song.vsqx", false);
  EXPECT_EQ(shared.status, 0u);
  EXPECT_EQ(shared.out, "");
}

}  // namespace
}  // namespace quorvane
