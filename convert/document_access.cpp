// The parts of document access that every DOM backend shares: errors, required children, numbers.
#include "convert/document_access.h"

namespace quorvane {

void ConversionAbandoned::AddContext(const std::string& where) {
  if (reason_.empty()) reason_ = std::runtime_error::what();
  reason_ += " of ";
  reason_ += where;
}

void AbandonConversion(const std::string& reason) { throw ConversionAbandoned(reason); }

Node& Node::operator=(Node&& other) noexcept {
  if (this != &other) {
    Node released(std::move(*this));
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Node RequireChild(const Node& node, const char* name) {
  Node child = SelectSingleNode(node, name);
  if (!child) {
    const std::string parent = NodeName(node);
    AbandonConversion(parent.empty() ? "missing root element <" + std::string(name) + ">"
                                     : "missing element <" + std::string(name) + "> in <" + parent + ">");
  }
  return child;
}

std::u16string ReadChildText(const Node& element, const char* name) {
  return Text(RequireChild(element, name));
}

std::int32_t ReadChildInteger(const Node& element, const char* name) {
  return ParseInteger(ReadChildText(element, name));
}

std::int32_t ParseInteger(const std::u16string& text) {
  // Read on the UTF-16 text: in the 8-bit code page no other character turns
  // into a digit, sign or blank (double-byte trail bytes start at 0x40), so the
  // result equals strtol's on the converted text.
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  // Accumulate the magnitude, saturating just beyond the 32-bit range.
  constexpr std::int64_t kLimit = std::int64_t{1} << 32;
  std::int64_t magnitude = 0;
  for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - u'0');
    if (magnitude > kLimit) magnitude = kLimit;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace quorvane
