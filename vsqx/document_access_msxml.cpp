// Document access on Windows, over the MSXML DOM: children walked by name, text joined by the one rule.
#include <msxml2.h>   // the DOM interfaces
#include <objbase.h>  // CoCreateInstance
#include <oleauto.h>  // strings, variants and byte arrays of automation
#include <windows.h>

#include <algorithm>  // std::min
#include <cstdio>     // std::snprintf
#include <cstring>    // std::strlen, std::memcpy
#include <limits>
#include <new>  // std::bad_alloc
#include <vector>

#include "faults/fault_injection.h"
#include "text/ascii_text.h"
#include "vsqx/document_access.h"
#include "vsqx/text_join.h"
#include "text/text_encoding.h"
#include "vsqx/xml_document_check.h"
#include "text/wide_text_win32.h"

namespace quorvane {

struct SequenceDocument {
  IXMLDOMDocument2* dom;
};

namespace {

// The version-independent DOM document and its second interface; mingw's
// import library carries neither GUID.
const CLSID kDomDocumentClass = {
    0xF6D90F11, 0x9C73, 0x11D3, {0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4}};
const IID kDomDocument2Interface = {
    0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// One owned COM reference.
template <class Interface>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  Interface** Out() { return &pointer_; }
  Interface* get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // Takes over `pointer` (a reference of its own, or null) in place of the one held.
  void Reset(Interface* pointer = nullptr) {
    if (pointer_ != nullptr) pointer_->Release();
    pointer_ = pointer;
  }
  Interface* Detach() {
    Interface* pointer = pointer_;
    pointer_ = nullptr;
    return pointer;
  }

 private:
  Interface* pointer_ = nullptr;
};

class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(BSTR value) : value_(value) {}
  Bstr(Bstr&& other) noexcept : value_(other.value_) { other.value_ = nullptr; }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(value_); }
  BSTR* Out() { return &value_; }
  BSTR get() const { return value_; }
  std::u16string Text() const {
    return std::u16string(reinterpret_cast<const char16_t*>(value_), SysStringLen(value_));
  }

 private:
  BSTR value_ = nullptr;
};

class Variant {
 public:
  Variant() { VariantInit(&value_); }
  Variant(Variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { VariantClear(&value_); }
  VARIANT* get() { return &value_; }

 private:
  VARIANT value_;
};

IXMLDOMNode* Dom(const Node& node) { return static_cast<IXMLDOMNode*>(node.handle()); }

std::string HexStatus(HRESULT status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(status));
  return text;
}

[[noreturn]] void DomCallFailed(const char* call, const char* name, HRESULT status) {
  if (status == E_OUTOFMEMORY) throw std::bad_alloc();  // the reader says "out of memory"
  AbandonConversion(std::string("the DOM call ") + call +
                    (name != nullptr ? std::string("(") + name + ")" : "") + " failed with " +
                    HexStatus(status));
}

// The names asked for are ASCII constants of the conversion.
Bstr MakeBstr(const char* ascii) {
  const std::size_t length = std::strlen(ascii);
  BSTR value = SysAllocStringLen(nullptr, static_cast<UINT>(length));
  if (value == nullptr) AbandonConversion("out of memory for a string");
  for (std::size_t i = 0; i < length; ++i) value[i] = static_cast<unsigned char>(ascii[i]);
  return Bstr(value);
}

std::u16string TextOf(IXMLDOMNode* node) {
  Bstr text;
  const HRESULT status = node->get_text(text.Out());
  if (FAILED(status)) DomCallFailed("text", nullptr, status);
  return text.Text();
}

DOMNodeType TypeOf(IXMLDOMNode* node) {
  DOMNodeType type = NODE_INVALID;
  const HRESULT status = node->get_nodeType(&type);
  if (FAILED(status)) DomCallFailed("nodeType", nullptr, status);
  return type;
}

IXMLDOMNode* FirstChildOf(IXMLDOMNode* node) {
  IXMLDOMNode* child = nullptr;
  const HRESULT status = node->get_firstChild(&child);
  if (FAILED(status)) DomCallFailed("firstChild", nullptr, status);
  return child;
}

IXMLDOMNode* NextSiblingOf(IXMLDOMNode* node) {
  IXMLDOMNode* next = nullptr;
  const HRESULT status = node->get_nextSibling(&next);
  if (FAILED(status)) DomCallFailed("nextSibling", nullptr, status);
  return next;
}

