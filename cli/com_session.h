// COM for the life of a command-line process: the host does this for the plug-in.
#pragma once

namespace quorvane {

class ComSession {
 public:
  ComSession();
  ~ComSession();
  ComSession(const ComSession&) = delete;
  ComSession& operator=(const ComSession&) = delete;

 private:
  bool initialised_ = false;
};

}  // namespace quorvane
