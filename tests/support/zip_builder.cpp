// A ZIP writer just good enough to make the archives the reader must take or refuse.
#include "support/zip_builder.h"

#include <zlib.h>

#include <stdexcept>

namespace quorvane::testing {

namespace {

// An archive is built in memory: BuildZip appends each entry's local header and data to one string
// and its directory record to another, then joins them and adds the end record. Put16 and Put32
// write the low byte first on any machine, and Put16 drops what lies above 16 bits. Sizes, CRC and
// offset are worked out from the entry unless its spec overrides them; an override changes the
// recorded value, not the data.
void Put16(std::string* out, std::uint32_t value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

// The low half goes first: 0x12345678 becomes 78 56 34 12.
void Put32(std::string* out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

std::uint32_t Crc32(const std::string& data) {
  return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()),
                                          static_cast<uInt>(data.size())));
}

std::string RawDeflate(const std::string& data, int level) {
  z_stream stream{};
  // Negative window bits make zlib leave out its own header and trailer, as ZIP expects of method
  // 8.
  if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // deflateBound is the worst case for this stream, so one call with Z_FINISH has room to finish;
  // the string is cut to total_out afterwards.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  // Ended before the status is checked, so that the throw does not leak zlib's state.
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  return out;
}

std::string BuildZip(const ZipArchiveSpec& archive) {
  std::string out;
  std::string directory;
  for (const ZipEntrySpec& entry : archive.entries) {
    const std::string stored = entry.method == ZipMethod::kStored        ? entry.data
                               : entry.method == ZipMethod::kStoredBlocks ? RawDeflate(entry.data, 0)
                                                                          : RawDeflate(entry.data, 9);
    // method_id changes only the number in both headers; the data stay encoded as entry.method
    // says.
    const std::uint16_t method = entry.method_id.value_or(entry.method == ZipMethod::kStored ? 0 : 8);
    const std::uint16_t flags = static_cast<std::uint16_t>(entry.flags | (entry.data_descriptor ? 0x0008 : 0));
    const std::uint32_t crc = entry.crc.value_or(Crc32(entry.data));
    const auto compressed_size =
        entry.compressed_size.value_or(static_cast<std::uint32_t>(stored.size() + entry.data_suffix.size()));
    const auto size = entry.size.value_or(static_cast<std::uint32_t>(entry.data.size()));
    // Taken before this entry's header is appended, so it is where that header starts: 0 for the
    // first entry.
    const auto offset = entry.local_offset.value_or(static_cast<std::uint32_t>(out.size()));

    out += "PK\3\4";
    Put16(&out, 20);
    Put16(&out, flags);
    Put16(&out, method);
    Put32(&out, 0);  // time and date
    // With a data descriptor the local fields are zero and the values follow the data, while the
    // directory below carries them either way. Without one, overrides show in both headers.
    Put32(&out, entry.data_descriptor ? 0 : crc);
    Put32(&out, entry.data_descriptor ? 0 : compressed_size);
    Put32(&out, entry.data_descriptor ? 0 : size);
    Put16(&out, static_cast<std::uint32_t>(entry.name.size()));
    Put16(&out, 0);
    out += entry.name + stored + entry.data_suffix;
    if (entry.data_descriptor) {
      out += "PK\7\x08";
      Put32(&out, crc);
      Put32(&out, compressed_size);
      Put32(&out, size);
    }

    directory += "PK\1\2";
    Put16(&directory, 20);
    Put16(&directory, 20);
    Put16(&directory, flags);
    Put16(&directory, method);
    Put32(&directory, 0);
    Put32(&directory, crc);
    Put32(&directory, compressed_size);
    Put32(&directory, size);
    Put16(&directory, static_cast<std::uint32_t>(entry.name.size()));
    Put16(&directory, 0);  // extra
    Put16(&directory, 0);  // comment
    Put16(&directory, 0);  // disk
    Put16(&directory, 0);  // internal attributes
    Put32(&directory, 0);  // external attributes
    Put32(&directory, offset);
    directory += entry.name;
  }
  // Measured before the directory is appended, because the end record must point at its first
  // byte.
  const auto directory_offset = static_cast<std::uint32_t>(out.size());
  out += directory;
  if (archive.zip64_locator) {
    // Signature and zeros alone, 20 bytes in all; no ZIP64 end record is written for it to point
    // to.
    out += "PK\6\7";
    out.append(16, '\0');
  }
  const auto count = static_cast<std::uint32_t>(archive.entries.size());
  out += "PK\5\6";
  Put16(&out, archive.disk);
  Put16(&out, archive.disk);
  // Written twice: the entries on this disk, then the entries in total.
  Put16(&out, count);
  Put16(&out, count);
  Put32(&out, static_cast<std::uint32_t>(directory.size()));
  Put32(&out, directory_offset);
  Put16(&out, static_cast<std::uint32_t>(archive.comment.size()));
  out += archive.comment;
  return out;
}

std::string ProjectZip(const std::string& json) {
  ZipArchiveSpec archive;
  archive.entries.push_back({"Project/sequence.json", json});
  return BuildZip(archive);
}

}  // namespace quorvane::testing
