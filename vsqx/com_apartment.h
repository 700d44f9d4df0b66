// COM for the thread that converts: the platform DOM lives in an apartment.
#pragma once

namespace quorvane {

// Joins the thread to a single-threaded apartment for its lifetime when the
// thread has none; a thread already in one (of either kind) keeps it. Every
// successful join is undone on destruction. Natively there is no COM and it
// does nothing.
class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool joined_ = false;
};

}  // namespace quorvane
