// The native load's gatekeeper: the whole document checked as the platform DOM checks it, before pugixml
// (which is lenient) sees it, so that both platforms give one verdict on every document.
#pragma once

#include <cstddef>  // std::size_t
#include <string>

namespace quorvane {

// The deepest nesting of elements the platform DOM reads.
constexpr int kMaxElementDepth = 257;

// Limits both platforms hold every document to. Names, and CDATA sections,
// comments, processing instructions and attribute values, longer than these
// the platform DOM refuses. The last three keep the cost of a document linear
// in its size on both platforms: the platform DOM compares every attribute of
// an element with every other, comparing the namespace names of those that
// share a local name, and looks a prefix up among every namespace declaration
// in scope.
constexpr std::size_t kMaxNameBytes = 50000;
constexpr std::size_t kMaxMarkupBytes = 10000000;
constexpr std::size_t kMaxAttributesPerElement = 256;
constexpr std::size_t kMaxNamespaceDeclarationsInScope = 64;
constexpr std::size_t kMaxNamespaceNameBytes = 256;  // in UTF-8, references resolved

// Which documents may carry a DOCTYPE declaration. A .vsqx document may not;
// a MusicXML score carries one by custom, and may when it has no internal
// subset: its identifiers are never fetched, opened or resolved, nothing of a
// DTD is applied, so both DOMs see one tree. There every entity reference but
// the five XML predefines is refused, since only a DTD could define it.
struct DoctypeRule {
  // The root elements (named as the tree names them) whose documents may
  // carry one; another document that does is refused as it always was.
  const char* const* roots = nullptr;
  std::size_t root_count = 0;
  bool any_root = false;  // every document may (the entries of a score archive)
};

// The UTF-8 text to parse, and what the loaded tree must be adjusted for.
struct DocumentText {
  bool converted = false;  // the text is in `utf8`; otherwise it is bytes[begin, end)
  std::string utf8;
  std::size_t begin = 0;
  std::size_t end = 0;
  bool preserves_space = false;     // some element may say xml:space="preserve"
  std::size_t namespace_first = 0;  // elements whose first attribute declares a namespace
  bool has_doctype = false;         // a DOCTYPE the rule allows, for the DOM to skip
};

// Reads a document's bytes as the platform DOM reads them: a byte-order mark
// and the declared encoding (UTF-8, UTF-16, US-ASCII, ISO-8859-1 to -16 and
// windows-1250 to -1258, by the names the platform knows) decide how they decode; the text must be
// well-formed XML 1.0 with characters XML allows and well-formed in its namespaces, no DOCTYPE
// but as `doctype` allows one, within the limits above. Whatever follows a NUL after the root element is
// ignored, as there. A prefix that no declaration binds is dropped from the
// text ("p:lyric" is "lyric"), as the platform DOM drops it. False with a
// reason saying what is wrong and where.
bool PrepareDocumentText(const unsigned char* bytes, std::size_t size, DocumentText* text,
                         std::string* reason, const DoctypeRule& doctype = DoctypeRule());

}  // namespace quorvane
