// Loads each document named on the command line into the platform DOM from
// memory, as the Windows build does, and prints what it makes of it: the
// verdict with the parser's reason, and with --tree every node with its
// attributes in collection order and its text. tools/probe/probe_msxml.sh runs it.
#include <msxml2.h>
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each path gets a DOM document of its own, loaded from a byte array and reported as LOADED or
// REFUSED. Probe sets the parser's options before the load and hands a loaded document to Dump,
// which recurses through the children and prints a line per node. Strings from the parser pass
// through Show, so the output stays printable ASCII. The COM objects are used between
// CoInitializeEx and CoUninitialize in main.
const CLSID kDomDocumentClass = {
    0xF6D90F11, 0x9C73, 0x11D3, {0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4}};
const IID kDomDocument2Interface = {
    0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// UTF-16 as UTF-8, with every character outside printable ASCII as \u{...}.
std::string Show(const BSTR text) {
  std::string out;
  // A null BSTR counts as empty, and the stored length lets embedded zeros show up as escapes.
  const UINT length = text != nullptr ? SysStringLen(text) : 0;
  for (UINT i = 0; i < length; ++i) {
    const unsigned unit = text[i];
    if (unit >= 0x20 && unit < 0x7F && unit != '\\') {
      out += static_cast<char>(unit);
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, "\\u{%X}", unit);
      out += hex;
    }
  }
  return out;
}

void Dump(IXMLDOMNode* node, int depth) {
  DOMNodeType type = NODE_INVALID;
  node->get_nodeType(&type);
  BSTR name = nullptr;
  node->get_nodeName(&name);
  std::printf("%*s%s", depth * 2, "", Show(name).c_str());
  SysFreeString(name);
  if (type == NODE_ELEMENT) {
    IXMLDOMNamedNodeMap* attributes = nullptr;
    // A success code can come with no map, so the pointer is tested as well.
    if (SUCCEEDED(node->get_attributes(&attributes)) && attributes != nullptr) {
      LONG count = 0;
      attributes->get_length(&count);
      std::printf(" (%ld attributes)", static_cast<long>(count));
      for (LONG i = 0; i < count; ++i) {
        IXMLDOMNode* attribute = nullptr;
        const HRESULT got = attributes->get_item(i, &attribute);
        // A failed item prints its index and HRESULT, and the loop goes on to the later
        // attributes.
        if (FAILED(got) || attribute == nullptr) {
          std::printf(" [%ld]item:0x%08lX", static_cast<long>(i), static_cast<unsigned long>(got));
          continue;
        }
        BSTR attribute_name = nullptr;
        BSTR value = nullptr;
        attribute->get_nodeName(&attribute_name);
        attribute->get_text(&value);
        std::printf(" [%ld]%s=\"%s\"", static_cast<long>(i), Show(attribute_name).c_str(),
                    Show(value).c_str());
        SysFreeString(attribute_name);
        SysFreeString(value);
        attribute->Release();
      }
      attributes->Release();
    }
  }
  // An element's text includes that of its descendants, so the same words appear again on the
  // child lines.
  if (type == NODE_ELEMENT || type == NODE_TEXT || type == NODE_CDATA_SECTION ||
      type == NODE_PROCESSING_INSTRUCTION || type == NODE_COMMENT) {
    BSTR text = nullptr;
    node->get_text(&text);
    std::printf(" text=\"%s\"", Show(text).c_str());
    SysFreeString(text);
  }
  std::printf("\n");
  IXMLDOMNode* child = nullptr;
  node->get_firstChild(&child);
  while (child != nullptr) {
    Dump(child, depth + 1);
    // The sibling has to be fetched before the child is released. Dump releases the children it
    // obtains but not the node it was given.
    IXMLDOMNode* next = nullptr;
    child->get_nextSibling(&next);
    child->Release();
    child = next;
  }
}

std::vector<unsigned char> ReadAll(const char* path) {
  std::vector<unsigned char> bytes;
  std::FILE* file = std::fopen(path, "rb");
  // A file that cannot be opened gives the same empty vector as an empty file, and Probe still
  // loads it.
  if (file == nullptr) return bytes;
  unsigned char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  return bytes;
}

void Probe(const char* path, bool tree) {
  const std::vector<unsigned char> bytes = ReadAll(path);
  IXMLDOMDocument2* dom = nullptr;
  if (FAILED(CoCreateInstance(kDomDocumentClass, nullptr, CLSCTX_ALL, kDomDocument2Interface,
                              reinterpret_cast<void**>(&dom)))) {
    std::printf("%s: no DOM\n", path);
    return;
  }
  // With async off, load returns after parsing has ended, so the verdict and the parse error are
  // final when read.
  dom->put_async(VARIANT_FALSE);
  dom->put_resolveExternals(VARIANT_FALSE);
  BSTR property = SysAllocString(L"ProhibitDTD");
  VARIANT prohibit;
  VariantInit(&prohibit);
  V_VT(&prohibit) = VT_BOOL;
  // With this property true, the parser refuses a document that has a DTD.
  V_BOOL(&prohibit) = VARIANT_TRUE;
  dom->setProperty(property, prohibit);
  SysFreeString(property);

  // The parser receives raw bytes, not a string, so it works out the encoding itself.
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  SafeArrayUnaccessData(array);
  VARIANT source;
  VariantInit(&source);
  V_VT(&source) = VT_ARRAY | VT_UI1;
  V_ARRAY(&source) = array;
  VARIANT_BOOL loaded = VARIANT_FALSE;
  const HRESULT status = dom->load(source, &loaded);
  // The variant owns the array, so clearing it frees the array too; a separate destroy would free
  // it twice.
  VariantClear(&source);
  // load can return S_FALSE, which passes SUCCEEDED, so the loaded flag is needed too.
  if (SUCCEEDED(status) && loaded == VARIANT_TRUE) {
    std::printf("%s: LOADED\n", path);
    if (tree) Dump(dom, 1);
  } else {
    IXMLDOMParseError* error = nullptr;
    BSTR reason = nullptr;
    // These zeros are what gets printed when no error object is available.
    LONG line = 0, column = 0, position = 0, code = 0;
    if (SUCCEEDED(dom->get_parseError(&error)) && error != nullptr) {
      error->get_reason(&reason);
      error->get_line(&line);
      error->get_linepos(&column);
      error->get_filepos(&position);
      error->get_errorCode(&code);
      error->Release();
    }
    std::printf("%s: REFUSED 0x%08lX line %ld column %ld filepos %ld: %s\n", path,
                static_cast<unsigned long>(code), static_cast<long>(line), static_cast<long>(column),
                static_cast<long>(position), Show(reason).c_str());
    // The reason is a string of its own that outlives the released error object, so it is freed
    // only after printing.
    SysFreeString(reason);
  }
  dom->Release();
}

}  // namespace

int main(int argc, char** argv) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  bool tree = false;
  for (int i = 1; i < argc; ++i) {
    // The flag applies to the paths after it: with "a.xml --tree b.xml" only b.xml is dumped.
    if (std::strcmp(argv[i], "--tree") == 0) {
      tree = true;
      continue;
    }
    Probe(argv[i], tree);
    std::fflush(stdout);
  }
  CoUninitialize();
  return 0;
}
