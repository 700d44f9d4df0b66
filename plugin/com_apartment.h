// COM for one conversion on a host thread that may not have initialised it.
#pragma once

#include <windows.h>

namespace quorvane {

// Joins the thread to a single-threaded apartment for its lifetime when the
// thread has none; a thread already in one (of either kind) keeps it. Every
// successful join is undone on destruction.
class ConversionApartment {
 public:
  ConversionApartment();
  ~ConversionApartment();
  ConversionApartment(const ConversionApartment&) = delete;
  ConversionApartment& operator=(const ConversionApartment&) = delete;

 private:
  bool joined_;
};

}  // namespace quorvane
