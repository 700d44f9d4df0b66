// Every allocation and every file-system call, failed in turn: in the conversion alone, each
// time it answers false with a reason and leaves no file; in a whole run of the command line
// (paths, document load, readers, current directory, temporary name, move, copy to a device
// or to standard output), each time it ends with a message and exit 1, or converts whole,
// and leaves nothing behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>  // std::malloc, std::free, setenv
#include <filesystem>
#include <new>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/vsqx2vsq_command.h"
#include "convert/conversion.h"
#include "convert/current_directory.h"
#include "support/temp_folder.h"
#include "support/test_support.h"
#include "support/zip_builder.h"
#include "faults/fault_injection.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pugixml.hpp>
#endif

namespace quorvane {
namespace {

// Allocations of this program, counted down while armed: the one that reaches
// zero fails, once. Both operator new and pugixml's allocator come here.
long allocations_until_failure = 0;
bool allocation_failed = false;

bool AllocationFails() {
  if (allocations_until_failure <= 0 || --allocations_until_failure > 0) return false;
  allocation_failed = true;
  return true;
}

void* CountedMalloc(std::size_t size) { return AllocationFails() ? nullptr : std::malloc(size > 0 ? size : 1); }

}  // namespace
}  // namespace quorvane

// The replaced allocation functions are malloc and free underneath, so free on
// what they return is the match; GCC cannot see that through the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  void* memory = quorvane::CountedMalloc(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return quorvane::CountedMalloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return quorvane::CountedMalloc(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace quorvane {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;
using testing::FileExists;
using testing::FixturePath;
using testing::MakeDocument;
using testing::MakeNote;
using testing::MakePart;
using testing::TempFolder;
using testing::MakeTrack;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Fails the nth step of one kind, once; later steps succeed again, so a
// failure that was not kept would let the conversion finish.
struct Fault {
  FaultStep step;
  int remaining;
  bool fired;
};
Fault fault{};

bool FailOnce(FaultStep step) {
  if (step != fault.step || fault.remaining <= 0) return false;
  fault.fired = --fault.remaining == 0;
  return fault.fired;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Document {
  const char* name;
  std::string text;
};

// A score of two sung parts, one with a long lyric, a tempo, a pickup and a tie.
std::string Score() {
  const auto part = [](const std::string& id, const std::string& lyric) {
    return "<part id=\"" + id +
           "\"><measure number=\"0\"><attributes><divisions>2</divisions></attributes><sound tempo=\"96\"/>"
           "<note><pitch><step>G</step><octave>4</octave></pitch><duration>2</duration><tie type=\"start\"/>"
           "<lyric><text>" + lyric + "</text></lyric></note></measure><measure number=\"1\"><note><pitch>"
           "<step>G</step><octave>4</octave></pitch><duration>8</duration><tie type=\"stop\"/></note></measure></part>";
  };
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD "
         "MusicXML 4.0 Partwise//EN\" \"http://www.musicxml.org/dtds/partwise.dtd\"><score-partwise>"
         "<part-list><score-part id=\"A\"><part-name>T</part-name></score-part></part-list>" +
         part("A", std::string(6000, 'a')) + part("B", "か") + "</score-partwise>";
}

std::string ScoreArchive() {
  testing::ZipArchiveSpec archive;
  archive.entries = {{"mimetype", "application/vnd.recordare.musicxml", testing::ZipMethod::kStored},
                     {"META-INF/container.xml",
                      "<container><rootfiles><rootfile full-path=\"s.xml\"/></rootfiles></container>"},
                     {"s.xml", Score()}};
  return testing::BuildZip(archive);
}

std::vector<Document> Documents() {
  // A long lyric makes the stream grow and takes the long-piece path.
  return {
      {"edge cases", ReadFileBytes(FixturePath("edge_cases.vsqx"))},
      {"long lyric",
       MakeDocument({"", testing::DocumentParts().voices,
                     MakeTrack(MakePart(0, 1920, MakeNote(0, 480, 60, std::string(6000, 'a')))) +
                         MakeTrack(MakePart(0, 1920, MakeNote(0, 480, 62)), "U"),
                     ""})},
      // A song too: its whole read, and a model with a dynamics point.
      {"song", "[#SETTING]\r\nTempo=120\r\nProjectName=T\r\n[#0000]\r\nLength=480\r\nLyric=" +
                   std::string(6000, 'a') +
                   "\r\nNoteNum=60\r\nIntensity=50\r\n[#0001]\r\nLength=480\r\nLyric=a \xE3\x81\x8B\r\n"
                   "NoteNum=62\r\n[#TRACKEND]\r\n"},
      // A project goes the same way once it is read (the content decides, not the name).
      {"project",
       testing::ProjectZip(
           R"({"masterTrack":{},"voices":[{"compID":"V","name":"V"}],"tracks":[)"
           R"({"type":0,"name":"T","parts":[{"pos":0,"duration":1920,"voice":{"compID":"V","langID":0},)"
           R"("notes":[{"pos":0,"duration":480,"number":60,"lyric":")" + std::string(6000, 'a') +
           R"(","phoneme":"a"}],"controllers":[{"name":"dynamics","events":[{"pos":0,"value":64}]}]}]},)"
           R"({"type":0,"name":"U","parts":[{"pos":0,"duration":1920,"voice":{"compID":"V","langID":0},)"
           R"("notes":[{"pos":0,"duration":480,"number":62,"lyric":"a","phoneme":"a"}]}]}]})")},
      // A score goes the same way: as a document, and packed into its archive.
      {"score", Score()},
      {"score archive", ScoreArchive()},
  };
}