IXMLDOMNode* ParentOf(IXMLDOMNode* node) {
  IXMLDOMNode* parent = nullptr;
  const HRESULT status = node->get_parentNode(&parent);
  if (FAILED(status)) DomCallFailed("parentNode", nullptr, status);
  return parent;
}

// What an element's xml:space says of space inside it: kept (1), not (0), or
// nothing (-1: no attribute, or a value other than "preserve" and "default").
int SpaceSaidBy(IXMLDOMNode* element) {
  ComRef<IXMLDOMElement> as_element;
  if (FAILED(element->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(as_element.Out()))) ||
      !as_element) {
    return -1;
  }
  static const OLECHAR kSpace[] = L"xml:space";
  Bstr name(SysAllocString(kSpace));
  if (name.get() == nullptr) AbandonConversion("out of memory for a string");
  Variant value;
  const HRESULT status = as_element->getAttribute(name.get(), value.get());
  if (FAILED(status)) DomCallFailed("getAttribute", "xml:space", status);
  if (status == S_FALSE || V_VT(value.get()) != VT_BSTR) return -1;
  const BSTR text = V_BSTR(value.get());
  const UINT length = SysStringLen(text);
  if (SameAscii(text, length, "preserve")) return 1;
  if (SameAscii(text, length, "default")) return 0;
  return -1;
}

// Whether space is preserved inside element, given whether it is around it.
bool PreservesSpaceIn(IXMLDOMNode* element, bool around) {
  const int said = SpaceSaidBy(element);
  return said < 0 ? around : said == 1;
}

// Whether space is preserved inside node: the innermost element, it or an
// ancestor, whose xml:space says something decides.
bool PreservesSpace(IXMLDOMNode* node) {
  ComRef<IXMLDOMNode> at;
  node->AddRef();
  at.Reset(node);
  while (at) {
    if (TypeOf(at.get()) == NODE_ELEMENT) {
      const int said = SpaceSaidBy(at.get());
      if (said >= 0) return said == 1;
    }
    at.Reset(ParentOf(at.get()));
  }
  return false;
}

// The text of a subtree by the one rule (text_join.h), from the raw text
// runs the DOM keeps (preserveWhiteSpace is on). Walks without recursion.
std::u16string JoinedText(IXMLDOMNode* top) {
  std::u16string out;
  TextJoin join(&out);
  std::vector<bool> preserving(1, PreservesSpace(top));  // one entry per open level below top
  ComRef<IXMLDOMNode> node;
  node.Reset(FirstChildOf(top));
  while (node) {
    const DOMNodeType type = TypeOf(node.get());
    if (type == NODE_ELEMENT) {
      ComRef<IXMLDOMNode> first;
      first.Reset(FirstChildOf(node.get()));
      if (first) {
        preserving.push_back(PreservesSpaceIn(node.get(), preserving.back()));
        node.Reset(first.Detach());
        continue;
      }
    } else if (type == NODE_TEXT || type == NODE_CDATA_SECTION) {
      Variant value;
      const HRESULT status = node->get_nodeValue(value.get());
      if (FAILED(status)) DomCallFailed("nodeValue", nullptr, status);
      if (V_VT(value.get()) == VT_BSTR) {
        const auto* units = reinterpret_cast<const char16_t*>(V_BSTR(value.get()));
        const UINT length = SysStringLen(V_BSTR(value.get()));
        const bool whole = type == NODE_CDATA_SECTION || preserving.back();
        UINT blank = 0;
        while (!whole && blank < length && IsXmlSpaceUnit(units[blank])) ++blank;
        if (!whole && blank == length) {
          join.BlankRun();
        } else {
          join.BeginPiece(whole);
          out.append(units, length);
          join.EndPiece(whole);
        }
      }
    }
    // On to the next node in document order, climbing back towards top.
    for (;;) {
      IXMLDOMNode* next = NextSiblingOf(node.get());
      if (next != nullptr) {
        node.Reset(next);
        break;
      }
      if (preserving.size() == 1) {
        node.Reset();
        break;
      }
      preserving.pop_back();
      node.Reset(ParentOf(node.get()));
      if (!node) break;
    }
  }
  join.Finish();
  return out;
}

