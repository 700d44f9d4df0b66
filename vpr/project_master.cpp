// The .vpr reader's kinds of object of masterTrack and "voices": tempos, time signatures, voice names.
#include <cstdint>  // std::uint32_t
#include <string>

#include "sequence/place.h"
#include "vpr/project_reader.h"

namespace quorvane::vpr_project {
namespace {

// ---- an entry of "timeSig"'s "events"

namespace signature {

// Declared ahead of its definition because Where and Finish look up the entry's number by this
// row, while the row itself names both functions.
extern const Row kRow;

enum Key { kBar, kNumer, kDenom };
// All three are required because every entry writes into the same r.bar and r.signature and
// nothing here resets them: an optional key left out would keep the value of the entry before.
constexpr KeyRule kKeys[] = {
    {kBar, "bar", Kind::kInteger, kRequired},
    {kNumer, "numer", Kind::kInteger, kRequired},
    {kDenom, "denom", Kind::kInteger, kRequired},
};
static_assert(KeysInOrder(kKeys), "a rule per Key, in its order");

// Counts on the entry still being open, as the number comes from the reader's own count; the
// second entry gives "time signature 2 of masterTrack".
std::string Where(const ProjectReader& r) {
  return PlaceLevel("time signature", r.json.EntryNumber(kRow)) + " of masterTrack";
}

// Ranges wait for Finish: the keys may come in any order, and the checks there work on the
// complete entry.
bool Store(ProjectReader& r, int key, const JsonValue& value) {
  switch (static_cast<Key>(key)) {
    case kBar:
      r.bar = value.integer;
      break;
    case kNumer:
      r.signature.numerator = value.integer;
      break;
    case kDenom:
      r.signature.denominator = value.integer;
      break;
  }
  return true;
}

// Bars other than 0 move by the pre-measures.
bool Finish(ProjectReader& r) {
  TimeSignature& signature = r.signature;
  const std::string place = Where(r);
  // Refused before the move, so that a negative bar is never shifted into a measure that looks
  // valid.
  if (r.bar < 0) return r.json.Raise("\"bar\" in " + place + " is " + std::to_string(r.bar) + ", below 0");
  if (!TwinMeasure(r.bar, &signature.measure)) {
    return r.json.Raise("\"bar\" in " + place + " is " + std::to_string(r.bar) + "; moved by " +
                        std::to_string(kTwinPreMeasures) +
                        " pre-measures it is outside the signed 32-bit range");
  }
  // Both ends are allowed: 1 and 255 pass, 0 and 256 are refused.
  if (signature.numerator < 1 || signature.numerator > 255) {
    return r.json.Raise("\"numer\" in " + place + " is " + std::to_string(signature.numerator) +
                        ", outside 1..255");
  }
  if (signature.denominator < 1) {
    return r.json.Raise("\"denom\" in " + place + " is " + std::to_string(signature.denominator) +
                        ", below 1");
  }
  // The same number that Where puts into messages, kept so that a later stage can still name the
  // entry.
  signature.source_number = static_cast<std::uint32_t>(r.json.EntryNumber(kRow));
  r.out.sequence().time_signatures.push_back(signature);
  return true;
}

const Row kRow = {JsonKeys(kKeys), Where, nullptr, nullptr, Store, Finish};

}  // namespace signature

// ---- masterTrack's "timeSig"

namespace time_sig {

enum Key { kEvents };
// Only the address of the entry's row is needed here, so the row must be declared above, and each
// kind stands before the one that holds it.
constexpr KeyRule kKeys[] = {
    {kEvents, "events", Kind::kArray, kOptional, &signature::kRow},
};
static_assert(KeysInOrder(kKeys), "a rule per Key, in its order");

std::string Where(const ProjectReader&) { return "\"timeSig\" of masterTrack"; }

// Needs no Store or Finish: each entry appends itself to the sequence, so without "events" no time
// signature is added.
const Row kRow = {JsonKeys(kKeys), Where, nullptr, nullptr, nullptr, nullptr};

}  // namespace time_sig

// ---- an entry of "tempo"'s "events"

namespace tempo_event {

extern const Row kRow;

enum Key { kPos, kValue };
// Both are required for the reason the signature's keys are: r.tempo carries over from entry to
// entry.
constexpr KeyRule kKeys[] = {
    {kPos, "pos", Kind::kInteger, kRequired},
    {kValue, "value", Kind::kInteger, kRequired},
};
static_assert(KeysInOrder(kKeys), "a rule per Key, in its order");

std::string Where(const ProjectReader& r) {
  return PlaceLevel("tempo", r.json.EntryNumber(kRow)) + " of masterTrack";
}

bool Store(ProjectReader& r, int key, const JsonValue& value) {
  switch (static_cast<Key>(key)) {
    case kPos:
      r.tempo.tick = value.integer;
      break;
    case kValue:
      // Taken as the document has it, with no scaling.
      r.tempo.bpm = value.integer;
      break;
  }
  return true;
}

// Its value is the writer's to check, as the twin's conversion checks it.
bool Finish(ProjectReader& r) {
  // Position 0 is allowed. Unlike a bar, the tick is not moved by the pre-measures here.
  if (r.tempo.tick < 0) {
    return r.json.Raise("\"pos\" in " + Where(r) + " is " + std::to_string(r.tempo.tick) + ", below 0");
  }
  r.tempo.source_number = static_cast<std::uint32_t>(r.json.EntryNumber(kRow));
  // Appended in document order; nothing here sorts the tempos or drops two at the same tick.
  r.out.sequence().tempos.push_back(r.tempo);
  return true;
}

const Row kRow = {JsonKeys(kKeys), Where, nullptr, nullptr, Store, Finish};

}  // namespace tempo_event

// ---- "tempo"'s "global": the tempo where no event is at 0

namespace global_tempo {

enum Key { kValue };
constexpr KeyRule kKeys[] = {
    {kValue, "value", Kind::kInteger},
};
static_assert(KeysInOrder(kKeys), "a rule per Key, in its order");

std::string Where(const ProjectReader&) { return "\"global\" of \"tempo\" of masterTrack"; }

bool Store(ProjectReader& r, int key, const JsonValue& value) {
  switch (static_cast<Key>(key)) {
    case kValue:
      // Replaces the kTwinTempo that the reader starts with, so a project without "global" keeps
      // that default. It stays apart from the list of tempos.
      r.global_tempo = value.integer;
      break;
  }
  return true;
}

const Row kRow = {JsonKeys(kKeys), Where, nullptr, nullptr, Store, nullptr};

}  // namespace global_tempo

// ---- masterTrack's "tempo"

namespace tempo {

enum Key { kEvents, kGlobal };
// The events go to the sequence and "global" to a field of its own, so the two may come in either
// order.
constexpr KeyRule kKeys[] = {
    {kEvents, "events", Kind::kArray, kOptional, &tempo_event::kRow},
    {kGlobal, "global", Kind::kObject, kOptional, &global_tempo::kRow},
};
static_assert(KeysInOrder(kKeys), "a rule per Key, in its order");

std::string Where(const ProjectReader&) { return "\"tempo\" of masterTrack"; }

const Row kRow = {JsonKeys(kKeys), Where, nullptr, nullptr, nullptr, nullptr};

}  // namespace tempo

}  // namespace

// ---- "masterTrack"

namespace master {

enum Key { kTimeSig, kTempo };
constexpr KeyRule kKeys[] = {
    {kTimeSig, "timeSig", Kind::kObject, kOptional, &time_sig::kRow},
    {kTempo, "tempo", Kind::kObject, kOptional, &tempo::kRow},
};
static_assert(KeysInOrder(kKeys), "a rule per Key, in its order");

std::string Where(const ProjectReader&) { return "masterTrack"; }

// Stands outside the unnamed namespace because project_reader.h declares it for other files; that
// extern declaration also gives the const object external linkage.
const Row kRow = {JsonKeys(kKeys), Where, nullptr, nullptr, nullptr, nullptr};

}  // namespace master

// ---- an entry of "voices": a voice's name

namespace voice_entry {

enum Key { kCompId, kName };
constexpr KeyRule kKeys[] = {
    {kCompId, "compID", Kind::kString, kRequired},
    {kName, "name", Kind::kString, kRequired},
};
static_assert(KeysInOrder(kKeys), "a rule per Key, in its order");

std::string Where(const ProjectReader& r) {
  return PlaceLevel("voice", r.json.EntryNumber(kRow)) + " of \"voices\"";
}

// Both strings are held in r until the object ends, since the name may come before the compID it
// belongs to.
bool Store(ProjectReader& r, int key, const JsonValue& value) {
  switch (static_cast<Key>(key)) {
    case kCompId:
      r.voice_component.assign(value.utf8);
      break;
    case kName:
      r.voice_name = *value.text;
      break;
  }
  return true;
}

// The first entry of a compID names it.
bool Finish(ProjectReader& r) {
  // emplace leaves an existing key alone, and a repeated compID is no failure: after "A" named
  // "One", an entry "A" named "Two" changes nothing. Assigning through operator[] would let the
  // last one win.
  r.voice_names.emplace(r.voice_component, r.voice_name);
  return true;
}

const Row kRow = {JsonKeys(kKeys), Where, nullptr, nullptr, Store, Finish};

}  // namespace voice_entry

}  // namespace quorvane::vpr_project
