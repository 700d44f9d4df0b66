// Document access natively, over pugixml: names as written, text as the platform DOM gives it.
#include <fcntl.h>  // open
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>  // read, close

#include <cerrno>
#include <cstring>  // std::strlen, std::strcmp, std::memmove, std::strerror
#include <limits>
#include <memory>   // std::unique_ptr
#include <new>      // std::bad_alloc
#include <pugixml.hpp>

#include "faults/fault_injection.h"
#include "text/ascii_text.h"
#include "vsqx/document_access.h"
#include "vsqx/pugixml_tree_adjust.h"
#include "vsqx/xml_document_check.h"

namespace quorvane {

struct SequenceDocument {
  pugi::xml_document dom;
};

namespace {

pugi::xml_node ToXml(const Node& node) {
  return pugi::xml_node(static_cast<pugi::xml_node_struct*>(node.handle()));
}

Node FromXml(pugi::xml_node node) { return Node(node.internal_object()); }

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void AppendUtf16(const char* utf8, std::size_t length, std::u16string* out) {
  // pugixml hands out well-formed UTF-8; decode it without a library round trip.
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  std::size_t i = 0;
  while (i < length) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      out->push_back(c);
      ++i;
      continue;
    }
    std::uint32_t code = 0;
    std::size_t extra = 0;
    if ((c & 0xE0) == 0xC0) {
      code = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      code = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      code = c & 0x07;
      extra = 3;
    }
    bool valid = extra != 0 && i + extra < length;
    for (std::size_t k = 1; valid && k <= extra; ++k) {
      valid = (s[i + k] & 0xC0) == 0x80;
      code = (code << 6) | (s[i + k] & 0x3F);
    }
    if (!valid) {
      out->push_back(u'\uFFFD');
      ++i;
      continue;
    }
    i += extra + 1;
    if (code >= 0x10000) {
      code -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(code));
    }
  }
}

// The text of a subtree as the platform DOM gives it: every text and CDATA
// run in document order, joined as it stands; a run of white space alone is
// no text of its own but one blank between the pieces on either side of it,
// however many such runs lie between them and at whatever depth; and the white
// space of plain text trimmed at both ends (CDATA is never trimmed). Walks
// without recursion: how deep elements nest is up to the document, not to
// our stack.
void AppendText(pugi::xml_node node, std::u16string* out) {
  const std::size_t start = out->size();
  std::size_t cdata_begin = std::u16string::npos;  // where the first CDATA starts
  std::size_t cdata_end = start;                   // where the last CDATA ends
  bool separator = false;                          // a blank run since the last piece
  pugi::xml_node child = node.first_child();
  while (child) {
    if (child.type() == pugi::node_cdata) {
      const char* value = child.value();
      if (separator && out->size() > start) out->push_back(u' ');
      separator = false;
      if (cdata_begin == std::u16string::npos) cdata_begin = out->size();
      AppendUtf16(value, std::strlen(value), out);
      cdata_end = out->size();
    } else if (child.type() == pugi::node_pcdata) {
      const char* value = child.value();
      const std::size_t length = std::strlen(value);
      std::size_t blank = 0;
      while (blank < length && IsXmlSpace(value[blank])) ++blank;
      if (blank == length) {
        separator = true;
      } else {
        if (separator && out->size() > start) out->push_back(u' ');
        separator = false;
        AppendUtf16(value, length, out);
      }
    } else if (child.type() == pugi::node_element && child.first_child()) {
      child = child.first_child();
      continue;
    }
    while (!child.next_sibling()) {
      child = child.parent();
      if (child == node) break;
    }
    if (child == node) break;
    child = child.next_sibling();
  }
  const auto is_space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
  std::size_t end = out->size();
  while (end > cdata_end && is_space((*out)[end - 1])) --end;
  out->resize(end);
  std::size_t begin = start;
  const std::size_t limit = cdata_begin == std::u16string::npos ? out->size() : cdata_begin;
  while (begin < limit && is_space((*out)[begin])) ++begin;
  out->erase(start, begin - start);
}

// Every run of white space is kept: where one lay decides a blank between the
// pieces of an element's text, as the platform DOM joins them.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;

// Parses checked text: `owned` (from pugixml's allocator) in place, else a
// copy of `bytes`. Then the tree is adjusted where the check found a need.
SequenceDocument* Parse(const DocumentText& text, const void* bytes, void*& owned, std::string* reason) {
  std::unique_ptr<SequenceDocument> document(new SequenceDocument());
  // Rare documents need every blank run and comment to decide which runs count.
  const bool blank_runs = text.preserves_space;
  const unsigned options = blank_runs ? BlankRunParseOptions(kParseOptions) : kParseOptions;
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
  if (text.attribute_twins && HasAttributeTwins(document->dom)) {
    if (reason != nullptr)
      *reason = "not a well-formed XML document: two attributes of one name in one namespace";
    return nullptr;
  }
  if (text.unbound_prefixes) DropUnboundPrefixes(document->dom);
  if (blank_runs) ReadBlankRunsAsThePlatform(document->dom);
  if (text.namespace_first > 0) PutNamespaceDeclarationsLast(document->dom, text.namespace_first);
  return document.release();
}

