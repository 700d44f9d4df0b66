// Helpers of the track-content tests: convert one part of notes and pick out sections.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace quorvane::testing {

// The metatext of a one-track document holding the given parts.
inline std::string ConvertParts(const std::string& parts, const ConversionSettings& settings = {}) {
  DocumentParts document;
  document.tracks = MakeTrack(parts);
  std::string vsq;
  std::string reason;
  EXPECT_TRUE(ConvertText(MakeDocument(document), &vsq, settings, &reason)) << reason;
  const auto tracks = TrackMetatexts(vsq);
  return tracks.empty() ? std::string() : tracks[0];
}

// The reason a one-track document holding the given parts fails.
inline std::string FailureOf(const std::string& parts, const ConversionSettings& settings = {}) {
  DocumentParts document;
  document.tracks = MakeTrack(parts);
  std::string vsq;
  std::string reason;
  EXPECT_FALSE(ConvertText(MakeDocument(document), &vsq, settings, &reason));
  return reason;
}

// Everything from the first BP list section on ("" when there is none).
inline std::string CurveSections(const std::string& metatext) {
  const std::size_t at = metatext.find("BPList]\n");
  if (at == std::string::npos) return std::string();
  return metatext.substr(metatext.rfind("\n[", at) + 1);
}

inline std::string Attr(const char* id, int value) {
  return std::string("<attr id=\"") + id + "\">" + std::to_string(value) + "</attr>";
}

inline std::string Point(const char* kind, int tick, const char* id, int value) {
  return std::string("<") + kind + "><posTick>" + std::to_string(tick) + "</posTick><attr id=\"" + id +
         "\">" + std::to_string(value) + "</attr></" + kind + ">";
}

}  // namespace quorvane::testing
