// The VSQ container, byte for byte: header, master track, DM text events and chunk lengths.
#include "vsq/midi_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/temp_folder.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using testing::TempFolder;
using testing::ReadFileBytes;

// Takes ints because values above 127 in a braced list of char would be a narrowing error where
// char is signed. It also keeps zero bytes, at which a string built from a literal would stop.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// Runs write against a fresh file and answers what it holds.
template <typename Write>
std::string Written(Write write) {
  const TempFolder folder;
  const std::string path = folder.File("out.mid");
  OutputFile* file = CreateOutputFile(path.c_str());
  EXPECT_NE(file, nullptr);
  EXPECT_TRUE(write(file));
  // The file is closed before it is read back, so bytes still held in a buffer are in it.
  EXPECT_TRUE(CloseOutputFile(file));
  return ReadFileBytes(path);
}

// The four zeros are the chunk length, which MasterChunk fills in. Then come delta time 0 and the
// track name event FF 03, whose 12 is the length of "Master Track".
const std::string kMasterHead =
    std::string("MTrk") + Bytes({0, 0, 0, 0}) + Bytes({0, 0xFF, 3, 12}) + "Master Track";
const std::string kEndOfTrack = Bytes({0, 0xFF, 0x2F, 0});

std::string MasterChunk(const std::string& events) {
  std::string chunk = kMasterHead + events + kEndOfTrack;
  // A chunk's length leaves out its own tag and length field, 8 bytes together.
  const std::size_t length = chunk.size() - 8;
  // Only the two low bytes are set, enough for chunks up to 65535 bytes. The two high ones stay
  // zero.
  chunk[6] = static_cast<char>(length >> 8);
  chunk[7] = static_cast<char>(length);
  return chunk;
}

TEST(MidiFile, HeaderChunk) {
  // The count written is one more than the tracks passed, for the master track: 3 gives 4, and 254
  // gives 0xFF. The division 480 is 01 E0.
  EXPECT_EQ(Written([](OutputFile* f) { return WriteHeaderChunk(f, 3, 480); }),
            Bytes({0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 1, 0, 4, 0x01, 0xE0}));
  // The track count keeps its low byte and the division its low 16 bits.
  EXPECT_EQ(Written([](OutputFile* f) { return WriteHeaderChunk(f, 254, 0x12345); }).substr(10),
            Bytes({0, 0xFF, 0x23, 0x45}));
}

TEST(MidiFile, MasterTrackChunk) {
  // A negative value is a tempo in microseconds per quarter note: -500000 gives 07 A1 20. A
  // positive one is a time signature, numerator times 256 plus the power of two of the
  // denominator, so 3 * 256 + 2 is 3/4. The ticks are chosen for delta times of 127, 128, 16383
  // and 16384, where the variable-length number grows from one to two and from two to three bytes.
  struct Case {
    const char* name;
    MasterEventTable table;
    std::string events;
  };
  const Case cases[] = {
      {"empty", {}, ""},
      {"tempo then 3/4 at tick 0",
       {{0, {-100, 3 * 256 + 2}}},
       Bytes({0, 0xFF, 0x51, 3, 0, 0, 0x64, 0, 0xFF, 0x58, 4, 3, 2, 0x18, 8})},
      {"delta times from the tick before",
       {{127, {-500000}}, {255, {-1}}, {2175, {6 * 256 + 3}}, {18558, {-0xFFFFFF}}, {34942, {-2}}},
       Bytes({0x7F, 0xFF, 0x51, 3,    0x07, 0xA1, 0x20, 0x81, 0x00, 0xFF, 0x51, 3,    0,    0,
              1,    0x8F, 0x00, 0xFF, 0x58, 4,    6,    3,    0x18, 8,    0xFF, 0x7F, 0xFF, 0x51,
              3,    0xFF, 0xFF, 0xFF, 0x81, 0x80, 0x00, 0xFF, 0x51, 3,    0,    0,    2})},
      {"same tick, second event delta 0",
       {{1920, {-1, -2}}},
       Bytes({0x8F, 0x00, 0xFF, 0x51, 3, 0, 0, 1, 0x00, 0xFF, 0x51, 3, 0, 0, 2})},
  };
  for (const Case& c : cases) {
    const std::string bytes = Written([&](OutputFile* f) {
      return WriteHeaderChunk(f, 0, 480) && WriteMasterTrackChunk(f, c.table) &&
             OutputWrite(f, "after", 5);  // the position is left at the end
    });
    // The header chunk takes 14 bytes. Having it in front also shows that the length is set
    // correctly when the chunk does not start the file.
    EXPECT_EQ(bytes.substr(14), MasterChunk(c.events) + "after") << c.name;
  }
  // Checks the helper itself: 8 bytes of tag and length, 16 for the name event and 4 for the end
  // of track make 28, and 20 of them are counted.
  EXPECT_EQ(MasterChunk("").size(), 28u);
  EXPECT_EQ(MasterChunk("")[7], 20);
}

