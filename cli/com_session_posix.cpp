// Natively there is no COM to initialise.
#include "cli/com_session.h"

namespace quorvane {

ComSession::ComSession() { (void)initialised_; }
ComSession::~ComSession() = default;

}  // namespace quorvane
