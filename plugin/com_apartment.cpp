// COM for one conversion on a host thread that may not have initialised it.
#include "plugin/com_apartment.h"

#include <objbase.h>  // CoInitializeEx

namespace quorvane {

// S_FALSE (already in an apartment of this kind) counts as a join too and
// needs its own CoUninitialize. RPC_E_CHANGED_MODE means the host's thread
// is multithreaded: the DOM works there as well, and the apartment is the host's.
ConversionApartment::ConversionApartment()
    : joined_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ConversionApartment::~ConversionApartment() {
  if (joined_) CoUninitialize();
}

}  // namespace quorvane
