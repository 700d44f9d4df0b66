// The parts of document access that every DOM backend shares: errors, required children, numbers.
#include "vsqx/document_access.h"

#include "sequence/place.h"

namespace quorvane {

Node& Node::operator=(Node&& other) noexcept {
  if (this != &other) {
    Node released(std::move(*this));
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

void RethrowWithPosition(ConversionAbandoned& failure, const char* name, std::size_t position) {
  failure.AddContext(PlaceLevel(name, position));
  throw;  // called inside the handler: the same object goes on
}

const Node& Required(const Node& child, const Node& parent, const char* name) {
  if (!child) {
    const std::string parent_name = NodeName(parent);
    AbandonConversion(parent_name.empty()
                          ? "missing root element <" + std::string(name) + ">"
                          : "missing element <" + std::string(name) + "> in <" + parent_name + ">");
  }
  return child;
}

Node RequireChild(const Node& node, const char* name) {
  Node child = SelectSingleNode(node, name);
  Required(child, node, name);
  return child;
}

std::u16string ReadChildText(const Node& element, const char* name) {
  return Text(RequireChild(element, name));
}

std::int32_t ReadChildInteger(const Node& element, const char* name) {
  return ReadInteger(RequireChild(element, name));
}

namespace {

// The number rule over units of either width; at(i) is 0 at the end.
template <typename Unit, typename At>
std::int32_t ParseUnits(At at) {
  std::size_t i = 0;
  const auto is = [&](char c) { return at(i) == static_cast<Unit>(c); };
  while (is(' ') || (at(i) >= static_cast<Unit>('\t') && at(i) <= static_cast<Unit>('\r'))) ++i;
  bool negative = false;
  if (is('+') || is('-')) {
    negative = is('-');
    ++i;
  }
  // Accumulate the magnitude, saturating just beyond the 32-bit range.
  constexpr std::int64_t kLimit = std::int64_t{1} << 32;
  std::int64_t magnitude = 0;
  for (; at(i) >= static_cast<Unit>('0') && at(i) <= static_cast<Unit>('9'); ++i) {
    magnitude = magnitude * 10 + (at(i) - static_cast<Unit>('0'));
    if (magnitude > kLimit) magnitude = kLimit;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t ParseInteger(const std::u16string& text) {
  // Read on the UTF-16 text: in the 8-bit code page no other character turns
  // into a digit, sign or blank (double-byte trail bytes start at 0x40), so the
  // result equals strtol's on the converted text. A NUL unit stops the number
  // as the end would: it is no digit, sign or blank either.
  return ParseInteger(text.data(), text.size());
}

std::int32_t ParseInteger(const char16_t* units, std::size_t count) {
  return ParseUnits<char16_t>([&](std::size_t i) { return i < count ? units[i] : u'\0'; });
}

std::int32_t ParseInteger(const char* utf8) {
  const auto* units = reinterpret_cast<const unsigned char*>(utf8);
  // Nearly every value is a few digits, perhaps after a minus: read at once.
  const std::size_t sign = units[0] == '-' ? 1 : 0;
  const auto digit = [&](std::size_t i) { return static_cast<unsigned>(units[i] - '0') < 10u; };
  if (digit(sign)) {
    std::int32_t value = 0;
    std::size_t i = sign;
    for (; i < sign + 9 && digit(i); ++i) value = value * 10 + (units[i] - '0');
    if (!digit(i)) return sign != 0 ? -value : value;
  }
  return ParseUnits<unsigned char>([&](std::size_t i) { return units[i]; });
}

}  // namespace quorvane
