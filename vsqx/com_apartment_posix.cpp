// Natively the document is read without COM: nothing to join.
#include "vsqx/com_apartment.h"

namespace quorvane {

ComApartment::ComApartment() { (void)joined_; }

ComApartment::~ComApartment() = default;

}  // namespace quorvane
