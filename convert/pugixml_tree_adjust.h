// Adjustments to a tree pugixml has just parsed, so that reading it gives what the platform DOM gives.
#pragma once

#include <cstddef>  // std::size_t
#include <pugixml.hpp>

namespace quorvane {

// Parse options for a document with xml:space="preserve" somewhere: every
// run of white space kept, for KeepPreservedText to sort out.
unsigned PreservingParseOptions(unsigned options);

// Under xml:space="preserve" the platform DOM gives text untrimmed, blank runs
// included: those runs become CDATA, which reading keeps whole. Elsewhere a
// blank run is kept only where it is its element's one child, as when parsed
// without PreservingParseOptions.
void KeepPreservedText(pugi::xml_document& document);

// The platform DOM lists namespace declarations after an element's other
// attributes, and a default namespace declaration there cannot be read. For
// the first `elements` elements whose first attribute declares a namespace,
// the declarations move behind the other attributes; an element that has no
// other attributes and declares its default namespace first loses them all.
void PutNamespaceDeclarationsLast(pugi::xml_document& document, std::size_t elements);

}  // namespace quorvane