const Document& Named(const std::vector<Document>& documents, const std::string& name) {
  return *std::find_if(documents.begin(), documents.end(),
                       [&](const Document& document) { return document.name == name; });
}

TEST(FaultInjection, EveryFailedStepFailsTheConversionCleanly) {
  const std::vector<std::string> reasons[] = {
      {"out of memory for the track's text"},
      {"cannot create the output file", "cannot write the output file", "cannot move within the output file",
       "cannot read the document"},
  };
  ConversionSettings settings;
  settings.code_page = 932;
  for (const Document& document : Documents()) {
    const TempFolder temp;
    const std::string folder = temp.path();
    const std::string input = folder + "/in.vsqx";
    const std::string output = folder + "/out.vsq";
    WriteFileBytes(input, document.text);
    std::string reason;
    ASSERT_TRUE(ConvertSequenceFile(input.c_str(), output.c_str(), settings, &reason)) << reason;
    const std::string expected = ReadFileBytes(output);
    fs::remove(output);
    const std::string directory = SaveCurrentDirectory();

    for (const FaultStep step : {FaultStep::kStreamAllocation, FaultStep::kFileCall}) {
      const std::vector<std::string>& known = reasons[step == FaultStep::kStreamAllocation ? 0 : 1];
      for (int n = 1;; ++n) {
        const std::string where = std::string(document.name) + ", " +
                                  (step == FaultStep::kStreamAllocation ? "allocation " : "file call ") +
                                  std::to_string(n);
        fault = {step, n, false};
        SetFaultHook(FailOnce);
        reason.clear();
        const bool converted = ConvertSequenceFile(input.c_str(), output.c_str(), settings, &reason);
        SetFaultHook(nullptr);
        EXPECT_EQ(SaveCurrentDirectory(), directory) << where;
        // Past the last step the run is whole again; a failure it could work
        // around (a current directory it cannot read) must leave it whole too.
        if (!fault.fired || converted) {
          EXPECT_TRUE(converted) << where << ": " << reason;
          EXPECT_TRUE(ReadFileBytes(output) == expected) << where;
          fs::remove(output);
          if (fault.fired) continue;
          EXPECT_GT(n, 2) << where;
          break;
        }
        // The reason may say where, as in "... of vsTrack 2".
        EXPECT_TRUE(std::any_of(known.begin(), known.end(),
                                [&](const std::string& text) { return reason.rfind(text, 0) == 0; }))
            << where << ": '" << reason << "'";
        EXPECT_FALSE(FileExists(output)) << where;
      }
    }
  }
}

