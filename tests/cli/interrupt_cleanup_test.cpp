// An interrupted vsqx2vsq leaves no temporary file: the real program, signalled
// while its finished output waits for a reader, a run signalled while its
// temporary file beside the output grows, and one stopped by the file-size limit.
#include "cli/interrupt_cleanup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>  // setenv
#include <cstring>  // strsignal
#include <filesystem>
#include <sstream>
#include <thread>

#include "cli/vsqx2vsq_command.h"
#include "faults/fault_injection.h"
#include "support/temp_folder.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;
using testing::MakeDocument;
using testing::MakeNote;
using testing::MakePart;
using testing::MakeTrack;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// A song whose VSQ file is some kilobytes long.
std::string Song() {
  std::string notes;
  for (int i = 0; i < 40; ++i) notes += MakeNote(i * 480, 480, 60 + i % 12);
  testing::DocumentParts parts;
  parts.tracks = MakeTrack(MakePart(1920, 40 * 480, notes));
  return MakeDocument(parts);
}

// Starts the program in folder with the arguments; its standard error goes to folder/err.txt.
pid_t Start(const std::string& folder, const std::vector<std::string>& arguments, rlim_t file_limit) {
  const pid_t child = fork();
  if (child != 0) return child;
  setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
  if (chdir(folder.c_str()) != 0 || !freopen("err.txt", "w", stderr)) _exit(127);
  const struct rlimit limit = {file_limit, file_limit};
  setrlimit(RLIMIT_FSIZE, &limit);
  const struct rlimit no_core = {0, 0};  // SIGQUIT would leave one
  setrlimit(RLIMIT_CORE, &no_core);
  std::vector<char*> argv = {const_cast<char*>(QUORVANE_VSQX2VSQ)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// Every signal the program promises to clean up after.
const int kHandledSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE, SIGALRM,
                               SIGVTALRM, SIGPROF, SIGXCPU, SIGUSR1, SIGUSR2};

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

class InterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = temp_.path();
    fs::create_directories(folder_ + "/tmp");
    WriteFileBytes(folder_ + "/song.vsqx", Song());
    std::string reason;
    ASSERT_TRUE(testing::ConvertText(Song(), &expected_, {}, &reason)) << reason;
  }
  testing::TempFolder temp_;
  std::string folder_;
  std::string expected_;  // the finished VSQ bytes
};

// The finished file waits in the private folder until the pipe gets a reader; a signal then removes both.
TEST_F(InterruptTest, SignalsRemoveTheFinishedButUncopiedFile) {
  ASSERT_EQ(mkfifo((folder_ + "/pipe.vsq").c_str(), 0600), 0);
  for (const int signal_number : kHandledSignals) {
    const pid_t child = Start(folder_, {"-o", "pipe.vsq", "song.vsqx"}, RLIM_INFINITY);
    ASSERT_GT(child, 0);
    bool finished = false;
    for (int wait = 0; wait < 2000 && !finished; ++wait) {
      for (const auto& entry : fs::recursive_directory_iterator(folder_ + "/tmp")) {
        finished = finished || (entry.path().filename() == "converted.vsq" &&
                                fs::file_size(entry.path()) == expected_.size());
      }
      if (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(finished) << "no finished file appeared";
    kill(child, signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << "status " << status;
    EXPECT_TRUE(fs::is_empty(folder_ + "/tmp")) << Entries(folder_ + "/tmp")[0];
    EXPECT_TRUE(fs::is_fifo(folder_ + "/pipe.vsq"));
  }
}

// The signal arrives while the temporary file beside the output is being
// written: it goes, and the output the run would have replaced stays as it was.
TEST_F(InterruptTest, SignalsRemoveThePartialFileBesideTheOutput) {
  static std::string watched;
  static int arriving;
  watched = folder_;
  WriteFileBytes(folder_ + "/song.vsq", "old");
  for (const int signal_number : kHandledSignals) {
    arriving = signal_number;
    const pid_t child = fork();
    if (child == 0) {
      const struct rlimit no_core = {0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      InstallInterruptCleanup();
      // Every file call asks the hook: the first one after the temporary file has bytes raises the signal.
      SetFaultHook([](FaultStep) {
        for (const auto& entry : fs::directory_iterator(watched)) {
          if (entry.path().extension() == ".part" && fs::file_size(entry.path()) > 0) raise(arriving);
        }
        return false;
      });
      std::ostringstream out, err;
      RunVsqx2Vsq({watched + "/song.vsqx"}, out, err);
      _exit(0);  // the signal never came
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
        << strsignal(signal_number) << ": status " << status;
    EXPECT_EQ(Entries(folder_), (std::vector<std::string>{folder_ + "/song.vsq", folder_ + "/song.vsqx",
                                                          folder_ + "/tmp"}))
        << strsignal(signal_number);
    EXPECT_EQ(ReadFileBytes(folder_ + "/song.vsq"), "old") << strsignal(signal_number);
  }
}

// Past the file-size limit the write fails like any other: a message, exit 1, nothing left.
TEST_F(InterruptTest, FileSizeLimitFailsCleanly) {
  ASSERT_GT(expected_.size(), 2048u);
  const pid_t child = Start(folder_, {"song.vsqx"}, 1024);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
  EXPECT_THAT(ReadFileBytes(folder_ + "/err.txt"), HasSubstr("vsqx2vsq: song.vsqx: "));
  EXPECT_EQ(Entries(folder_),
            (std::vector<std::string>{folder_ + "/err.txt", folder_ + "/song.vsqx", folder_ + "/tmp"}));
}

// The handler itself, in a child: the armed paths go, and the signal still ends the process.
TEST(InterruptCleanup, RemovesTheArmedPathsAndDies) {
  const testing::TempFolder temp;
  const std::string folder = temp.path();
  const std::string inner = folder + "/private";
  const std::string file = inner + "/converted.vsq";
  fs::create_directories(inner);
  WriteFileBytes(file, "partial");
  const pid_t child = fork();
  if (child == 0) {
    InstallInterruptCleanup();
    ArmInterruptCleanup(file.c_str(), inner.c_str());
    raise(SIGTERM);
    _exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
}  // namespace quorvane
