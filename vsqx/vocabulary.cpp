// The two revisions' names: the same tree, other words.
#include "vsqx/vocabulary.h"

#include <cstring>   // std::strcmp
#include <iterator>  // std::size

#include "text/ascii_text.h"

namespace quorvane {
namespace {

// VOCALOID4 writes one letter per controller; cross-synthesis (X) and growl
// (W) have no counterpart in a VSQ file and stay as written, without a section.
const ControllerAlias kVsq4ControllerAliases[] = {
    {"D", "DYN"}, {"P", "PIT"}, {"S", "PBS"}, {"B", "BRE"},
    {"R", "BRI"}, {"C", "CLE"}, {"G", "GEN"}, {"T", "POR"},
};

// The ids of the curves, in the order of CurveId.
const char* const kCurveIds[kCurveCount] = {"BRE", "BRI", "CLE", "DYN", "GEN", "OPE", "PBS", "PIT", "POR"};

// Both revisions name the voice table alike, so the reason for an empty one is the same.
const char kNoVoice[] = "<vVoiceTable> holds no vVoice, so the track has no initial singer";

const SourceWords kVsq3Words = {
    "<masterTrack>", "tempo",        "timeSig",          "vsTrack", "musicalPart",
    "note",          "the document", "vsTrack elements", kNoVoice,
};

const SourceWords kVsq4Words = {
    "<masterTrack>", "tempo",        "timeSig",          "vsTrack", "vsPart",
    "note",          "the document", "vsTrack elements", kNoVoice,
};

}  // namespace

// One row per element read, in the order of the fields of Vocabulary.
// clang-format off
const Vocabulary kVsq3Vocabulary = {
    "vsq3",
    "vVoiceTable", "vVoice", "vBS", "vPC", "vVoiceName",
    "masterTrack", "preMeasure", "resolution",
    "tempo", "posTick", "bpm",
    "timeSig", "posMes", "nume", "denomi",
    "vsTrack", "trackName",
    "musicalPart", "posTick", "playTime",
    "singer", "posTick", "vBS", "vPC",
    {"mCtrl", "sCtrl"}, "posTick", "attr", nullptr, 0,
    "note", "posTick", "durTick", "noteNum", "velocity", "lyric", "phnms",
    "noteStyle", "attr",
    "seqAttr", "elem", "posNrm", "elv",
    &kVsq3Words,
};

const Vocabulary kVsq4Vocabulary = {
    "vsq4",
    "vVoiceTable", "vVoice", "bs", "pc", "name",
    "masterTrack", "preMeasure", "resolution",
    "tempo", "t", "v",
    "timeSig", "m", "nu", "de",
    "vsTrack", "name",
    "vsPart", "t", "playTime",
    "singer", "t", "bs", "pc",
    {"cc", nullptr}, "t", "v", kVsq4ControllerAliases, std::size(kVsq4ControllerAliases),
    "note", "t", "dur", "n", "v", "y", "p",
    "nStyle", "v",
    "seq", "cc", "p", "v",
    &kVsq4Words,
};
// clang-format on

Node SelectRootElement(SequenceDocument* document, const Vocabulary** vocabulary) {
  const Node document_node = DocumentNode(document);
  for (const Vocabulary* candidate : {&kVsq3Vocabulary, &kVsq4Vocabulary}) {
    Node root = SelectSingleNode(document_node, candidate->root);
    if (root) {
      *vocabulary = candidate;
      return root;
    }
  }
  AbandonConversion("missing root element <" + std::string(kVsq3Vocabulary.root) + "> or <" +
                    kVsq4Vocabulary.root + ">");
}

CurveIdTable MakeCurveIdTable(const Vocabulary& vocabulary) {
  const auto curve_of = [](const char* id) {
    for (std::size_t i = 0; i < kCurveCount; ++i) {
      if (std::strcmp(id, kCurveIds[i]) == 0) return static_cast<int>(i);
    }
    return -1;
  };
  // The first entry that matches decides, so an alias stands before the curve ids.
  CurveIdTable table;
  for (std::size_t i = 0; i < vocabulary.controller_alias_count; ++i) {
    table.ids.push_back(vocabulary.controller_aliases[i].written);
    table.curves.push_back(curve_of(vocabulary.controller_aliases[i].known_as));
  }
  for (std::size_t i = 0; i < kCurveCount; ++i) {
    table.ids.push_back(kCurveIds[i]);
    table.curves.push_back(static_cast<int>(i));
  }
  return table;
}

}  // namespace quorvane