std::string TrimEnd(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Why MSXML did not load a document that passed the check, in its words and
// with where it stopped. The check gives both platforms one verdict on the
// text, so a refusal that MSXML cannot place is not about the text: it ran out
// of memory. On Windows it says so (E_OUTOFMEMORY); under Wine it says only
// "error" (E_FAIL) and no place, whatever stopped it.
std::string LoadFailure(IXMLDOMDocument2* dom, HRESULT status) {
  ComRef<IXMLDOMParseError> error;
  Bstr reason;
  LONG line = 0;
  LONG column = 0;
  LONG code = 0;
  if (SUCCEEDED(dom->get_parseError(error.Out())) && error) {
    error->get_errorCode(&code);
    error->get_reason(reason.Out());
    error->get_line(&line);
    error->get_linepos(&column);
  }
  if (status == E_OUTOFMEMORY || code == E_OUTOFMEMORY || line <= 0) return "out of memory for the document";
  std::string why = "not a well-formed XML document";
  const std::string said = TrimEnd(EncodeText(reason.Text(), kSystemCodePage));
  if (!said.empty()) why += ": " + said;
  if (line > 0) why += " at line " + std::to_string(line) + ", column " + std::to_string(column);
  return why;
}

// Whether a document of size bytes is larger than MSXML may load in this
// 32-bit process; then *reason names the limit. Asked before the document is
// read: no memory is spent on one that cannot load.
bool TooLargeToLoad(unsigned long long size, std::string* reason) {
  if (size <= kMaxPlatformDomDocumentBytes) return false;
  constexpr unsigned long long kMegabyte = 1000000;
  if (reason != nullptr) {
    *reason = "the document is too large to load on Windows (" +
              std::to_string((size + kMegabyte - 1) / kMegabyte) + " MB; at most " +
              std::to_string(kMaxPlatformDomDocumentBytes / kMegabyte) + " MB)";
  }
  return true;
}

// A byte SAFEARRAY of size bytes, its data locked at *data; null when there is no memory.
SAFEARRAY* NewByteArray(std::size_t size, void** data) {
  SAFEARRAY* array = size <= std::numeric_limits<ULONG>::max()
                         ? SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size))
                         : nullptr;
  if (array != nullptr && FAILED(SafeArrayAccessData(array, data))) {
    SafeArrayDestroy(array);
    return nullptr;
  }
  return array;
}

// Reads the whole file at handle, of total bytes, into a new byte SAFEARRAY;
// null, with *why, when it cannot.
SAFEARRAY* ReadWholeFile(HANDLE handle, std::size_t total, std::string* why) {
  void* data = nullptr;
  SAFEARRAY* array = NewByteArray(total, &data);
  if (array == nullptr) {
    *why = "out of memory for the document";
    return nullptr;
  }
  std::size_t done = 0;
  while (done < total) {
    DWORD got = 0;
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(total - done, 1u << 24));
    if (!ReadFile(handle, static_cast<unsigned char*>(data) + done, ask, &got, nullptr)) {
      *why = SystemMessage(GetLastError());
      break;
    }
    if (got == 0) {
      *why = "the file ended early";
      break;
    }
    done += got;
  }
  SafeArrayUnaccessData(array);
  if (done < total) {
    SafeArrayDestroy(array);
    return nullptr;
  }
  return array;
}

// Whether the bytes pass the check the native load makes: run first, it gives
// both platforms one verdict, and it keeps from MSXML what would cost it more
// than linear time.
bool PassesDocumentCheck(const void* bytes, std::size_t size, std::string* reason,
                         const DoctypeRule& doctype) {
  try {
    DocumentText text;
    return PrepareDocumentText(static_cast<const unsigned char*>(bytes), size, &text, reason, doctype);
  } catch (const std::bad_alloc&) {
    if (reason != nullptr) *reason = "out of memory for the document";
    return false;
  }
}

