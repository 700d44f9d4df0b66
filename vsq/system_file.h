// The platform's own file calls beneath the output file, one implementation per platform.
#pragma once

#include <cstdint>  // std::uint32_t
#include <string>

namespace quorvane {

struct SystemFile;

// Each call that fails answers false (or null) and leaves the platform's error
// code (errno, GetLastError) in *error.
SystemFile* CreateSystemFile(const char* path, int* error);
bool SystemFileWrite(SystemFile* file, const void* bytes, std::uint32_t count, int* error);
bool SystemFileTell(SystemFile* file, std::uint32_t* position, int* error);
bool SystemFileSeekFromStart(SystemFile* file, std::uint32_t position, int* error);
bool SystemFileSeekToEnd(SystemFile* file, int* error);

// Flushes and closes; the file is gone afterwards either way.
bool CloseSystemFile(SystemFile* file, int* error);

bool DeleteSystemFile(const char* path);

// The platform's description of an error code, without a final full stop.
std::string SystemErrorText(int error);

}  // namespace quorvane
