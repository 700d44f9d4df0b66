// Text formats' bytes into UTF-16 (the inverse of text_encoding.h): strict UTF-8, and code page 932
// by Windows' table compiled in, so that both platforms read every byte alike.
#pragma once

#include <cstddef>  // std::size_t
#include <string>
#include <string_view>

namespace quorvane {

// Decodes UTF-8 into *text, which it replaces, strictly (RFC 3629: shortest
// forms only, no U+D800-U+DFFF, nothing above U+10FFFF). A byte order mark
// is a character like any other (U+FEFF). False at the first bytes that are
// not UTF-8, with *invalid_at (when given) the offset of their first byte
// and *text what came before them.
bool DecodeUtf8Text(std::string_view bytes, std::u16string* text, std::size_t* invalid_at = nullptr);

// Decodes code page 932 into *text, which it replaces, by Windows' table
// (not plain Shift_JIS, nor glibc's CP932): 0x00-0x7F are ASCII (0x5C the
// backslash, 0x7E the tilde); 0xA1-0xDF the half-width katakana; 0x80, 0xA0,
// 0xFD, 0xFE and 0xFF alone U+0080, U+F8F0, U+F8F1, U+F8F2 and U+F8F3; a
// lead byte (0x81-0x9F, 0xE0-0xFC) and the byte after it one character as
// the table has it (0x8160 U+FF5E, NEC's and IBM's extensions, 0xF040-0xF9FC
// the user-defined U+E000-U+E757). False at the first lead byte whose pair the
// table does not define (0x8540, 0xEB40, 0x817F), that a line end or any
// other byte no pair ends with follows, or that ends the bytes; *invalid_at
// (when given) is that lead byte's offset and *text what came before it.
bool DecodeCodePage932Text(std::string_view bytes, std::u16string* text, std::size_t* invalid_at = nullptr);

}  // namespace quorvane
