// The choices of one conversion, passed from the plug-in's ini or the CLI's options.
#pragma once

namespace quorvane {

// Per-call choices; the plug-in fills them from its ini file, the CLI from its options.
struct ConversionSettings {
  bool import_ope = false;  // note openings become points of the OPE curve
  bool import_vel = false;  // note velocities become the Anote dynamics
  int code_page = 0;        // 8-bit code page of the output text; 0 = system ANSI
};

}  // namespace quorvane
