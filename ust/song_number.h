// The numbers of a song, used exactly as written: never as binary floating-point values.
#pragma once

#include <cstdint>  // std::int32_t, std::int64_t
#include <string_view>

namespace quorvane {

// A number's parts as written: an optional sign, one or more ASCII digits, and
// optionally a '.' and one or more digits.
struct SongNumber {
  bool negative = false;
  std::string_view digits;    // before the '.', leading zeros kept
  std::string_view fraction;  // after it; empty when there is none
};

// False when text is no number: 1e2, 120,00, 5., .5, full-width digits, blanks around it.
bool ReadSongNumber(std::string_view text, SongNumber* number);

// The value when the number is whole (480, 480.0, -0). A value beyond the
// 64-bit range comes out as its sign's end of it, which every range refuses.
bool WholeValue(const SongNumber& number, std::int64_t* value);

// The same for an unsigned run of ASCII digits (a time signature's fields).
std::int64_t DigitsValue(std::string_view digits);

// value * 64 / 100, rounded with halves upward and limited to 0..127: the
// velocity and dynamics of a percentage (100 gives 64, 0.78125 gives 1).
std::int32_t PercentOf64(const SongNumber& number);

// value * 100, rounded with halves upward (beats per minute to the model's
// tempo unit). A negative value gives 0, a value beyond any tempo the 64-bit
// maximum: both are out of every tempo's range.
std::int64_t HundredthsRounded(const SongNumber& number);

}  // namespace quorvane