// Creates the DOM, loads source (a byte SAFEARRAY of checked bytes) into it and refuses a DOCTYPE
// unless the rule allows one.
SequenceDocument* Load(VARIANT* source, std::string* reason, const DoctypeRule& doctype_rule) {
  const bool doctype_allowed = doctype_rule.any_root || doctype_rule.root_count > 0;
  std::string why;
  ComRef<IXMLDOMDocument2> dom;
  HRESULT status = CoCreateInstance(kDomDocumentClass, nullptr, CLSCTX_ALL, kDomDocument2Interface,
                                    reinterpret_cast<void**>(dom.Out()));
  if (status == E_OUTOFMEMORY) {
    why = "out of memory for the document";
  } else if (FAILED(status) || !dom) {
    why = "cannot create the MSXML DOM document (" + HexStatus(status) + ")";
  } else {
    dom->put_async(VARIANT_FALSE);
    // Every text run stays in the tree, blank or not: the text of an element
    // is joined from them by the one rule, not by the DOM's own.
    dom->put_preserveWhiteSpace(VARIANT_TRUE);
    // A document may not pull in anything from outside itself: no external
    // entities, and no DTD at all, as natively. Where a DOCTYPE is allowed the
    // check has made sure it holds nothing to expand: the DTD it names is
    // neither fetched (resolveExternals) nor asked for to validate against.
    dom->put_resolveExternals(VARIANT_FALSE);
    if (doctype_allowed) dom->put_validateOnParse(VARIANT_FALSE);
    const Bstr property(SysAllocString(L"ProhibitDTD"));
    Variant prohibit;
    V_VT(prohibit.get()) = VT_BOOL;
    V_BOOL(prohibit.get()) = doctype_allowed ? VARIANT_FALSE : VARIANT_TRUE;
    if (property.get() != nullptr) dom->setProperty(property.get(), *prohibit.get());

    VARIANT_BOOL loaded = VARIANT_FALSE;
    // A test's failed load answers as Wine's MSXML answers when memory runs
    // out: not loaded, with no reason and no place.
    status = FaultInjected(FaultStep::kDomLoad) ? S_FALSE : dom->load(*source, &loaded);
    // Some parsers (Wine's among them) ignore ProhibitDTD: a DOCTYPE that got through is refused here.
    ComRef<IXMLDOMDocumentType> doctype;
    if (FAILED(status) || loaded != VARIANT_TRUE) {
      why = LoadFailure(dom.get(), status);
    } else if (!doctype_allowed && SUCCEEDED(dom->get_doctype(doctype.Out())) && doctype) {
      why = "the document carries a DOCTYPE, which is refused";
    } else {
      return new SequenceDocument{dom.Detach()};
    }
  }
  if (reason != nullptr) *reason = why;
  return nullptr;
}

}  // namespace

Node::~Node() {
  if (handle_ != nullptr) Dom(*this)->Release();
}

SequenceDocument* LoadSequenceDocument(const char* path, std::string* reason) {
  return LoadSequenceDocument(path, reason, DoctypeRule());
}

SequenceDocument* LoadSequenceDocumentFromMemory(const void* bytes, std::size_t size, std::string* reason) {
  return LoadSequenceDocumentFromMemory(bytes, size, reason, DoctypeRule());
}

// The bytes, then load from memory: MSXML's load of a path takes it as a URL
// ("%20" would name another file), and reading the bytes is faster too.
SequenceDocument* LoadSequenceDocument(const char* path, std::string* reason, const DoctypeRule& doctype) {
  std::string why;
  std::wstring wide;
  SAFEARRAY* array = nullptr;
  bool too_large = false;  // then *reason says so already
  if (!Utf8ToWide(path, &wide) || wide.empty()) {
    why = "the path is not valid UTF-8";
  } else {
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    LARGE_INTEGER size;
    if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &size)) {
      why = SystemMessage(GetLastError());
    } else if (TooLargeToLoad(static_cast<unsigned long long>(size.QuadPart), reason)) {
      too_large = true;
    } else {
      array = ReadWholeFile(handle, static_cast<std::size_t>(size.QuadPart), &why);
    }
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  if (array == nullptr) {
    if (reason != nullptr && !too_large) *reason = "cannot read the document: " + why;
    return nullptr;
  }
  Variant source;
  void* data = nullptr;
  bool checked = SUCCEEDED(SafeArrayAccessData(array, &data));
  if (checked) {
    checked = PassesDocumentCheck(data, array->rgsabound[0].cElements, reason, doctype);
    SafeArrayUnaccessData(array);
  } else if (reason != nullptr) {
    *reason = "cannot read the document";
  }
  if (!checked) {
    SafeArrayDestroy(array);
    return nullptr;
  }
  V_VT(source.get()) = VT_ARRAY | VT_UI1;
  V_ARRAY(source.get()) = array;
  return Load(source.get(), reason, doctype);
}