std::string TrackChunk(const std::string& metatext, const char* name) {
  return Written([&](OutputFile* f) {
    MetatextStream* stream = CreateMetatextStream();
    StreamWrite(stream, metatext.data(), static_cast<std::uint32_t>(metatext.size()));
    // The result is kept so that the stream can be closed whether or not the write worked.
    // WriteTrackChunk leaves closing it to the caller.
    const bool written = WriteTrackChunk(stream, name, f);
    CloseMetatextStream(stream);
    return written;
  });
}

std::uint32_t LengthField(const std::string& chunk) {
  std::uint32_t value = 0;
  // The length is big-endian in bytes 4 to 7. Without the cast, a byte above 127 could be
  // sign-extended and set all the bits above it.
  for (int i = 4; i < 8; ++i) value = (value << 8) | static_cast<unsigned char>(chunk[i]);
  return value;
}

TEST(MidiFile, EmptyTrackChunk) {
  EXPECT_EQ(TrackChunk("", ""), std::string("MTrk") + Bytes({0, 0, 0, 8, 0, 0xFF, 3, 0}) + kEndOfTrack);
}

TEST(MidiFile, TextEventsAreCutAt119Bytes) {
  // "DM:0000:" takes 8 bytes, so 119 more make 127, the largest length a single byte can give. The
  // chunk length of 141 is 6 for the name event, 4 + 127 for the text event and 4 for the end of
  // track.
  const std::string text119(119, 'a');
  EXPECT_EQ(TrackChunk(text119, "Tr"), std::string("MTrk") + Bytes({0, 0, 0, 141, 0, 0xFF, 3, 2}) + "Tr" +
                                           Bytes({0, 0xFF, 1, 127}) + "DM:0000:" + text119 + kEndOfTrack);
  const std::string text120 = text119 + "b";
  EXPECT_EQ(TrackChunk(text120, "").substr(12), Bytes({0, 0xFF, 1, 127}) + "DM:0000:" + text119 +
                                                    Bytes({0, 0xFF, 1, 9}) + "DM:0001:b" + kEndOfTrack);
}

TEST(MidiFile, TenThousandAndFirstEventTakesTheLongPrefix) {
  const std::string full(10000u * 119, 'x');
  const std::string at_limit = TrackChunk(full, "N");
  // Events are numbered from 0, so 10000 full ones end at 9999. Each adds 12 bytes, 4 of event
  // header and 8 of prefix. With 8 bytes for the name and end events that makes 120008, and the
  // other 1 is the name "N".
  EXPECT_EQ(LengthField(at_limit), full.size() + 1 + 120008);
  EXPECT_THAT(at_limit, Not(HasSubstr("DM:00010000:")));
  EXPECT_THAT(at_limit, HasSubstr("DM:9999:"));

  const std::string beyond = TrackChunk(full + "y", "N");
  // The extra event costs 16 bytes, 4 of header and 12 of the longer prefix, plus its one byte of
  // text.
  EXPECT_EQ(LengthField(beyond), full.size() + 1 + 1 + 120008 + 16);
  EXPECT_EQ(beyond.substr(beyond.size() - 21), Bytes({0, 0xFF, 1, 13}) + "DM:00010000:y" + kEndOfTrack);
}

