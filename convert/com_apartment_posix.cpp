// Natively the document is read without COM: nothing to join.
#include "convert/com_apartment.h"

namespace quorvane {

ComApartment::ComApartment() { (void)joined_; }

ComApartment::~ComApartment() = default;

}  // namespace quorvane
