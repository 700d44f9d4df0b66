// Builds small ZIP archives in memory for the .vpr tests and the fuzz target, damaged on request.
#pragma once

#include <cstdint>  // std::uint16_t, std::uint32_t
#include <optional>
#include <string>
#include <utility>  // std::move
#include <vector>

namespace quorvane::testing {

enum class ZipMethod {
  kStored,        // method 0
  kStoredBlocks,  // method 8, deflate's uncompressed blocks (what some editors write)
  kDeflated,      // method 8, real compression
};

struct ZipEntrySpec {
  ZipEntrySpec(std::string entry_name = {}, std::string entry_data = {}, ZipMethod entry_method = ZipMethod::kDeflated)
      : name(std::move(entry_name)), data(std::move(entry_data)), method(entry_method) {}

  std::string name;
  std::string data;
  ZipMethod method;
  std::uint16_t flags = 0;
  bool data_descriptor = false;  // flag bit 3: sizes and CRC after the data, zeros in the local header
  // Directory values other than the true ones, for damaged archives.
  std::optional<std::uint16_t> method_id;
  std::optional<std::uint32_t> crc;
  std::optional<std::uint32_t> compressed_size;
  std::optional<std::uint32_t> size;
  std::optional<std::uint32_t> local_offset;
  std::string data_suffix;  // bytes after the compressed data, counted in its size
};

struct ZipArchiveSpec {
  std::vector<ZipEntrySpec> entries;
  bool zip64_locator = false;  // a ZIP64 end-of-directory locator before the end record
  std::uint16_t disk = 0;      // the end record's disk numbers
  std::string comment;
};

std::string BuildZip(const ZipArchiveSpec& archive);

// An archive holding only text as Project/sequence.json, deflated.
std::string ProjectZip(const std::string& json);

// Raw deflate of data (level 0 gives stored blocks).
std::string RawDeflate(const std::string& data, int level);

std::uint32_t Crc32(const std::string& data);

}  // namespace quorvane::testing
