// COM for the converting thread on Windows: an apartment joined when the thread has none.
#include <objbase.h>  // CoInitializeEx

#include "vsqx/com_apartment.h"

namespace quorvane {

// S_FALSE (already in an apartment of this kind) counts as a join too and
// needs its own CoUninitialize. RPC_E_CHANGED_MODE means the thread is
// multithreaded: the DOM works there as well, and the apartment is its owner's.
ComApartment::ComApartment() : joined_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment() {
  if (joined_) CoUninitialize();
}

}  // namespace quorvane
