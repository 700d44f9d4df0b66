// The two switches of the plug-in's ini file, read once when the module loads.
#include "plugin/plugin_settings.h"

#include "plugin/settings_path.h"

namespace quorvane {
namespace {

// Written only while the loader runs the module entry point.
ConversionSettings g_settings;

bool ReadSwitch(const char* key, const char* ini_path) {
  return GetPrivateProfileIntA("Setting", key, 0, ini_path) != 0;
}

}  // namespace

void LoadPluginSettings(HMODULE module) {
  g_settings = ConversionSettings();
  g_settings.code_page = 0;
  char module_path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(module, module_path, MAX_PATH);
  // A path that filled the buffer may be cut short: better no settings than another file's.
  if (length == 0 || length >= MAX_PATH) return;
  char ini_path[MAX_PATH];
  if (!MakeSettingsPath(module_path, ini_path, sizeof ini_path)) return;
  g_settings.import_ope = ReadSwitch("ImportOPE", ini_path);
  g_settings.import_vel = ReadSwitch("ImportVEL", ini_path);
}

const ConversionSettings& PluginConversionSettings() { return g_settings; }

}  // namespace quorvane