SequenceDocument* LoadSequenceDocumentFromMemory(const void* bytes, std::size_t size, std::string* reason,
                                                 const DoctypeRule& doctype) {
  if (TooLargeToLoad(size, reason) || !PassesDocumentCheck(bytes, size, reason, doctype)) return nullptr;
  void* data = nullptr;
  SAFEARRAY* array = NewByteArray(size, &data);
  if (array == nullptr) {
    if (reason != nullptr) *reason = "out of memory for the document";
    return nullptr;
  }
  if (size > 0) std::memcpy(data, bytes, size);
  SafeArrayUnaccessData(array);
  Variant source;
  V_VT(source.get()) = VT_ARRAY | VT_UI1;
  V_ARRAY(source.get()) = array;
  return Load(source.get(), reason, doctype);
}

void ReleaseSequenceDocument(SequenceDocument* document) {
  if (document == nullptr) return;
  document->dom->Release();
  delete document;
}

namespace {

// Calls each(child) for every child node in document order until it answers
// false. A walk costs a fraction of a microsecond per child where a query
// through selectSingleNode or selectNodes compiles and runs an XSL Pattern.
// Some DOMs (Wine's) cannot step past a document's DOCTYPE node. The walks
// look for elements only, and the document's one element is the next of
// them: *next becomes it; false when child is no DOCTYPE.
bool DocumentElementAfter(IXMLDOMNode* parent, IXMLDOMNode* child, IXMLDOMNode** next) {
  ComRef<IXMLDOMDocument> document;
  ComRef<IXMLDOMElement> element;
  if (TypeOf(child) != NODE_DOCUMENT_TYPE ||
      FAILED(parent->QueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(document.Out()))) ||
      !document || FAILED(document->get_documentElement(element.Out())) || !element) {
    return false;
  }
  return SUCCEEDED(element->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(next)));
}

template <typename Each>
void WalkChildren(const Node& parent, Each each) {
  IXMLDOMNode* child = nullptr;
  HRESULT status = Dom(parent)->get_firstChild(&child);
  if (FAILED(status)) DomCallFailed("firstChild", nullptr, status);
  while (child != nullptr) {
    Node held(child);
    if (!each(held)) return;
    // each may have taken the reference over; child stays valid while either holds it.
    IXMLDOMNode* next = nullptr;
    status = child->get_nextSibling(&next);
    if (FAILED(status) && !DocumentElementAfter(Dom(parent), child, &next)) {
      DomCallFailed("nextSibling", nullptr, status);
    }
    child = next;
  }
}

// The written name of an element child, or a null Bstr for any other node. A
// bare-name pattern matches exactly the elements whose nodeName is the name:
// not a processing instruction of that name, and not a prefixed element.
Bstr ElementName(const Node& node) {
  DOMNodeType type = NODE_INVALID;
  HRESULT status = Dom(node)->get_nodeType(&type);
  if (FAILED(status)) DomCallFailed("nodeType", nullptr, status);
  Bstr name;
  if (type != NODE_ELEMENT) return name;
  status = Dom(node)->get_nodeName(name.Out());
  if (FAILED(status)) DomCallFailed("nodeName", nullptr, status);
  return name;
}

bool Named(const Bstr& written, const char* name) {
  return written.get() != nullptr && SameAscii(written.get(), SysStringLen(written.get()), name);
}

// The value of the node's one child when that alone is its text: a single
// CDATA section (kept whole), or a single text node without a blank at its
// ends (nothing to trim). Null when the text must be joined from its runs.
Bstr SoleTextValue(const Node& node, bool for_number) {
  IXMLDOMNode* first = nullptr;
  HRESULT status = Dom(node)->get_firstChild(&first);
  if (FAILED(status)) DomCallFailed("firstChild", nullptr, status);
  Bstr value;
  if (first == nullptr) return value;
  const Node held(first);
  IXMLDOMNode* second = nullptr;
  status = first->get_nextSibling(&second);
  if (FAILED(status)) DomCallFailed("nextSibling", nullptr, status);
  if (second != nullptr) {
    second->Release();
    return value;
  }
  DOMNodeType type = NODE_INVALID;
  status = first->get_nodeType(&type);
  if (FAILED(status)) DomCallFailed("nodeType", nullptr, status);
  if (type != NODE_TEXT && type != NODE_CDATA_SECTION) return value;
  Variant text;
  status = first->get_nodeValue(text.get());
  if (FAILED(status) || V_VT(text.get()) != VT_BSTR) return value;
  const BSTR units = V_BSTR(text.get());
  const UINT length = SysStringLen(units);
  const auto blank = [](OLECHAR c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; };
  // The number rule skips leading blanks and stops at the first non-digit,
  // so trimming cannot change a number.
  if (type == NODE_TEXT && !for_number && length > 0 && (blank(units[0]) || blank(units[length - 1]))) {
    return value;
  }
  *value.Out() = units;
  V_VT(text.get()) = VT_EMPTY;  // the Bstr owns the string now
  return value;
}

}  // namespace