// A DOM that runs out of memory while it loads a document the check passed
// says so on both platforms: natively pugixml's allocator fails, on Windows
// MSXML's load fails as it fails under Wine when memory runs out (not loaded,
// saying neither why nor where).
TEST(FaultInjection, TheDomRunningOutOfMemorySaysSo) {
  std::string notes;
  for (int i = 0; i < 500; ++i) notes += MakeNote(i * 480, 480, 60);  // a tree of many pages
  const TempFolder temp;
  const std::string input = temp.path() + "/in.vsqx";
  const std::string output = temp.path() + "/out.vsq";
  WriteFileBytes(
      input, MakeDocument({"", testing::DocumentParts().voices, MakeTrack(MakePart(0, 240000, notes)), ""}));
  ConversionSettings settings;
  std::string reason;
#ifdef _WIN32
  SetFaultHook([](FaultStep step) { return step == FaultStep::kDomLoad; });
#else
  // The first allocation holds the file's bytes; those of the tree fail.
  static int pugixml_allocations;
  pugixml_allocations = 0;
  pugi::set_memory_management_functions(
      [](std::size_t size) { return ++pugixml_allocations > 1 ? nullptr : std::malloc(size); }, std::free);
#endif
  const bool converted = ConvertVsqxFile(input.c_str(), output.c_str(), settings, &reason);
#ifdef _WIN32
  SetFaultHook(nullptr);
#else
  pugi::set_memory_management_functions(std::malloc, std::free);
  EXPECT_GT(pugixml_allocations, 1);
#endif
  EXPECT_FALSE(converted);
  EXPECT_EQ(reason, "out of memory for the document");
  EXPECT_FALSE(FileExists(output));
}

// Holds what is written to it in a fixed buffer: a stream that never allocates,
// so the messages of a run survive the allocation that the run fails on.
class FixedBuffer : public std::streambuf {
 public:
  explicit FixedBuffer(std::vector<char>* storage) { setp(storage->data(), storage->data() + storage->size()); }
  std::string Text() const { return std::string(pbase(), pptr()); }
  void Clear() { setp(pbase(), epptr()); }
};

// An empty folder removes the variable, as it was before a test that found none.
void SetTemporaryFolder(const std::string& folder) {
#ifdef _WIN32
  SetEnvironmentVariableA("TMP", folder.empty() ? nullptr : (folder + "\\").c_str());
#else
  if (folder.empty()) {
    unsetenv("TMPDIR");
  } else {
    setenv("TMPDIR", folder.c_str(), 1);
  }
#endif
}

// What a whole run of the command may end in, after any one failed step: a
// message and exit 1 with every file as it was, or a whole conversion.
class WholeRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = temp_.path();
    private_base_ = folder_ + "/tmp";
    fs::create_directories(private_base_);
    saved_tmp_ = std::getenv(kTemporaryVariable) != nullptr ? std::getenv(kTemporaryVariable) : "";
    SetTemporaryFolder(private_base_);
#ifndef _WIN32
    // pugixml allocates its tree through its own functions: counted too.
    pugi::set_memory_management_functions(CountedMalloc, std::free);
#endif
  }
  void TearDown() override { SetTemporaryFolder(saved_tmp_); }

  // Runs the command with the arguments once per failed step of the given
  // kind (an allocation, or a file call) until a run has no step left to fail;
  // output_bytes reads what a whole run wrote.
  template <typename Fail, typename Output>
  void Sweep(const std::string& what, const std::vector<std::string>& arguments, Fail fail_step, Output output_bytes,
             const std::string& expected) {
    const std::string directory = SaveCurrentDirectory();
    WriteFileBytes(folder_ + "/kept.vsq", "keep me");
    const std::vector<std::string> entries = Entries(folder_);
    for (long n = 1;; ++n) {
      const std::string where = what + ", step " + std::to_string(n);
      WriteFileBytes(folder_ + "/kept.vsq", "keep me");
      out_buffer_.Clear();
      err_buffer_.Clear();
      const bool fired = fail_step(n, [&] { status_ = RunVsqx2Vsq(arguments, out_, err_); });
      const std::string err = err_buffer_.Text();
      EXPECT_EQ(SaveCurrentDirectory(), directory) << where;
      EXPECT_TRUE(fs::is_empty(private_base_)) << where;
      EXPECT_EQ(Entries(folder_), entries) << where << ": " << err;
      if (!fired || status_ == kExitSuccess) {
        EXPECT_EQ(status_, kExitSuccess) << where << ": " << err;
        EXPECT_TRUE(output_bytes() == expected) << where << ": the output differs";
        if (!fired) {
          EXPECT_GT(n, 10) << where;
          return;
        }
        continue;
      }
      EXPECT_EQ(status_, kExitConversionFailed) << where << ": " << err;
      EXPECT_THAT(err, HasSubstr("vsqx2vsq: ")) << where;
      EXPECT_THAT(err, Not(HasSubstr("well-formed"))) << where << ": " << err;
      EXPECT_EQ(ReadFileBytes(folder_ + "/kept.vsq"), "keep me") << where;
      if (HasFailure()) return;  // one failing step says enough
    }
  }

  // The sweeps of both kinds for one command.
  template <typename Output>
  void SweepBoth(const std::string& what, const std::vector<std::string>& arguments, Output output_bytes,
                 const std::string& expected) {
    Sweep(what + ", allocation", arguments,
          [](long n, auto run) {
            allocation_failed = false;
            allocations_until_failure = n;
            // MSXML allocates from a heap of its own: its load counts as one allocation.
            SetFaultHook([](FaultStep step) { return step == FaultStep::kDomLoad && AllocationFails(); });
            run();
            SetFaultHook(nullptr);
            allocations_until_failure = 0;
            return allocation_failed;
          },
          output_bytes, expected);
    Sweep(what + ", file call", arguments,
          [](long n, auto run) {
            fault = {FaultStep::kFileCall, static_cast<int>(n), false};
            SetFaultHook(FailOnce);
            run();
            SetFaultHook(nullptr);
            return fault.fired;
          },
          output_bytes, expected);
  }

