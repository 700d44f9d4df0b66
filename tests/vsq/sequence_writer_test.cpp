// The sequence as a whole: header, master events from tempo and timeSig, and the values it refuses.
#include "vsq/sequence_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "faults/fault_injection.h"
#include "sequence/conversion_abandoned.h"
#include "support/temp_folder.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

using ::testing::HasSubstr;

using testing::ConvertText;
using testing::DocumentParts;
using testing::MakeDocument;
using testing::MakeTrack;

// The bpm is in hundredths: 12000 means 120 beats a minute, so 6e9 / 12000 gives 500000
// microseconds per quarter note.
std::string Tempo(int tick, int bpm) {
  return "<tempo><posTick>" + std::to_string(tick) + "</posTick><bpm>" + std::to_string(bpm) +
         "</bpm></tempo>";
}
std::string TimeSig(int measure, int nume, int denomi) {
  return "<timeSig><posMes>" + std::to_string(measure) + "</posMes><nume>" + std::to_string(nume) +
         "</nume><denomi>" + std::to_string(denomi) + "</denomi></timeSig>";
}

// The master track chunk's events (between the name event and the end of track).
std::string MasterEvents(const std::string& master_events) {
  DocumentParts parts;
  parts.master_events = master_events;
  std::string vsq;
  std::string reason;
  EXPECT_TRUE(ConvertText(MakeDocument(parts), &vsq, {}, &reason)) << reason;
  // A failed expectation above does not stop the function, so a short result must be caught here
  // before its bytes are indexed. 14 bytes are the file header and 28 an empty master track: 8 of
  // chunk header, 16 of name event, 4 of end marker.
  if (vsq.size() < 14 + 28) return std::string();
  // Takes the low two bytes of the big-endian chunk length, which is enough below 65536 bytes. The
  // casts keep a byte such as 0x90 from turning negative where char is signed.
  const std::size_t length = (static_cast<unsigned char>(vsq[20]) << 8) | static_cast<unsigned char>(vsq[21]);
  return vsq.substr(14 + 24, length - 16 - 4);
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

TEST(SequenceWriter, HeaderCountsTracksPlusMaster) {
  DocumentParts parts;
  parts.tracks = MakeTrack("") + MakeTrack("") + MakeTrack("");
  std::string vsq;
  ASSERT_TRUE(ConvertText(MakeDocument(parts), &vsq));
  // Chunk length 6, format 1, 4 tracks for the three given plus the master, and 0x01E0 = 480 ticks
  // per quarter note.
  EXPECT_EQ(vsq.substr(0, 14), Bytes({0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 1, 0, 4, 0x01, 0xE0}));
  parts.tracks.clear();
  ASSERT_TRUE(ConvertText(MakeDocument(parts), &vsq));
  EXPECT_EQ(vsq[11], 1);
  EXPECT_EQ(vsq.size(), 14u + 28u) << "no track: the file ends after the master track";
}

TEST(SequenceWriter, TempoRounding) {
  // 6e9 / bpm to the nearest microsecond, halves upward.
  const struct {
    int bpm;
    std::uint32_t micros;
  } cases[] = {{12000, 500000}, {14000, 428571}, {9000, 666667},
               {16000, 375000}, {358, 16759777}, {2048, 2929688} /* 2929687.5 exactly: halves go up */};
  // The value is written high byte first: 500000 is 07 A1 20. At 358 the result, 16759777, still
  // fits 24 bits.
  for (const auto& c : cases) {
    EXPECT_EQ(MasterEvents(Tempo(0, c.bpm)),
              Bytes({0, 0xFF, 0x51, 3, static_cast<int>(c.micros >> 16),
                     static_cast<int>((c.micros >> 8) & 0xFF), static_cast<int>(c.micros & 0xFF)}))
        << c.bpm;
  }
}

TEST(SequenceWriter, TimeSignaturesAt1920TicksPerWholeNote) {
  // 4/4 at 0, 3/4 at measure 8 (8*4*1920/4 = 15360), 6/8 at 10 (+2*3*1920/4 = 2880).
  EXPECT_EQ(MasterEvents(TimeSig(0, 4, 4) + TimeSig(8, 3, 4) + TimeSig(10, 6, 8)),
            Bytes({0x00, 0xFF, 0x58, 4,    4, 2, 0x18, 8,           // tick 0
                   0xF8, 0x00, 0xFF, 0x58, 4, 3, 2,    0x18, 8,     // delta 15360
                   0x96, 0x40, 0xFF, 0x58, 4, 6, 3,    0x18, 8}));  // delta 2880
  // Measures before the first signature count as 4/4: 2 * 1920 = 3840, written as the
  // variable-length 9E 00 (30 * 128 + 0).
  EXPECT_EQ(MasterEvents(TimeSig(2, 3, 4)), Bytes({0x9E, 0x00, 0xFF, 0x58, 4, 3, 2, 0x18, 8})) << "tick 3840";
  EXPECT_EQ(MasterEvents(TimeSig(0, 5, 6)), Bytes({0, 0xFF, 0x58, 4, 5, 2, 0x18, 8})) << "6 gives exponent 2";
}

TEST(SequenceWriter, TempoBeforeSignatureAtTheSameTickAndDocumentOrderWithinAKind) {
  // The signature comes first in the document but is written last, and the two tempos at tick 0
  // both stay, 500000 before 1000000.
  EXPECT_EQ(MasterEvents(TimeSig(0, 3, 4) + Tempo(0, 12000) + Tempo(0, 6000)),
            Bytes({0,    0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x51, 3,
                   0x0F, 0x42, 0x40, 0, 0xFF, 0x58, 4,    3, 2,    0x18, 8}));
  // The pre-measure count shifts nothing.
  EXPECT_EQ(MasterEvents(Tempo(1920, 12000)).substr(0, 2), Bytes({0x8F, 0x00}));
}

TEST(SequenceWriter, RefusesWhatTheFileCannotExpress) {
  // 6e9 / 357 is about 16806723, more than the 16777215 that three bytes hold, and 256 does not
  // fit the numerator's single byte. Measure -1 in 4/4 gives tick -1920.
  const struct {
    std::string master_events;
    const char* reason;
  } cases[] = {
      {Tempo(-1, 12000), "tempo change falls at tick -1"},
      {Tempo(0, 0), "bpm of 0"},
      {Tempo(0, -100), "bpm of -100"},
      {Tempo(0, 357), "bpm of 357"},
      {TimeSig(0, 256, 4), "numerator of 256"},
      {TimeSig(0, -1, 4), "numerator of -1"},
      {TimeSig(0, 4, 0), "denominator of 0"},
      {TimeSig(-1, 4, 4), "falls at tick -1920"},
  };
  for (const auto& c : cases) {
    DocumentParts parts;
    parts.master_events = c.master_events;
    std::string vsq;
    std::string reason;
    EXPECT_FALSE(ConvertText(MakeDocument(parts), &vsq, {}, &reason)) << c.master_events;
    EXPECT_THAT(reason, HasSubstr(c.reason)) << reason;
    EXPECT_THAT(reason, HasSubstr("of <masterTrack>")) << reason;
  }
}

TEST(SequenceWriter, AtMost254Tracks) {
  DocumentParts parts;
  for (int i = 0; i < 254; ++i) parts.tracks += MakeTrack("");
  std::string vsq;
  ASSERT_TRUE(ConvertText(MakeDocument(parts), &vsq));
  EXPECT_EQ(static_cast<unsigned char>(vsq[11]), 255);
  parts.tracks += MakeTrack("");
  std::string reason;
  EXPECT_FALSE(ConvertText(MakeDocument(parts), &vsq, {}, &reason));
  EXPECT_THAT(reason, HasSubstr("255 vsTrack")) << reason;
}

int file_calls_until_failure = 0;
bool FailNthFileCall(FaultStep step) {
  // The short circuit keeps other steps from counting. The counter passes zero once, so one call
  // fails and the ones after it go through, which lets the test see whether the first failure is
  // kept.
  return step == FaultStep::kFileCall && --file_calls_until_failure == 0;
}

// The writer fails one way: a write that fails abandons too, with the reason
// the file gives for its first failure, as its close would.
TEST(SequenceWriter, AFailedWriteAbandonsWithTheFilesReason) {
  // Static because the sequence holds just a pointer to the words.
  static const SourceWords kWords{"masterTrack", "tempo",       "time signature",   "track",   "part",
                                  "note",        "the project", "converted tracks", "no voice"};
  Sequence sequence;
  sequence.words = &kWords;
  sequence.track_count = 1;
  sequence.pre_measure = 1;
  sequence.resolution = 480;
  sequence.voices.emplace_back();
  sequence.tempos.push_back({0, 12000});
  sequence.tracks.emplace_back();
  const testing::TempFolder temp;
  const std::string path = temp.File("out.vsq");
  // Fails the first file call, then the second, and so on, with a new file in each round. The
  // round in which nothing is thrown has n past the last call and ends the loop; n > 3 then shows
  // that at least three calls were made to fail.
  for (int n = 1;; ++n) {
    OutputFile* file = CreateOutputFile(path.c_str());
    ASSERT_NE(file, nullptr);
    // Set after the file is created, so creating it is not counted.
    file_calls_until_failure = n;
    SetFaultHook(FailNthFileCall);
    std::string thrown;
    try {
      WriteVsqSequence(sequence, file, {});
    } catch (const ConversionAbandoned& failure) {
      thrown = failure.what();
    }
    // Taken off before the close, so that the close meets no injected fault and a reason it gives
    // must come from the write.
    SetFaultHook(nullptr);
    std::string closed;
    const bool whole = CloseOutputFile(file, &closed);
    if (thrown.empty()) {
      EXPECT_TRUE(whole) << "file call " << n;
      EXPECT_GT(n, 3);
      break;
    }
    EXPECT_THAT(thrown,
                ::testing::AnyOf("cannot write the output file", "cannot move within the output file"))
        << "file call " << n;
    EXPECT_EQ(closed, thrown) << "file call " << n;
  }
}

}  // namespace
}  // namespace quorvane
