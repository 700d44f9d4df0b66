// A structural check of VSQ bytes: the chunks, their lengths and the events inside them.
#pragma once

#include <cstddef>  // std::size_t
#include <string>

namespace quorvane::fuzz {

// Empty when bytes form a Standard MIDI File as the writer lays it out (header,
// as many MTrk chunks as it announces, each length exact, every event complete,
// each chunk closed by one end-of-track); otherwise what is wrong.
std::string CheckVsqLayout(const unsigned char* bytes, std::size_t size);

}  // namespace quorvane::fuzz
