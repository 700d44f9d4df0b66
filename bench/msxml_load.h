// The Windows baseline: MSXML's own load of a path, with nothing of ours around it.
#pragma once

#include <string>

namespace quorvane::bench {

// A plain DOM document (async off, every other property at its default) loads
// the file by its path; true when MSXML reports the document loaded.
bool LoadWithMsxmlOnce(const std::string& path);

// The same with resolveExternals and validateOnParse off, as a score with a
// DOCTYPE must be loaded: its DTD is then neither fetched nor applied.
bool LoadScoreWithMsxmlOnce(const std::string& path);

}  // namespace quorvane::bench
