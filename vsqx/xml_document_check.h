// The native load's gatekeeper: the whole document checked as the platform DOM checks it, before pugixml
// (which is lenient) sees it, so that both platforms give one verdict on every document.
#pragma once

#include <cstddef>  // std::size_t
#include <string>

namespace quorvane {

// The deepest nesting of elements the platform DOM reads.
constexpr int kMaxElementDepth = 257;

// The UTF-8 text to parse, and what the loaded tree must be adjusted for.
struct DocumentText {
  bool converted = false;  // the text is in `utf8`; otherwise it is bytes[begin, end)
  std::string utf8;
  std::size_t begin = 0;
  std::size_t end = 0;
  bool preserves_space = false;     // some element says xml:space="preserve"
  std::size_t namespace_first = 0;  // elements whose first attribute declares a namespace
  bool attribute_twins = false;     // some element has p:a and q:a, duplicates if p and q are one
  bool unbound_prefixes = false;    // some name has a prefix that no namespace declaration binds
};

// Reads a document's bytes as the platform DOM reads them: a byte-order mark
// and the declared encoding (UTF-8, UTF-16, US-ASCII, ISO-8859-1 to -16 and
// windows-1250 to -1258, by the names the platform knows) decide how they decode; the text must be
// well-formed XML 1.0 with characters XML allows, no DOCTYPE, and elements nested no deeper than
// kMaxElementDepth. Whatever follows a NUL after the root element is ignored,
// as there. False with a reason saying what is wrong and where.
bool PrepareDocumentText(const unsigned char* bytes, std::size_t size, DocumentText* text,
                         std::string* reason);

}  // namespace quorvane