#ifdef _WIN32
  static constexpr const char* kTemporaryVariable = "TMP";
#else
  static constexpr const char* kTemporaryVariable = "TMPDIR";
#endif
  const TempFolder temp_;  // made before the test points the temporary folder elsewhere
  std::string folder_, private_base_, saved_tmp_;
  std::vector<char> out_storage_ = std::vector<char>(1 << 20);
  std::vector<char> err_storage_ = std::vector<char>(1 << 16);
  FixedBuffer out_buffer_{&out_storage_};
  FixedBuffer err_buffer_{&err_storage_};
  std::ostream out_{&out_buffer_};
  std::ostream err_{&err_buffer_};
  int status_ = -1;
};

TEST_F(WholeRunTest, EveryFailedStepEndsCleanly) {
  const Document document = Documents()[0];
  const std::string input = folder_ + "/in.vsqx";
  const std::string kept = folder_ + "/kept.vsq";
  WriteFileBytes(input, document.text);
  std::string expected;
  ASSERT_TRUE(testing::ConvertText(document.text, &expected));
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = folder_ + "/device.vsq";
  fs::create_symlink("/dev/null", device);
#endif
  SweepBoth("beside", {"-o", kept, input}, [&] { return ReadFileBytes(kept); }, expected);
  SweepBoth("device", {"-o", device, input}, [&] { return expected; }, expected);
  SweepBoth("standard output", {"-o", "-", input}, [&] { return out_buffer_.Text(); }, expected);
}

// A project's archive reads, its JSON and its model fail as cleanly.
TEST_F(WholeRunTest, EveryFailedStepOfAProjectEndsCleanly) {
  const std::vector<Document> documents = Documents();
  const Document& document = Named(documents, "project");
  const std::string input = folder_ + "/in.vsqx";
  const std::string kept = folder_ + "/kept.vsq";
  WriteFileBytes(input, document.text);
  std::string expected;
  ASSERT_TRUE(testing::ConvertText(document.text, &expected));
  SweepBoth("project", {"-o", kept, input}, [&] { return ReadFileBytes(kept); }, expected);
}

// A song's whole read, its decoding and its model fail as cleanly.
TEST_F(WholeRunTest, EveryFailedStepOfASongEndsCleanly) {
  const std::vector<Document> documents = Documents();
  const Document& document = Named(documents, "song");
  const std::string input = folder_ + "/in.vsqx";
  const std::string kept = folder_ + "/kept.vsq";
  WriteFileBytes(input, document.text);
  std::string expected;
  ASSERT_TRUE(testing::ConvertText(document.text, &expected));
  SweepBoth("song", {"-o", kept, input}, [&] { return ReadFileBytes(kept); }, expected);
}

// A score's archive reads, both entries' documents and its model fail as cleanly.
TEST_F(WholeRunTest, EveryFailedStepOfAScoreArchiveEndsCleanly) {
  const std::vector<Document> documents = Documents();
  const Document& document = Named(documents, "score archive");
  const std::string input = folder_ + "/in.mxl";
  const std::string kept = folder_ + "/kept.vsq";
  WriteFileBytes(input, document.text);
  std::string expected;
  ASSERT_TRUE(testing::ConvertText(document.text, &expected));
  SweepBoth("score archive", {"-o", kept, input}, [&] { return ReadFileBytes(kept); }, expected);
}

}  // namespace
}  // namespace quorvane
