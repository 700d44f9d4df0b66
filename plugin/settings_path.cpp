// Where the plug-in's ini file lies: beside the module, under the module's name.
#include "plugin/settings_path.h"

#include <cstring>

namespace quorvane {

bool MakeSettingsPath(const char* module_path, char* out, std::size_t out_size) {
  static const char kExtension[] = ".ini";
  const char* separator = std::strrchr(module_path, '\\');
  const char* name = separator == nullptr ? module_path : separator + 1;
  const char* dot = std::strrchr(name, '.');
  const std::size_t stem_length =
      dot == nullptr ? std::strlen(module_path) : static_cast<std::size_t>(dot - module_path);
  if (stem_length + sizeof kExtension > out_size) return false;

  std::memcpy(out, module_path, stem_length);
  std::memcpy(out + stem_length, kExtension, sizeof kExtension);
  return true;
}

}  // namespace quorvane
