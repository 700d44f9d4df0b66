// Document access natively, over pugixml: names as written, text joined by the one rule.
#include <fcntl.h>  // open
#include <sys/stat.h>
#include <unistd.h>  // read, close

#include <cerrno>
#include <cstring>  // std::strlen, std::strcmp, std::memmove, std::strerror
#include <limits>
#include <memory>   // std::unique_ptr
#include <new>      // std::bad_alloc
#include <pugixml.hpp>
#include <string_view>
#include <type_traits>  // std::is_trivially_copyable

#include "faults/fault_injection.h"
#include "text/ascii_text.h"
#include "text/unicode.h"
#include "vsqx/document_access.h"
#include "vsqx/pugixml_tree_adjust.h"
#include "vsqx/text_join.h"
#include "vsqx/xml_document_check.h"

namespace quorvane {

struct SequenceDocument {
  pugi::xml_document dom;
};

namespace {

// Every member function of pugixml's handles, even the constructor and the
// null test, is a call into the shared library, and reading a document makes
// millions of them. A handle is one pointer to its node (what internal_object
// answers) and trivially copyable, so it is copied to and from our Node as
// that pointer, in place.
static_assert(sizeof(pugi::xml_node) == sizeof(void*) && std::is_trivially_copyable<pugi::xml_node>::value,
              "a pugixml node handle is one pointer");
const pugi::xml_node kNoXml;

void* Raw(const pugi::xml_node& node) {
  void* handle = nullptr;
  std::memcpy(&handle, &node, sizeof handle);
  return handle;
}

bool IsNull(const pugi::xml_node& node) { return Raw(node) == nullptr; }

pugi::xml_node ToXml(const Node& node) {
  pugi::xml_node xml = kNoXml;
  void* const handle = node.handle();
  std::memcpy(static_cast<void*>(&xml), &handle, sizeof handle);
  return xml;
}

Node FromXml(pugi::xml_node node) { return Node(Raw(node)); }

static_assert(sizeof(pugi::xml_attribute) == sizeof(void*) &&
                  std::is_trivially_copyable<pugi::xml_attribute>::value,
              "a pugixml attribute handle is one pointer");

bool IsNull(const pugi::xml_attribute& attribute) {
  void* handle = nullptr;
  std::memcpy(&handle, &attribute, sizeof handle);
  return handle == nullptr;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// pugixml hands out the text the document check let through, which is
// strict UTF-8; a byte that were not would become U+FFFD.
void AppendUtf16(const char* utf8, std::size_t length, std::u16string* out) {
  std::string_view rest(utf8, length);
  std::size_t invalid_at = 0;
  while (!AppendUtf8AsUtf16(rest, out, &invalid_at)) {
    out->push_back(u'\uFFFD');
    rest.remove_prefix(invalid_at + 1);
  }
}

// The text of a subtree by the one rule (text_join.h). Where xml:space says
// "preserve" the tree holds CDATA in place of plain text (ReadBlankRunsAsThePlatform).
// An element's first plain run is its value (see kParseOptions), read before its
// children. Walks without recursion: how deep elements nest is up to the
// document, not to our stack.
void AppendText(pugi::xml_node node, std::u16string* out) {
  TextJoin join(out);
  const auto plain = [&](const char* value) {
    const std::size_t length = std::strlen(value);
    std::size_t blank = 0;
    while (blank < length && IsXmlSpace(value[blank])) ++blank;
    if (blank == length) {
      join.BlankRun();
    } else {
      join.BeginPiece(false);
      AppendUtf16(value, length, out);
      join.EndPiece(false);
    }
  };
  // The parser never keeps an empty run, so an empty value is none.
  const auto embedded = [&](pugi::xml_node element) {
    const char* value = element.value();
    if (*value != '\0') plain(value);
  };
  if (node.type() == pugi::node_element) embedded(node);
  void* const top = Raw(node);
  pugi::xml_node child = node.first_child();
  while (!IsNull(child)) {
    const pugi::xml_node_type type = child.type();
    if (type == pugi::node_cdata) {
      const char* value = child.value();
      join.BeginPiece(true);
      AppendUtf16(value, std::strlen(value), out);
      join.EndPiece(true);
    } else if (type == pugi::node_pcdata) {
      plain(child.value());
    } else if (type == pugi::node_element) {
      embedded(child);
      const pugi::xml_node first = child.first_child();
      if (!IsNull(first)) {
        child = first;
        continue;
      }
    }
    pugi::xml_node next = child.next_sibling();
    while (IsNull(next)) {
      child = child.parent();
      if (Raw(child) == top) break;
      next = child.next_sibling();
    }
    if (Raw(child) == top) break;
    child = next;
  }
  join.Finish();
}

// Every run of white space is kept: where one lay decides a blank between the
// pieces of an element's text, as the platform DOM joins them. An element's
// first plain run is kept as its value rather than as a node of its own, which
// spares a node for nearly every value of a document; the readers here read
// it first.
constexpr unsigned kRunParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;
constexpr unsigned kParseOptions = kRunParseOptions | pugi::parse_embed_pcdata;

// Parses checked text: `owned` (from pugixml's allocator) in place, else a
// copy of `bytes`. Then the tree is adjusted where the check found a need.
SequenceDocument* Parse(const DocumentText& text, const void* bytes, void*& owned, std::string* reason) {
  std::unique_ptr<SequenceDocument> document(new SequenceDocument());
  // Rare documents need every blank run and comment to decide which runs count.
  const bool blank_runs = text.preserves_space;
  // Their adjustment works on run nodes, so there every run keeps its node.
  const unsigned options = blank_runs ? BlankRunParseOptions(kRunParseOptions) : kParseOptions;
  pugi::xml_parse_result result;
  if (text.converted) {
    result = document->dom.load_buffer(text.utf8.data(), text.utf8.size(), options, pugi::encoding_utf8);
  } else if (owned != nullptr) {
    // Past a byte-order mark, moved down: pugixml frees the buffer by its start.
    if (text.begin > 0) std::memmove(owned, static_cast<char*>(owned) + text.begin, text.end - text.begin);
    void* given = owned;
    owned = nullptr;
    result =
        document->dom.load_buffer_inplace_own(given, text.end - text.begin, options, pugi::encoding_utf8);
  } else {
    result = document->dom.load_buffer(static_cast<const char*>(bytes) + text.begin, text.end - text.begin,
                                       options, pugi::encoding_utf8);
  }
  if (result.status == pugi::status_out_of_memory) {
    if (reason != nullptr) *reason = "out of memory for the document";
    return nullptr;
  }
  if (!result) {
    if (reason != nullptr) {
      *reason = std::string("not a well-formed XML document: ") + result.description() + " at byte offset " +
                std::to_string(result.offset);
    }
    return nullptr;
  }
  if (blank_runs) ReadBlankRunsAsThePlatform(document->dom);
  if (text.namespace_first > 0) PutNamespaceDeclarationsLast(document->dom, text.namespace_first);
  return document.release();
}

// Checks and parses a document's bytes; `owned`, when given, is the buffer
// holding them, which pugixml takes over or which is freed here.
SequenceDocument* CheckAndParse(const void* bytes, std::size_t size, void* owned, std::string* reason,
                                const DoctypeRule& doctype) {
  SequenceDocument* document = nullptr;
  try {
    DocumentText text;
    // pugixml skips an allowed DOCTYPE: it never reads a DTD.
    if (PrepareDocumentText(static_cast<const unsigned char*>(bytes), size, &text, reason, doctype)) {
      document = Parse(text, bytes, owned, reason);
    }
  } catch (const std::bad_alloc&) {
    if (reason != nullptr) *reason = "out of memory for the document";
  }
  if (owned != nullptr) pugi::get_memory_deallocation_function()(owned);
  return document;
}

// Whether a test fails this call; then it fails with EIO as a broken disk would.
bool ReadInjected() {
  if (!FaultInjected(FaultStep::kFileCall)) return false;
  errno = EIO;
  return true;
}

// Reads from descriptor into bytes (from pugixml's allocator, grown as needed)
// until the end. A regular file's buffer has a byte to spare, so that one read
// past its size sees the end. Pipes and devices are read by the conversion's
// driver, which hands their bytes over in memory; opened here without blocking,
// one fails at once with the system's reason instead of hanging.
bool ReadToEnd(int descriptor, std::size_t expected, void** bytes, std::size_t* size, std::string* why) {
  std::size_t capacity = expected < std::numeric_limits<std::size_t>::max() ? expected + 1 : expected;
  *size = 0;
  *bytes = pugi::get_memory_allocation_function()(capacity);
  for (;;) {
    if (*bytes == nullptr) {
      *why = "out of memory for the document";
      return false;
    }
    if (*size == capacity) {
      if (capacity > std::numeric_limits<std::size_t>::max() / 2) {
        *why = "the document is too large";
        return false;
      }
      void* grown = pugi::get_memory_allocation_function()(capacity * 2);
      if (grown != nullptr) std::memcpy(grown, *bytes, *size);
      pugi::get_memory_deallocation_function()(*bytes);
      *bytes = grown;
      capacity *= 2;
      continue;
    }
    const ssize_t count =
        ReadInjected() ? -1 : read(descriptor, static_cast<char*>(*bytes) + *size, capacity - *size);
    if (count > 0) {
      *size += static_cast<std::size_t>(count);
    } else if (count == 0) {
      return true;
    } else if (errno != EINTR) {
      break;
    }
  }
  *why = std::strerror(errno);
  return false;
}

// The whole content of the file at path, in memory from pugixml's allocator;
// false with the system's reason.
bool ReadDocumentBytes(const char* path, void** bytes, std::size_t* size, std::string* why) {
  const int descriptor = ReadInjected() ? -1 : open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    *why = std::strerror(errno);
    return false;
  }
  struct stat info;
  bool whole = fstat(descriptor, &info) == 0;
  if (!whole) {
    *why = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    *why = std::strerror(EISDIR);
    whole = false;
  } else {
    const std::size_t expected = S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 64 * 1024;
    whole = ReadToEnd(descriptor, expected, bytes, size, why);
  }
  close(descriptor);
  if (!whole && *bytes != nullptr) {
    pugi::get_memory_deallocation_function()(*bytes);
    *bytes = nullptr;
  }
  return whole;
}

}  // namespace

Node::~Node() = default;

SequenceDocument* LoadSequenceDocument(const char* path, std::string* reason) {
  return LoadSequenceDocument(path, reason, DoctypeRule());
}

SequenceDocument* LoadSequenceDocumentFromMemory(const void* bytes, std::size_t size, std::string* reason) {
  return LoadSequenceDocumentFromMemory(bytes, size, reason, DoctypeRule());
}

SequenceDocument* LoadSequenceDocument(const char* path, std::string* reason, const DoctypeRule& doctype) {
  // Read whole, checked, then parsed in place: no second copy of the bytes.
  void* bytes = nullptr;
  std::size_t size = 0;
  std::string why;
  if (!ReadDocumentBytes(path, &bytes, &size, &why)) {
    if (reason != nullptr) *reason = "cannot read the document: " + why;
    return nullptr;
  }
  return CheckAndParse(bytes, size, bytes, reason, doctype);
}

SequenceDocument* LoadSequenceDocumentFromMemory(const void* bytes, std::size_t size, std::string* reason,
                                                 const DoctypeRule& doctype) {
  return CheckAndParse(bytes, size, nullptr, reason, doctype);
}

void ReleaseSequenceDocument(SequenceDocument* document) { delete document; }

Node DocumentNode(SequenceDocument* document) { return FromXml(document->dom); }

Node SelectSingleNode(const Node& node, const char* name) { return FromXml(ToXml(node).child(name)); }

namespace {

// Names are short and most differ in their first letter: compared in place, without a call.
inline bool Named(const char* name, const char* wanted) {
  while (*name == *wanted) {
    if (*name == '\0') return true;
    ++name;
    ++wanted;
  }
  return false;
}

}  // namespace

// The walks below test a child's name before its type: a run's name is
// empty and no element's is, so only a child whose name matches is asked.

void SelectFirstChildren(const Node& node, const char* const* names, std::size_t count, Node* found) {
  std::size_t missing = count;
  std::size_t expected = 0;  // children mostly come in the order asked: that name is tried first
  for (pugi::xml_node child = ToXml(node).first_child(); !IsNull(child) && missing != 0;
       child = child.next_sibling()) {
    const char* name = child.name();
    std::size_t i = expected < count && !found[expected] && Named(name, names[expected]) ? expected : count;
    for (std::size_t k = 0; i == count && k < count; ++k) {
      if (!found[k] && Named(name, names[k])) i = k;
    }
    if (i == count || child.type() != pugi::node_element) continue;
    // The names asked for differ, so one child is the first of one name at most.
    found[i] = FromXml(child);
    --missing;
    expected = i + 1;
  }
}

void SelectChildLists(const Node& node, const char* const* names, std::size_t count,
                      std::vector<Node>* lists) {
  for (pugi::xml_node child = ToXml(node).first_child(); !IsNull(child); child = child.next_sibling()) {
    const char* name = child.name();
    for (std::size_t i = 0; i < count; ++i) {
      if (Named(name, names[i])) {
        if (child.type() == pugi::node_element) lists[i].push_back(FromXml(child));
        break;  // the names asked for differ
      }
    }
  }
}

void SelectChildSequence(const Node& node, const char* const* names, std::size_t count,
                         std::vector<Node>* children, std::vector<std::uint8_t>* kinds) {
  for (pugi::xml_node child = ToXml(node).first_child(); !IsNull(child); child = child.next_sibling()) {
    const char* name = child.name();
    for (std::size_t i = 0; i < count; ++i) {
      if (Named(name, names[i])) {
        if (child.type() == pugi::node_element) {
          children->push_back(FromXml(child));
          kinds->push_back(static_cast<std::uint8_t>(i));
        }
        break;  // the names asked for differ
      }
    }
  }
}

void VisitChildElements(const Node& node, const char* name, ChildVisitor visit, void* state) {
  for (pugi::xml_node child = ToXml(node).child(name); !IsNull(child); child = child.next_sibling(name)) {
    visit(state, FromXml(child));
  }
}

std::string NodeName(const Node& node) { return ToXml(node).name(); }

std::u16string Text(const Node& node) {
  std::u16string text;
  AppendText(ToXml(node), &text);
  return text;
}

void AppendTextTo(const Node& node, std::u16string* out) { AppendText(ToXml(node), out); }

void AppendCharacterData(const Node& node, std::u16string* out) {
  // An element's first plain run is its value (kParseOptions), before its children.
  const pugi::xml_node top = ToXml(node);
  const auto value = [&](pugi::xml_node at) {
    const char* text = at.value();
    AppendUtf16(text, std::strlen(text), out);
  };
  if (top.type() == pugi::node_element) value(top);
  pugi::xml_node child = top.first_child();
  while (!IsNull(child)) {
    const pugi::xml_node_type type = child.type();
    if (type == pugi::node_pcdata || type == pugi::node_cdata) {
      value(child);
    } else if (type == pugi::node_element) {
      value(child);
      const pugi::xml_node first = child.first_child();
      if (!IsNull(first)) {
        child = first;
        continue;
      }
    }
    pugi::xml_node next = child.next_sibling();
    while (IsNull(next)) {
      child = child.parent();
      if (Raw(child) == Raw(top)) return;
      next = child.next_sibling();
    }
    child = next;
  }
}

std::int32_t ReadInteger(const Node& node) {
  // One plain or CDATA run, the common case, is read where it lies: trimming
  // and blank-only runs change nothing the number rule sees.
  const pugi::xml_node xml = ToXml(node);
  const char* embedded = xml.value();  // the first plain run, "" for none
  const pugi::xml_node run = xml.first_child();
  if (IsNull(run)) return ParseInteger(embedded);
  if (*embedded == '\0') {
    const pugi::xml_node_type type = run.type();
    if ((type == pugi::node_pcdata || type == pugi::node_cdata) && IsNull(run.next_sibling())) {
      return ParseInteger(run.value());
    }
  }
  return ParseInteger(Text(node));
}

std::u16string GetAttribute(const Node& element, const char* name) {
  const pugi::xml_attribute attribute = ToXml(element).attribute(name);
  if (IsNull(attribute))
    AbandonConversion("missing attribute " + std::string(name) + " of <" + NodeName(element) + ">");
  std::u16string value;
  AppendUtf16(attribute.value(), std::strlen(attribute.value()), &value);
  return value;
}

bool FindAttribute(const Node& element, const char* name, std::u16string* value) {
  const pugi::xml_attribute attribute = ToXml(element).attribute(name);
  if (IsNull(attribute)) return false;
  value->clear();
  AppendUtf16(attribute.value(), std::strlen(attribute.value()), value);
  return true;
}

int MatchAttribute(const Node& element, const char* name, const char* const* values, std::size_t count) {
  const pugi::xml_attribute attribute = ToXml(element).attribute(name);
  if (IsNull(attribute))
    AbandonConversion("missing attribute " + std::string(name) + " of <" + NodeName(element) + ">");
  // Byte equality in UTF-8 is unit equality in UTF-16 for an ASCII value.
  return MatchAsciiZ(attribute.value(), values, count);
}

std::u16string FirstAttributeText(const Node& element) {
  const pugi::xml_attribute attribute = ToXml(element).first_attribute();
  if (IsNull(attribute)) AbandonConversion("<" + NodeName(element) + "> has no attribute");
  std::u16string value;
  AppendUtf16(attribute.value(), std::strlen(attribute.value()), &value);
  return value;
}

int MatchFirstAttribute(const Node& element, const char* const* values, std::size_t count) {
  const pugi::xml_attribute attribute = ToXml(element).first_attribute();
  if (IsNull(attribute)) AbandonConversion("<" + NodeName(element) + "> has no attribute");
  return MatchAsciiZ(attribute.value(), values, count);
}

}  // namespace quorvane
