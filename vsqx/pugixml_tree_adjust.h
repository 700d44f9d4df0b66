// Adjustments to a tree pugixml has just parsed, so that reading it gives what the platform DOM gives.
#pragma once

#include <cstddef>  // std::size_t
#include <pugixml.hpp>

namespace quorvane {

// Parse options for a document that says xml:space="preserve": every run of
// white space kept, and comments and processing instructions, so that
// ReadBlankRunsAsThePlatform sees the scopes whole.
unsigned BlankRunParseOptions(unsigned options);

// Parsed with BlankRunParseOptions, the tree gets the text the platform DOM
// gives: under xml:space="preserve" text stands untrimmed, blank runs
// included, so those runs become CDATA, which reading keeps whole. Elsewhere
// every run stays as parsed. The comments and processing instructions go once
// the scopes are known.
void ReadBlankRunsAsThePlatform(pugi::xml_document& document);

// The platform DOM lists namespace declarations after an element's other
// attributes, and a default namespace declaration there cannot be read. For
// the first `elements` elements whose first attribute declares a namespace,
// the declarations move behind the other attributes; an element that has no
// other attributes and declares its default namespace first loses them all.
void PutNamespaceDeclarationsLast(pugi::xml_document& document, std::size_t elements);

}  // namespace quorvane
