// The one failure type of a conversion: readers throw it inside themselves, the writer to the driver.
#pragma once

#include <stdexcept>  // std::runtime_error
#include <string>

namespace quorvane {

// Thrown when the source lacks what the conversion needs, holds values the
// file cannot express, or a DOM call fails. A reader catches it and records
// it in the sequence; the writer's reach the driver, which turns them into false.
class ConversionAbandoned : public std::runtime_error {
 public:
  explicit ConversionAbandoned(const std::string& reason) : std::runtime_error(reason) {}
  // Adds where it happened, innermost first: "... of musicalPart 2 of vsTrack 1".
  void AddContext(const std::string& where) {
    if (reason_.empty()) reason_ = std::runtime_error::what();
    reason_ += " of ";
    reason_ += where;
  }
  const char* what() const noexcept override {
    return reason_.empty() ? std::runtime_error::what() : reason_.c_str();
  }

 private:
  std::string reason_;
};

// Abandons the conversion with a reason.
[[noreturn]] inline void AbandonConversion(const std::string& reason) { throw ConversionAbandoned(reason); }

}  // namespace quorvane
