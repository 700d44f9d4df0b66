// The one rule by which an element's text is made of the text runs beneath it, on every platform's DOM:
// every text and CDATA run in document order, joined as it stands; a run of plain white space alone is no
// text of its own but one blank between the pieces on either side of it, however many such runs lie
// between them and at whatever depth; plain text is trimmed of white space at both ends, a CDATA
// section, or text where xml:space says "preserve", never is.
#pragma once

#include <cstddef>  // std::size_t
#include <string>

namespace quorvane {

inline bool IsXmlSpaceUnit(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Joins the runs of one element's text onto the end of *out. The walker
// hands each run over in document order: BlankRun for plain white space
// alone, otherwise BeginPiece, the run's units appended to *out, EndPiece;
// then Finish once.
class TextJoin {
 public:
  explicit TextJoin(std::u16string* out) : out_(out), start_(out->size()), whole_end_(out->size()) {}

  void BlankRun() { separator_ = true; }

  // `whole`: a CDATA section, or text where space is preserved.
  void BeginPiece(bool whole) {
    if (separator_ && out_->size() > start_) out_->push_back(u' ');
    separator_ = false;
    if (whole && whole_begin_ == std::u16string::npos) whole_begin_ = out_->size();
  }
  void EndPiece(bool whole) {
    if (whole) whole_end_ = out_->size();
  }

  // Trims the white space of plain text at both ends, up to the first and last whole piece.
  void Finish() {
    std::size_t end = out_->size();
    while (end > whole_end_ && IsXmlSpaceUnit((*out_)[end - 1])) --end;
    out_->resize(end);
    std::size_t begin = start_;
    const std::size_t limit = whole_begin_ == std::u16string::npos ? out_->size() : whole_begin_;
    while (begin < limit && IsXmlSpaceUnit((*out_)[begin])) ++begin;
    out_->erase(start_, begin - start_);
  }

 private:
  std::u16string* out_;
  std::size_t start_;
  std::size_t whole_begin_ = std::u16string::npos;  // where the first whole piece starts
  std::size_t whole_end_;                           // where the last whole piece ends
  bool separator_ = false;                          // a blank run since the last piece
};

}  // namespace quorvane
