// COM for the command line's thread: the DOM lives in an apartment, as it does inside the host.
#include <objbase.h>

#include "cli/com_session.h"

namespace quorvane {

ComSession::ComSession() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComSession::~ComSession() {
  if (initialised_) CoUninitialize();
}

}  // namespace quorvane
