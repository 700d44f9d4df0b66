// sequence.json as a checked DOM: RFC 8259 JSON, each key once per object, numbers kept as their text.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>  // std::size_t
#include <string>

namespace quorvane {

// RapidJSON's allocator with failure as std::bad_alloc instead of a null pointer it would use.
struct ThrowingAllocator {
  static const bool kNeedFree = true;
  void* Malloc(std::size_t size);
  void* Realloc(void* block, std::size_t old_size, std::size_t new_size);
  static void Free(void* block);
};

using JsonAllocator = rapidjson::MemoryPoolAllocator<ThrowingAllocator>;
using JsonValue = rapidjson::GenericValue<rapidjson::UTF8<>, JsonAllocator>;
using JsonDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, JsonAllocator, ThrowingAllocator>;

// The deepest nesting of arrays and objects read.
constexpr std::size_t kMaxJsonDepth = 256;

// Parses UTF-8 JSON (with or without a BOM) into *document; false with
// *reason when it is not RFC 8259 JSON, not UTF-8, holds half a surrogate
// pair, a key twice in one object or nesting deeper than kMaxJsonDepth.
// Numbers are kept as their text: see IsJsonNumber.
bool ParseJson(const std::string& bytes, JsonDocument* document, std::string* reason);

// Whether a value of the parsed document is a number; its text is then
// JsonNumberText, exactly as the document writes it.
bool IsJsonNumber(const JsonValue& value);
const char* JsonNumberText(const JsonValue& value);
std::size_t JsonNumberLength(const JsonValue& value);

}  // namespace quorvane