// Checks and parses a document's bytes; `owned`, when given, is the buffer
// holding them, which pugixml takes over or which is freed here.
SequenceDocument* CheckAndParse(const void* bytes, std::size_t size, void* owned, std::string* reason) {
  SequenceDocument* document = nullptr;
  try {
    DocumentText text;
    if (PrepareDocumentText(static_cast<const unsigned char*>(bytes), size, &text, reason)) {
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

// How long a named pipe that nobody has opened for writing yet is given to get
// a writer: a writer started beside the conversion needs a moment to open it.
constexpr int kPipeWriterWaitMilliseconds = 2000;

// Reads from descriptor into bytes (from pugixml's allocator, grown as needed)
// until the end. A regular file's buffer has a byte to spare, so that one read
// past its size sees the end; a pipe is waited on while a writer holds it open,
// and a named one without a writer for a moment, but never forever.
bool ReadToEnd(int descriptor, std::size_t expected, bool named_pipe, void** bytes, std::size_t* size,
               std::string* why) {
  bool waited_for_writer = !named_pipe;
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
    } else if (count == 0 && *size == 0 && !waited_for_writer) {
      // No writer yet: the end comes at once. Wait for one to open the pipe and send.
      waited_for_writer = true;
      struct pollfd ready = {descriptor, POLLIN, 0};
      if (poll(&ready, 1, kPipeWriterWaitMilliseconds) < 0 && errno != EINTR) break;
    } else if (count == 0) {
      return true;
    } else if (errno == EAGAIN) {
      // Opened without blocking, so a pipe with no writer did not hang the open;
      // one that has a writer is waited on until it sends.
      struct pollfd ready = {descriptor, POLLIN, 0};
      if (poll(&ready, 1, -1) < 0 && errno != EINTR) break;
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
    whole = ReadToEnd(descriptor, expected, S_ISFIFO(info.st_mode), bytes, size, why);
    // A pipe that nobody writes to gives nothing, instead of waiting for a writer forever.
    if (whole && *size == 0 && S_ISFIFO(info.st_mode)) {
      *why = "the pipe has no writer";
      whole = false;
    }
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
  // Read whole, checked, then parsed in place: no second copy of the bytes.
  void* bytes = nullptr;
  std::size_t size = 0;
  std::string why;
  if (!ReadDocumentBytes(path, &bytes, &size, &why)) {
    if (reason != nullptr) *reason = "cannot read the document: " + why;
    return nullptr;
  }
  return CheckAndParse(bytes, size, bytes, reason);
}

SequenceDocument* LoadSequenceDocumentFromMemory(const void* bytes, std::size_t size, std::string* reason) {
  return CheckAndParse(bytes, size, nullptr, reason);
}

void ReleaseSequenceDocument(SequenceDocument* document) { delete document; }

Node DocumentNode(SequenceDocument* document) { return FromXml(document->dom); }

Node SelectSingleNode(const Node& node, const char* name) { return FromXml(ToXml(node).child(name)); }

namespace {

// Most names differ in their first letter: test that before the call.
bool Named(const char* name, const char* wanted) {
  return name[0] == wanted[0] && std::strcmp(name, wanted) == 0;
}

}  // namespace

void SelectFirstChildren(const Node& node, const char* const* names, std::size_t count, Node* found) {
  std::size_t missing = count;
  for (pugi::xml_node child = ToXml(node).first_child(); child && missing != 0;
       child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const char* name = child.name();
    for (std::size_t i = 0; i < count; ++i) {
      if (!found[i] && Named(name, names[i])) {
        found[i] = FromXml(child);
        --missing;
      }
    }
  }
}

void SelectChildLists(const Node& node, const char* const* names, std::size_t count,
                      std::vector<Node>* lists) {
  for (pugi::xml_node child = ToXml(node).first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const char* name = child.name();
    for (std::size_t i = 0; i < count; ++i) {
      if (Named(name, names[i])) {
        lists[i].push_back(FromXml(child));
        break;  // the names asked for differ
      }
    }
  }
}

void VisitChildElements(const Node& node, const char* name, ChildVisitor visit, void* state) {
  for (pugi::xml_node child = ToXml(node).child(name); child; child = child.next_sibling(name)) {
    visit(state, FromXml(child));
  }
}

std::string NodeName(const Node& node) { return ToXml(node).name(); }

std::u16string Text(const Node& node) {
  std::u16string text;
  AppendText(ToXml(node), &text);
  return text;
}

std::int32_t ReadInteger(const Node& node) {
  // One plain or CDATA run, the common case, is read where it lies: trimming
  // and blank-only runs change nothing the number rule sees.
  const pugi::xml_node xml = ToXml(node);
  const pugi::xml_node run = xml.first_child();
  if (!run) return 0;
  const pugi::xml_node_type type = run.type();
  if ((type == pugi::node_pcdata || type == pugi::node_cdata) && !run.next_sibling()) {
    return ParseInteger(run.value());
  }
  return ParseInteger(Text(node));
}

std::u16string GetAttribute(const Node& element, const char* name) {
  const pugi::xml_attribute attribute = ToXml(element).attribute(name);
  if (!attribute)
    AbandonConversion("missing attribute " + std::string(name) + " of <" + NodeName(element) + ">");
  std::u16string value;
  AppendUtf16(attribute.value(), std::strlen(attribute.value()), &value);
  return value;
}

int MatchAttribute(const Node& element, const char* name, const char* const* values, std::size_t count) {
  const pugi::xml_attribute attribute = ToXml(element).attribute(name);
  if (!attribute)
    AbandonConversion("missing attribute " + std::string(name) + " of <" + NodeName(element) + ">");
  // Byte equality in UTF-8 is unit equality in UTF-16 for an ASCII value.
  return MatchAsciiZ(attribute.value(), values, count);
}

std::u16string FirstAttributeText(const Node& element) {
  const pugi::xml_attribute attribute = ToXml(element).first_attribute();
  if (!attribute) AbandonConversion("<" + NodeName(element) + "> has no attribute");
  std::u16string value;
  AppendUtf16(attribute.value(), std::strlen(attribute.value()), &value);
  return value;
}

}  // namespace quorvane