Node DocumentNode(SequenceDocument* document) {
  document->dom->AddRef();
  return Node(static_cast<IXMLDOMNode*>(document->dom));
}

Node SelectSingleNode(const Node& node, const char* name) {
  Node found;
  if (!node) return found;
  WalkChildren(node, [&](Node& child) {
    if (!Named(ElementName(child), name)) return true;
    found = std::move(child);
    return false;
  });
  return found;
}

void SelectFirstChildren(const Node& node, const char* const* names, std::size_t count, Node* found) {
  if (!node) return;
  std::size_t missing = count;
  WalkChildren(node, [&](Node& child) {
    const Bstr written = ElementName(child);
    if (written.get() == nullptr) return true;
    for (std::size_t i = 0; i < count; ++i) {
      if (!found[i] && Named(written, names[i])) {
        found[i] = std::move(child);
        --missing;
        break;  // one node fills one name: the names asked for differ
      }
    }
    return missing != 0;
  });
}

void SelectChildLists(const Node& node, const char* const* names, std::size_t count,
                      std::vector<Node>* lists) {
  if (!node) return;
  WalkChildren(node, [&](Node& child) {
    const Bstr written = ElementName(child);
    if (written.get() == nullptr) return true;
    for (std::size_t i = 0; i < count; ++i) {
      if (Named(written, names[i])) {
        lists[i].push_back(std::move(child));
        break;  // the names asked for differ
      }
    }
    return true;
  });
}

void SelectChildSequence(const Node& node, const char* const* names, std::size_t count,
                         std::vector<Node>* children, std::vector<std::uint8_t>* kinds) {
  if (!node) return;
  WalkChildren(node, [&](Node& child) {
    const Bstr written = ElementName(child);
    if (written.get() == nullptr) return true;
    for (std::size_t i = 0; i < count; ++i) {
      if (Named(written, names[i])) {
        children->push_back(std::move(child));
        kinds->push_back(static_cast<std::uint8_t>(i));
        break;  // the names asked for differ
      }
    }
    return true;
  });
}

void VisitChildElements(const Node& node, const char* name, ChildVisitor visit, void* state) {
  if (!node) return;
  WalkChildren(node, [&](Node& child) {
    if (Named(ElementName(child), name)) visit(state, child);
    return true;
  });
}

std::string NodeName(const Node& node) {
  if (!node) return std::string();
  // The document node has no written name; MSXML calls it "#document".
  DOMNodeType type = NODE_INVALID;
  if (SUCCEEDED(Dom(node)->get_nodeType(&type)) && type == NODE_DOCUMENT) return std::string();
  Bstr name;
  if (FAILED(Dom(node)->get_nodeName(name.Out()))) return "?";
  return EncodeText(name.Text(), kSystemCodePage);
}

std::u16string Text(const Node& node) {
  if (!node) return std::u16string();
  const Bstr sole = SoleTextValue(node, false);
  if (sole.get() != nullptr) return sole.Text();
  return JoinedText(Dom(node));
}

void AppendTextTo(const Node& node, std::u16string* out) { out->append(Text(node)); }

