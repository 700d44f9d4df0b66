// Places in words, built only when a reason needs them.
#include "sequence/place.h"

#include <string_view>
#include <utility>  // std::move

namespace quorvane {
namespace {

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
  const std::string place = PlaceText(at, words);
  if (!place.empty()) reason += " of " + place;
  return reason;
}

std::string FillReason(const char* form, const std::string& value, const std::string& place) {
  static constexpr std::string_view kValue = "{value}";
  static constexpr std::string_view kPlace = "{place}";
  std::string reason;
  for (std::string_view rest = form; !rest.empty();) {
    if (rest.compare(0, kValue.size(), kValue) == 0) {
      reason += value;
      rest.remove_prefix(kValue.size());
    } else if (rest.compare(0, kPlace.size(), kPlace) == 0) {
      reason += place;
      rest.remove_prefix(kPlace.size());
    } else {
      reason += rest.front();
      rest.remove_prefix(1);
    }
  }
  return reason;
}

}  // namespace quorvane
