// Reading the sequence document: child lookup by written name, text, attributes and numbers.
#pragma once

#include <cstddef>    // std::size_t
#include <cstdint>    // std::int32_t
#include <stdexcept>  // std::runtime_error
#include <string>
#include <vector>

namespace quorvane {

// Thrown when the document lacks what the conversion needs or a DOM call
// fails; caught once, by the conversion driver, which turns it into false.
class ConversionAbandoned : public std::runtime_error {
 public:
  explicit ConversionAbandoned(const std::string& reason) : std::runtime_error(reason) {}
  // Adds where it happened, innermost first: "... of musicalPart 2 of vsTrack 1".
  void AddContext(const std::string& where);
  const char* what() const noexcept override {
    return reason_.empty() ? std::runtime_error::what() : reason_.c_str();
  }

 private:
  std::string reason_;
};

// Abandons the conversion with a reason.
[[noreturn]] void AbandonConversion(const std::string& reason);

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

using NodeList = std::vector<Node>;

// Opaque: the backend's loaded DOM.
struct SequenceDocument;

// Loads a document from a file or from bytes in memory. Null on failure, with
// *reason saying why (not found, not well-formed, carries a DOCTYPE, ...).
SequenceDocument* LoadSequenceDocument(const char* path, std::string* reason);
SequenceDocument* LoadSequenceDocumentFromMemory(const void* bytes, std::size_t size, std::string* reason);
void ReleaseSequenceDocument(SequenceDocument* document);

// The document node, the context for looking up the root element.
Node DocumentNode(SequenceDocument* document);

// The first child element whose written name is name; a null Node when absent.
Node SelectSingleNode(const Node& node, const char* name);

// All child elements of that name, in document order.
NodeList SelectNodes(const Node& node, const char* name);

// Calls visit(state, child) for each child element of that name, in document
// order, without gathering them into a list first.
using ChildVisitor = void (*)(void* state, const Node& child);
void VisitChildren(const Node& node, const char* name, ChildVisitor visit, void* state);

// VisitChildren with any callable.
template <typename Visit>
void ForEachChild(const Node& node, const char* name, Visit visit) {
  VisitChildren(
      node, name, [](void* state, const Node& child) { (*static_cast<Visit*>(state))(child); }, &visit);
}

// The node's written name, for messages.
std::string NodeName(const Node& node);

// The text of the node and its descendants: plain text runs trimmed, CDATA whole.
std::u16string Text(const Node& node);

// The value of the named attribute; abandons the conversion when it is absent.
std::u16string GetAttribute(const Node& element, const char* name);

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

// The child element of that name, which must exist; abandons naming both elements.
Node RequireChild(const Node& node, const char* name);

// RequireChild, then its text.
std::u16string ReadChildText(const Node& element, const char* name);

// Text(node) read as a decimal integer by the number rule, without building
// the text where the backend can read the number straight from its own.
std::int32_t ReadInteger(const Node& node);

// RequireChild, then ReadInteger.
std::int32_t ReadChildInteger(const Node& element, const char* name);

// Calls visit(node) for each node in order; a failure inside names the node
// by kind and position, counted from 1 ("... of musicalPart 2").
template <typename Visit>
void ForEachNode(const NodeList& nodes, const char* kind, Visit visit) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    try {
      visit(nodes[i]);
    } catch (ConversionAbandoned& failure) {
      failure.AddContext(std::string(kind) + " " + std::to_string(i + 1));
      throw;
    }
  }
}

// ForEachChild where a failure inside names the child by name and position,
// counted from 1, as ForEachNode does.
template <typename Visit>
void ForEachCountedChild(const Node& node, const char* name, Visit visit) {
  std::size_t position = 0;
  ForEachChild(node, name, [&](const Node& child) {
    ++position;
    try {
      visit(child);
    } catch (ConversionAbandoned& failure) {
      failure.AddContext(std::string(name) + " " + std::to_string(position));
      throw;
    }
  });
}

// The number rule: leading white space, optional sign, decimal digits up to
// the first non-digit, none gives 0, clamped to the signed 32-bit range.
std::int32_t ParseInteger(const std::u16string& text);

// The same rule on NUL-terminated UTF-8, for backends that hold text so: no
// byte of a multi-byte character is a digit, sign or blank.
std::int32_t ParseInteger(const char* utf8);

}  // namespace quorvane
