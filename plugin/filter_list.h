// The Open dialog's filter list with the plug-in's pairs added before every "all files" entry.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint32_t

namespace quorvane {

// The size of the buffer that holds the rebuilt list during one dialog call.
constexpr std::size_t kFilterBufferSize = 260;

// Copies the host's list (description/pattern pairs, closed by an empty
// description) into buffer, inserting the pair of each input format, in the
// table's order (convert/input_formats.h), before each description that ends
// in "(*.*)" and is longer than that. A pair whose format the host's list
// already offers (a description ending in "(*.vsqx)", "(*.vpr)", ..., as
// another copy of the plug-in leaves it) is not inserted. A null or empty list gives a single NUL. False when the rebuilt
// list would not fit buffer_size bytes; the caller then keeps the host's list.
bool RebuildFilterList(const char* host_list, char* buffer, std::size_t buffer_size);

// The host's nFilterIndex (1-based, 0 for the custom filter) as an index into
// the rebuilt list: every entry moves by the pairs inserted before it, an index
// past the end by all of them.
std::uint32_t FilterIndexToDialog(const char* host_list, std::uint32_t host_index);

// The dialog's nFilterIndex in the rebuilt list back as an index into the
// host's list; an inserted pair answers the "(*.*)" entry it precedes.
std::uint32_t FilterIndexToHost(const char* host_list, std::uint32_t dialog_index);

}  // namespace quorvane
