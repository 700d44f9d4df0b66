// Reading the sequence document: child elements by written name, text, attributes and numbers.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t, std::uint8_t
#include <string>
#include <vector>

#include "sequence/conversion_abandoned.h"

namespace quorvane {

// One node of the document. Owns its reference; the backend releases it.
class Node {
 public:
  Node() noexcept = default;
  explicit Node(void* handle) noexcept : handle_(handle) {}
  Node(Node&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Node& operator=(Node&& other) noexcept;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();

  explicit operator bool() const noexcept { return handle_ != nullptr; }
  void* handle() const noexcept { return handle_; }

 private:
  void* handle_ = nullptr;
};

// Opaque: the backend's loaded DOM.
struct SequenceDocument;

// Which documents may carry a DOCTYPE (vsqx/xml_document_check.h).
struct DoctypeRule;

// The largest document the Windows build hands to its DOM, MSXML, whose tree
// takes about 100 bytes a node: up to 40 bytes of memory for each byte of a
// document (a node every 2.5 bytes, "<a/>" and a line end), 13 to 19 for
// songs, measured under Wine. A 32-bit process has 2 GB, which the plug-in
// shares with the host; at this size the densest document takes 1.3 GB of
// them. Past about 50 MB it no longer loads, and MSXML can crash when memory
// runs out. Natively a document may be as large as memory allows.
constexpr std::size_t kMaxPlatformDomDocumentBytes = 32000000;

// Loads a document from a file or from bytes in memory. Null on failure, with
// *reason saying why (not found, not well-formed, carries a DOCTYPE, larger
// than kMaxPlatformDomDocumentBytes on Windows, ...).
SequenceDocument* LoadSequenceDocument(const char* path, std::string* reason);
SequenceDocument* LoadSequenceDocumentFromMemory(const void* bytes, std::size_t size, std::string* reason);

// The same for documents that may carry a DOCTYPE by the rule; its identifiers
// are never fetched, opened or resolved, on either platform.
SequenceDocument* LoadSequenceDocument(const char* path, std::string* reason, const DoctypeRule& doctype);
SequenceDocument* LoadSequenceDocumentFromMemory(const void* bytes, std::size_t size, std::string* reason,
                                                 const DoctypeRule& doctype);
void ReleaseSequenceDocument(SequenceDocument* document);

// The document node, the context for looking up the root element.
Node DocumentNode(SequenceDocument* document);

// The first child element whose written name is name; a null Node when absent.
Node SelectSingleNode(const Node& node, const char* name);

// The first child element of each of the names, found in one walk over the
// children: found[i] is the first child named names[i], or null. Where a
// reader needs several children of one element, this spares a walk per name.
// The names differ from one another.
void SelectFirstChildren(const Node& node, const char* const* names, std::size_t count, Node* found);

// All child elements of each of the names, in document order, found in one
// walk over the children: lists[i] receives the children named names[i].
// The names differ from one another.
void SelectChildLists(const Node& node, const char* const* names, std::size_t count,
                      std::vector<Node>* lists);

// The child elements of any of the names, in document order: children[i]
// is one, kinds[i] the index of its name. For readers whose element kinds
// interleave and count in order (a measure's notes, backups and directions);
// SelectChildLists would lose the order between the kinds. At most 256 names,
// which differ from one another.
void SelectChildSequence(const Node& node, const char* const* names, std::size_t count,
                         std::vector<Node>* children, std::vector<std::uint8_t>* kinds);

// Calls visit(node) for each node of a list that SelectChildLists made; a
// failure inside names the node by name and position, as ForEachChild does.
template <typename Visit>
void ForEachListed(std::vector<Node>& nodes, const char* name, Visit visit);

// Calls visit(child) for each child element of that name, in document order.
// A failure inside names the child by name and position, counted from 1
// ("... of musicalPart 2").
template <typename Visit>
void ForEachChild(const Node& node, const char* name, Visit visit);

// The node's written name, for messages; empty for the document node.
std::string NodeName(const Node& node);

// The text of the node and its descendants: plain text runs trimmed, CDATA whole.
std::u16string Text(const Node& node);

// Appends Text(node) to *out, without a text of its own where the backend can.
void AppendTextTo(const Node& node, std::u16string* out);

// Appends every text and CDATA run beneath node to *out, in document order
// and as the runs stand: nothing trimmed or joined, comments and processing
// instructions left out. For formats whose text rule is not the .vsqx one.
void AppendCharacterData(const Node& node, std::u16string* out);

// Text(node) read as a decimal integer by the number rule, without building
// the text where the backend can read the number straight from its own.
std::int32_t ReadInteger(const Node& node);

// Tests only: the value of the named attribute, which shows what a backend
// makes of it; abandons when it is absent. The readers never build an
// attribute's text: they ask MatchAttribute which value it holds.
std::u16string GetAttribute(const Node& element, const char* name);

// The value of the named attribute in *value; false when the element has
// none, which is no failure (an optional attribute).
bool FindAttribute(const Node& element, const char* name, std::u16string* value);

// Which of the ASCII values the named attribute holds: its index, or -1 when
// it holds none of them; abandons the conversion when it is absent. Spares
// building the value where only its identity matters.
int MatchAttribute(const Node& element, const char* name, const char* const* values, std::size_t count);

template <std::size_t Count>
int MatchAttribute(const Node& element, const char* name, const char* const (&values)[Count]) {
  return MatchAttribute(element, name, values, Count);
}

// The value of the element's first attribute; abandons when it has none.
std::u16string FirstAttributeText(const Node& element);

// Which of the ASCII values the element's first attribute holds, as
// MatchAttribute answers; abandons as FirstAttributeText does.
int MatchFirstAttribute(const Node& element, const char* const* values, std::size_t count);

// The child that SelectFirstChildren or SelectSingleNode found under parent,
// which must exist: abandons naming both elements when it is null.
const Node& Required(const Node& child, const Node& parent, const char* name);

// The first child element of each of the names, found by SelectFirstChildren
// in one walk; a child the reader needs is asked for by its index, and a
// missing one is named with its parent, as RequireChild names it.
template <std::size_t Count>
class FirstChildren {
 public:
  FirstChildren(const Node& parent, const char* const (&names)[Count]) : parent_(parent), names_(names) {
    SelectFirstChildren(parent, names, Count, found_);
  }

