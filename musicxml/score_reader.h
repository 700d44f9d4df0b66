// The MusicXML reader: a score-partwise document fills the sequence model as the .vsqx reader fills it from
// the score's vsq4 twin.
#pragma once

#include "sequence/sequence.h"
#include "vsqx/document_access.h"
#include "vsqx/xml_document_check.h"

namespace quorvane {

// The root elements a MusicXML score document has; a score-timewise one is refused by its reader.
constexpr char kPartwiseRoot[] = "score-partwise";
constexpr char kTimewiseRoot[] = "score-timewise";

// What a document that may be a score is loaded with: a score may carry a
// DOCTYPE (every notation program writes one), a .vsqx document may not.
extern const DoctypeRule kScoreDoctypeRule;

// Whether the document's root element is score-partwise or score-timewise.
bool IsMusicXmlScore(SequenceDocument* document);

// Reads the score in the order its rules name, up to its first failure,
// which becomes the sequence's stop at Stage::kRoot with nothing else in the
// model: a score that breaks a rule has no twin, so its reason comes before
// anything the twin's conversion would say. A score that keeps every rule
// gives its twin's model whole; what the twin's conversion refuses (more
// tracks than a VSQ file holds) the writer refuses with the score's words.
// Running out of memory is a refusal too, but for what the refusal itself needs: throws only std::bad_alloc.
Sequence ReadMusicXmlScore(SequenceDocument* document);

}  // namespace quorvane
