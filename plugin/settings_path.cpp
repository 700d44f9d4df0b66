// Where the plug-in's ini file lies: beside the module, under the module's name.
#include "plugin/settings_path.h"

#include <cstring>
#include <string_view>

#include "convert/path_name.h"

namespace quorvane {

bool MakeSettingsPath(const char* module_path, char* out, std::size_t out_size) {
  static const char kExtension[] = ".ini";
  const std::string_view path(module_path);
  // From the name's last ".", even one that opens the name, as the ini has always been found.
  const std::size_t dot = path.rfind('.');
  const std::size_t stem_length =
      dot != std::string_view::npos && dot >= FileNameStart(path, std::string_view("\\")) ? dot : path.size();
  if (stem_length + sizeof kExtension > out_size) return false;

  std::memcpy(out, module_path, stem_length);
  std::memcpy(out + stem_length, kExtension, sizeof kExtension);
  return true;
}

}  // namespace quorvane
