// The .ust reader: an UTAU song fills the sequence model as the .vsqx reader fills it from the song's twin.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint64_t
#include <string>
#include <string_view>

#include "sequence/sequence.h"

namespace quorvane {

// A larger file is not read.
constexpr std::size_t kLargestUstSong = 64 * 1024 * 1024;

// Why a file of this size is not read.
std::string UstSizeReason(std::uint64_t size);

// Whether the bytes are a song, for a source that is neither a ZIP archive nor
// XML: a line of them is exactly a song's section header ([#SETTING], [#0000]).
bool ClaimsUstSong(std::string_view bytes);

// Reads a song whole. A song that breaks a rule has no twin: its stop is
// {kRoot, reason} in an otherwise empty model, the reason naming the section,
// key and line. The one refusal of the twin's own conversion (a time
// signature whose tick comes out before the start) is left at the stage where
// that conversion meets it.
Sequence ReadUstSequence(std::string_view bytes);

}  // namespace quorvane