  // The child, which may be null.
  const Node& Optional(std::size_t i) const { return found_[i]; }

  // The child, which must exist.
  const Node& Require(std::size_t i) const { return Required(found_[i], parent_, names_[i]); }

  // Require, then ReadInteger.
  std::int32_t Integer(std::size_t i) const { return ReadInteger(Require(i)); }

 private:
  const Node& parent_;
  const char* const (&names_)[Count];
  Node found_[Count];
};

// SelectSingleNode, where the child must exist.
Node RequireChild(const Node& node, const char* name);

// RequireChild, then its text.
std::u16string ReadChildText(const Node& element, const char* name);

// RequireChild, then ReadInteger.
std::int32_t ReadChildInteger(const Node& element, const char* name);

// The number rule: leading white space, optional sign, decimal digits up to
// the first non-digit, none gives 0, clamped to the signed 32-bit range.
std::int32_t ParseInteger(const std::u16string& text);
std::int32_t ParseInteger(const char16_t* units, std::size_t count);

// The same rule on NUL-terminated UTF-8, for backends that hold text so: no
// byte of a multi-byte character is a digit, sign or blank.
std::int32_t ParseInteger(const char* utf8);

// The backend's walk behind ForEachChild; readers use ForEachChild.
using ChildVisitor = void (*)(void* state, const Node& child);
void VisitChildElements(const Node& node, const char* name, ChildVisitor visit, void* state);

// Adds "name position" to a failure that passes through.
[[noreturn]] void RethrowWithPosition(ConversionAbandoned& failure, const char* name, std::size_t position);

template <typename Visit>
void ForEachListed(std::vector<Node>& nodes, const char* name, Visit visit) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    try {
      visit(nodes[i]);
    } catch (ConversionAbandoned& failure) {
      RethrowWithPosition(failure, name, i + 1);
    }
  }
}

template <typename Visit>
void ForEachChild(const Node& node, const char* name, Visit visit) {
  struct State {
    Visit* visit;
    const char* name;
    std::size_t position;
  } state{&visit, name, 0};
  VisitChildElements(
      node, name,
      [](void* opaque, const Node& child) {
        State& walk = *static_cast<State*>(opaque);
        ++walk.position;
        try {
          (*walk.visit)(child);
        } catch (ConversionAbandoned& failure) {
          RethrowWithPosition(failure, walk.name, walk.position);
        }
      },
      &state);
}

}  // namespace quorvane
