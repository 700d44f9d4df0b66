// The two switches of the plug-in's ini file, read once when the module loads.
#pragma once

#include <windows.h>

#include "convert/conversion.h"

namespace quorvane {

// Reads "ImportOPE" and "ImportVEL" from section "Setting" of the ini file
// beside module; any number other than 0 turns a switch on. A missing file
// or key leaves it off.
void LoadPluginSettings(HMODULE module);

// The settings for every conversion of this process: the switches as loaded,
// text in the system ANSI code page.
const ConversionSettings& PluginConversionSettings();

}  // namespace quorvane
