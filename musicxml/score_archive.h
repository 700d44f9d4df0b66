// A MusicXML archive (.mxl): META-INF/container.xml names the score entry, read by the .vpr archive's rules.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint64_t
#include <string>

#include "sequence/sequence.h"
#include "vpr/zip_entry.h"

namespace quorvane {

// The entry that names the score, compared with every '\' read as '/'.
constexpr char kContainerEntryName[] = "META-INF/container.xml";

// The largest score file read, and the largest entry of an archive read:
// no score comes near it, and every byte of it is held at once.
constexpr std::size_t kMaxScoreFileSize = std::size_t{64} * 1024 * 1024;

// The reason a score file of size bytes is not read for; empty when it is read.
std::string ScoreFileTooLarge(std::uint64_t size);

// Whether the archive is a score's: its central directory names
// META-INF/container.xml and not Project/sequence.json (a .vpr's). An archive
// that names neither, or that cannot be read, is not: it fails as a project does.
bool IsMusicXmlArchive(ArchiveBytes& archive, std::uint64_t size);

// The score entry of the archive: the one that the full-path of the first
// rootfile of the first rootfiles of META-INF/container.xml names, in *score,
// and that path in *path. False, with *reason naming the entry, when the
// archive, either entry or container.xml cannot be read. Throws std::bad_alloc.
bool ReadScoreEntry(ArchiveBytes& archive, std::uint64_t size, std::string* score, std::string* path,
                    std::string* reason);

// Reads the score entry's bytes (moved in, and freed once the DOM holds them)
// into *sequence, whose stop then holds any failure of the score. False, with
// *reason naming the entry, when the entry is no well-formed XML document.
// Throws std::bad_alloc.
bool ReadScoreEntryDocument(std::string score, const std::string& path, Sequence* sequence,
                            std::string* reason);

}  // namespace quorvane
