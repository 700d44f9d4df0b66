// The Windows baseline: MSXML's own load(path) of the same file the conversion reads.
#include <msxml2.h>   // the DOM interfaces
#include <objbase.h>  // CoCreateInstance
#include <oleauto.h>  // SysAllocString, VariantClear
#include <windows.h>

#include "bench/msxml_load.h"

namespace quorvane::bench {
namespace {

// The same DOM class and interface the conversion asks for; mingw's import library carries neither GUID.
const CLSID kDomDocumentClass = {
    0xF6D90F11, 0x9C73, 0x11D3, {0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4}};
const IID kDomDocument2Interface = {
    0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// at_defaults: every property but async as MSXML sets it; else no DTD is fetched or validated against.
bool Load(const std::string& path, bool at_defaults) {
  IXMLDOMDocument2* dom = nullptr;
  if (FAILED(CoCreateInstance(kDomDocumentClass, nullptr, CLSCTX_ALL, kDomDocument2Interface,
                              reinterpret_cast<void**>(&dom))) ||
      dom == nullptr) {
    return false;
  }
  dom->put_async(VARIANT_FALSE);
  if (!at_defaults) {
    dom->put_resolveExternals(VARIANT_FALSE);
    dom->put_validateOnParse(VARIANT_FALSE);
  }
  bool loaded = false;
  const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  BSTR wide = length > 0 ? SysAllocStringLen(nullptr, static_cast<UINT>(length - 1)) : nullptr;
  if (wide != nullptr) {
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, length);
    VARIANT source;
    VariantInit(&source);
    V_VT(&source) = VT_BSTR;
    V_BSTR(&source) = wide;  // owned by the variant from here on
    VARIANT_BOOL success = VARIANT_FALSE;
    loaded = SUCCEEDED(dom->load(source, &success)) && success == VARIANT_TRUE;
    VariantClear(&source);
  }
  dom->Release();
  return loaded;
}

}  // namespace

bool LoadWithMsxmlOnce(const std::string& path) { return Load(path, true); }

bool LoadScoreWithMsxmlOnce(const std::string& path) { return Load(path, false); }

}  // namespace quorvane::bench
