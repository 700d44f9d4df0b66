// Helpers of the writer's tests from songs built by hand: the song written in memory and read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sequence/conversion_abandoned.h"
#include "support/memory_output_file.h"
#include "support/model_builder.h"
#include "support/vsq_layout.h"
#include "vsq/sequence_writer.h"

namespace quorvane::testing {

// What the writer made of a song: the reason it abandoned with ("" when it
// did not) and the bytes that reached the file until then.
struct Written {
  std::string reason;
  std::string bytes;
};

inline Written WriteSong(const Sequence& song, const ConversionSettings& settings = {}) {
  Written written;
  OutputFile* file = CreateOutputFile("song.vsq");
  if (file == nullptr) {
    ADD_FAILURE() << "no output file in memory";
    return written;
  }
  try {
    WriteVsqSequence(song, file, settings);
  } catch (const ConversionAbandoned& failure) {
    written.reason = failure.what();
  }
  std::string closed;
  EXPECT_TRUE(CloseOutputFile(file, &closed)) << closed;
  written.bytes = MemoryFileBytes("song.vsq");
  return written;
}

// The metatext of the song's first track; fails the test when the song is not written whole.
inline std::string FirstTrackText(const Sequence& song, const ConversionSettings& settings = {}) {
  const Written written = WriteSong(song, settings);
  EXPECT_EQ(written.reason, "");
  const std::vector<std::string> tracks = TrackMetatexts(written.bytes);
  return tracks.empty() ? std::string() : tracks[0];
}

}  // namespace quorvane::testing
