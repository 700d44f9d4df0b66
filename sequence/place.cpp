// Places in words, built only when a reason needs them.
#include "sequence/place.h"

#include <utility>  // std::move

namespace quorvane {
namespace {

// Builds a place by appending one level per call, so the order of the calls is the order of the
// words. The joining word depends on what text already holds: a part without a note opens the text
// with no " of " in front of it.
void AddLevel(std::string* text, const char* name, std::size_t number) {
  if (number == 0) return;
  if (!text->empty()) *text += " of ";
  *text += name;
  *text += ' ';
  *text += std::to_string(number);
}

}  // namespace

std::string PlaceLevel(const char* name, std::size_t number) {
  return std::string(name) + " " + std::to_string(number);
}

std::string PlaceText(const Place& at, const SourceWords& words) {
  std::string text;
  AddLevel(&text, words.note, at.note);
  AddLevel(&text, words.part, at.part);
  AddLevel(&text, words.track, at.track);
  return text;
}

std::string Placed(std::string reason, const Place& at, const SourceWords& words) {
  // The test keeps a place of all zeros from leaving a dangling " of " behind the reason.
  const std::string place = PlaceText(at, words);
  if (!place.empty()) reason += " of " + place;
  return reason;
}

}  // namespace quorvane