void AppendCharacterData(const Node& node, std::u16string* out) {
  if (!node) return;
  // Down through first children, then on through siblings, climbing back towards node.
  IXMLDOMNode* const top = Dom(node);
  ComRef<IXMLDOMNode> at;
  at.Reset(FirstChildOf(top));
  std::size_t depth = 0;
  while (at) {
    const DOMNodeType type = TypeOf(at.get());
    if (type == NODE_TEXT || type == NODE_CDATA_SECTION) {
      Variant value;
      const HRESULT status = at->get_nodeValue(value.get());
      if (FAILED(status)) DomCallFailed("nodeValue", nullptr, status);
      if (V_VT(value.get()) == VT_BSTR) {
        const BSTR text = V_BSTR(value.get());
        out->append(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
      }
    } else if (type == NODE_ELEMENT) {
      ComRef<IXMLDOMNode> first;
      first.Reset(FirstChildOf(at.get()));
      if (first) {
        ++depth;
        at.Reset(first.Detach());
        continue;
      }
    }
    for (;;) {
      IXMLDOMNode* next = NextSiblingOf(at.get());
      if (next != nullptr) {
        at.Reset(next);
        break;
      }
      if (depth == 0) return;
      --depth;
      at.Reset(ParentOf(at.get()));
      if (!at) return;
    }
  }
}

std::int32_t ReadInteger(const Node& node) {
  if (!node) return 0;
  const Bstr sole = SoleTextValue(node, true);
  if (sole.get() != nullptr) {
    return ParseInteger(reinterpret_cast<const char16_t*>(sole.get()), SysStringLen(sole.get()));
  }
  return ParseInteger(JoinedText(Dom(node)));
}

namespace {

// The attribute's value as MSXML hands it out; abandons when it is absent.
Variant AttributeValue(const Node& element, const char* name) {
  ComRef<IXMLDOMElement> as_element;
  if (!element ||
      FAILED(Dom(element)->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(as_element.Out()))) ||
      !as_element) {
    AbandonConversion("missing attribute " + std::string(name) + " of <" + NodeName(element) + ">");
  }
  const Bstr attribute = MakeBstr(name);
  Variant value;
  const HRESULT status = as_element->getAttribute(attribute.get(), value.get());
  if (FAILED(status)) DomCallFailed("getAttribute", name, status);
  // An absent attribute comes back as null, which cannot become a string; a
  // present one is a string already, and anything else is changed to one.
  if (status == S_FALSE || V_VT(value.get()) == VT_NULL ||
      (V_VT(value.get()) != VT_BSTR && FAILED(VariantChangeType(value.get(), value.get(), 0, VT_BSTR)))) {
    AbandonConversion("missing attribute " + std::string(name) + " of <" + NodeName(element) + ">");
  }
  return value;
}

}  // namespace

std::u16string GetAttribute(const Node& element, const char* name) {
  Variant value = AttributeValue(element, name);
  const BSTR text = V_BSTR(value.get());
  return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

bool FindAttribute(const Node& element, const char* name, std::u16string* value) {
  ComRef<IXMLDOMElement> as_element;
  if (!element ||
      FAILED(Dom(element)->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(as_element.Out()))) ||
      !as_element) {
    return false;
  }
  const Bstr attribute = MakeBstr(name);
  Variant found;
  const HRESULT status = as_element->getAttribute(attribute.get(), found.get());
  if (FAILED(status)) DomCallFailed("getAttribute", name, status);
  if (status == S_FALSE || V_VT(found.get()) == VT_NULL) return false;
  if (V_VT(found.get()) != VT_BSTR && FAILED(VariantChangeType(found.get(), found.get(), 0, VT_BSTR))) {
    return false;
  }
  const BSTR text = V_BSTR(found.get());
  value->assign(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
  return true;
}

int MatchAttribute(const Node& element, const char* name, const char* const* values, std::size_t count) {
  Variant value = AttributeValue(element, name);
  const BSTR text = V_BSTR(value.get());
  return MatchAscii(text, SysStringLen(text), values, count);
}

std::u16string FirstAttributeText(const Node& element) {
  ComRef<IXMLDOMNamedNodeMap> attributes;
  ComRef<IXMLDOMNode> first;
  if (element) {
    HRESULT status = Dom(element)->get_attributes(attributes.Out());
    if (FAILED(status)) DomCallFailed("attributes", nullptr, status);
    // Plain attributes come first; an element whose first is a default
    // namespace declaration has none. Some DOMs cannot hand that declaration
    // out at all: an item that fails is that declaration, not a fault.
    if (attributes && FAILED(attributes->get_item(0, first.Out()))) first.Reset();
  }
  // A default namespace declaration listed first has no value MSXML will
  // give; natively, and so here, the element then has no attribute to read.
  Bstr name;
  if (first && SUCCEEDED(first->get_nodeName(name.Out())) && Named(name, "xmlns")) first.Reset();
  if (!first) AbandonConversion("<" + NodeName(element) + "> has no attribute");
  return TextOf(first.get());
}

int MatchFirstAttribute(const Node& element, const char* const* values, std::size_t count) {
  const std::u16string value = FirstAttributeText(element);
  return MatchAscii(value.data(), value.size(), values, count);
}

}  // namespace quorvane
