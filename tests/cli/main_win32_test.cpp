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
  std::string out;  // standard output and error, bytes as written; error alone when output is redirected
};

// Runs the program in folder with the command line tail; new_console starts
// it as Explorer does for dropped files, in a console of its own. An
// inheritable standard_output takes the place of the pipe for standard output.
ProgramRun RunProgram(const fs::path& folder, const std::wstring& tail, bool new_console,
                      HANDLE standard_output = nullptr) {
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
  startup.hStdOutput = standard_output != nullptr ? standard_output : out_write;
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

// A file opened as a redirection leaves it, for a child to inherit.
HANDLE OpenRedirection(const fs::path& file, DWORD access, bool at_end) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE handle = CreateFileW(file.wstring().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE && at_end) SetFilePointer(handle, 0, nullptr, FILE_END);
  return handle;
}

// Standard output redirected into the input is refused before a byte is
// written, whatever the handle may do; redirected into another file it gets the bytes.
TEST_F(ProgramTest, StandardOutputOntoTheInputIsRefused) {
  const std::string original = testing::ReadFileBytes((folder_ / "song.vsqx").string());
  ASSERT_EQ(RunProgram(folder_, L"-o reference.vsq song.vsqx", false).status, 0u);
  const std::string expected = testing::ReadFileBytes((folder_ / "reference.vsq").string());
  const struct {
    const char* name;
    DWORD access;
    bool at_end;
  } cases[] = {
      {"appended to (>>)", GENERIC_WRITE, true},
      {"opened for appending only", FILE_APPEND_DATA, false},
      {"opened for reading and writing (1<>)", GENERIC_READ | GENERIC_WRITE, false},
  };
  for (const auto& c : cases) {
    HANDLE input = OpenRedirection(folder_ / "song.vsqx", c.access, c.at_end);
    ASSERT_NE(input, INVALID_HANDLE_VALUE) << c.name;
    const ProgramRun run = RunProgram(folder_, L"-o - song.vsqx", false, input);
    CloseHandle(input);
    EXPECT_EQ(run.status, 1u) << c.name;
    // Standard error is a text stream.
    EXPECT_EQ(run.out, "vsqx2vsq: song.vsqx: the output would replace the input\r\n") << c.name;
    EXPECT_TRUE(testing::ReadFileBytes((folder_ / "song.vsqx").string()) == original)
        << c.name << ": the input changed";
  }
  HANDLE capture = OpenRedirection(folder_ / "cap.vsq", GENERIC_WRITE, true);
  ASSERT_NE(capture, INVALID_HANDLE_VALUE);
  const ProgramRun other = RunProgram(folder_, L"-o - song.vsqx", false, capture);
  CloseHandle(capture);
  EXPECT_EQ(other.status, 0u) << other.out;
  EXPECT_TRUE(testing::ReadFileBytes((folder_ / "cap.vsq").string()) == expected) << "cap.vsq differs";
}

}  // namespace
}  // namespace quorvane
