// Text formats' bytes into UTF-16 by rules and tables compiled in, the same on both platforms.
#include "text/text_decoding.h"

#include "text/chunked_decoding.h"
#include "text/cp932_table.h"
#include "text/unicode.h"

namespace quorvane {

namespace {

// A single byte, or a lead byte and the trail byte after it, as Windows' table has them.
bool DecodeCp932Character(const unsigned char* s, std::size_t size, std::size_t* i, char16_t* units,
                          std::size_t* count) {
  const unsigned char lead = s[*i];
  const char16_t single = kCp932Single[lead];
  if (single != kCp932Lead) {
    units[(*count)++] = single;
    ++*i;
    return true;
  }
  char16_t pair = 0;
  if (size - *i >= 2) {
    const Cp932Row& row = kCp932Rows[lead - 0x80];
    const unsigned trail = static_cast<unsigned>(s[*i + 1]) - row.first_trail;  // wraps below the row
    if (trail < row.trails) pair = kCp932Pairs[row.offset + trail];
  }
  if (pair == 0) return false;
  units[(*count)++] = pair;
  *i += 2;
  return true;
}

}  // namespace

bool DecodeUtf8Text(std::string_view bytes, std::u16string* text, std::size_t* invalid_at) {
  text->clear();
  text->reserve(bytes.size());  // no byte gives more than one unit
  return AppendUtf8AsUtf16(bytes, text, invalid_at);
}

bool DecodeCodePage932Text(std::string_view bytes, std::u16string* text, std::size_t* invalid_at) {
  text->clear();
  text->reserve(bytes.size());  // no byte gives more than one unit
  return AppendDecodedText<DecodeCp932Character>(bytes, text, invalid_at);
}

}  // namespace quorvane