TEST(MidiFile, LengthFieldCountsTheBytesAfterIt) {
  // The sizes lie on both sides of each point where another event begins. After the first 10000
  // events the longer prefix leaves room for 127 - 12 = 115 bytes, hence the steps at 115 and 116.
  const std::uint32_t sizes[] = {0,
                                 1,
                                 118,
                                 119,
                                 120,
                                 238,
                                 239,
                                 5000,
                                 10000u * 119 - 1,
                                 10000u * 119,
                                 10000u * 119 + 1,
                                 10000u * 119 + 115,
                                 10000u * 119 + 116,
                                 10000u * 119 + 1000};
  for (const std::uint32_t size : sizes) {
    for (const char* name : {"", "x", "a name of thirty-one bytes here"}) {
      const std::string chunk = TrackChunk(std::string(size, 'm'), name);
      EXPECT_EQ(LengthField(chunk), chunk.size() - 8) << size << " bytes, name '" << name << "'";
      // The length computed in advance has to agree with the bytes really written, for every size
      // and name.
      EXPECT_EQ(TrackChunkLength(size, static_cast<std::uint32_t>(std::strlen(name))), chunk.size() - 8);
    }
  }
}

// What a failing track chunk leaves in the file and the reason the file reports at close.
struct FailedChunk {
  std::string bytes;
  std::string reason;
};

template <typename Write>
FailedChunk WriteFailing(Write write) {
  const TempFolder folder;
  const std::string path = folder.File("out.mid");
  OutputFile* file = CreateOutputFile(path.c_str());
  EXPECT_NE(file, nullptr);
  EXPECT_FALSE(write(file));
  // Nothing more reaches a failed file, and closing it still says what went wrong.
  EXPECT_FALSE(OutputWrite(file, "late", 4));
  FailedChunk result;
  // Closing reports the failure even though every write after it was refused as well, and it hands
  // out the reason.
  EXPECT_FALSE(CloseOutputFile(file, &result.reason));
  result.bytes = ReadFileBytes(path);
  return result;
}

TEST(MidiFile, AChunkIsNotWrittenFromAFailedStreamOrWithAnOverlongName) {
  const FailedChunk failed_stream = WriteFailing([](OutputFile* f) {
    MetatextStream* stream = CreateMetatextStream();
    StreamPrintf(stream, "[Common]\n");
    const char byte = 'x';
    StreamWrite(stream, &byte, kMaxMetatextSize);  // refused before it is read: too long for a chunk
    const bool written = WriteTrackChunk(stream, "T", f);
    CloseMetatextStream(stream);
    return written;
  });
  // The stream still holds "[Common]", but not even the chunk's tag is written, so the refusal
  // comes before any output.
  EXPECT_EQ(failed_stream.bytes, "");
  EXPECT_THAT(failed_stream.reason, HasSubstr("larger than a track chunk can hold")) << failed_stream.reason;

  // The length byte of the name event cannot say 128.
  const std::string name(128, 'n');
  const FailedChunk long_name = WriteFailing([&](OutputFile* f) {
    MetatextStream* stream = CreateMetatextStream();
    const bool written = WriteTrackChunk(stream, name.c_str(), f);
    CloseMetatextStream(stream);
    return written;
  });
  EXPECT_EQ(long_name.bytes, "");
  EXPECT_THAT(long_name.reason, HasSubstr("track name is longer than the 127 bytes"));
}

TEST(MidiFile, LengthFieldHoldsTheLongestTrackOnly) {
  // The 32-bit field: the stream's limit fills it exactly with the longest name.
  EXPECT_EQ(TrackChunkLength(kMaxMetatextSize, 127), 0xFFFFFFFFu);
  // 4400000000 is more than 32 bits can hold, so the function has to compute and return a wider
  // number. A wrapped result would look like a short, valid chunk.
  EXPECT_GT(TrackChunkLength(4400000000u, 0), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace quorvane
