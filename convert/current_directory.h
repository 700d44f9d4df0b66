// The process's current directory, switched to the document's folder for one conversion.
#pragma once

#include <string>

namespace quorvane {

// Paths are UTF-8 on Windows and bytes as given natively.

// The current directory, however long; empty when it cannot be read.
std::string SaveCurrentDirectory();

// Makes the folder of document_path current, if the path names one; the
// outcome is not examined.
void EnterDocumentFolder(const char* document_path);

// Makes a saved directory current again.
void RestoreCurrentDirectory(const std::string& saved);

}  // namespace quorvane
