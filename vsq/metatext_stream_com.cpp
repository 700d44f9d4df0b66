// The metatext stream on Windows: a COM stream over a movable global memory block.
#include <objbase.h>  // CreateStreamOnHGlobal

#include <new>  // std::nothrow

#include "vsq/metatext_stream.h"

namespace quorvane {

struct MetatextStream {
  IStream* stream;
};

MetatextStream* CreateMetatextStream() {
  IStream* stream = nullptr;
  // Delete-on-release: the block goes with the last reference.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || stream == nullptr) return nullptr;
  auto* wrapper = new (std::nothrow) MetatextStream{stream};
  if (wrapper == nullptr) stream->Release();
  return wrapper;
}

void ReleaseMetatextStream(MetatextStream* stream) {
  if (stream == nullptr) return;
  stream->stream->Release();
  delete stream;
}

std::uint32_t StreamWrite(MetatextStream* stream, const void* bytes, std::uint32_t count) {
  ULONG written = 0;
  // The count tells the caller what was stored; a failing status leaves it short.
  stream->stream->Write(bytes, count, &written);
  return written;
}

bool StreamSeekToStart(MetatextStream* stream) {
  LARGE_INTEGER start{};
  return SUCCEEDED(stream->stream->Seek(start, STREAM_SEEK_SET, nullptr));
}

bool StreamSize(MetatextStream* stream, std::uint32_t* size) {
  STATSTG statistics{};
  if (FAILED(stream->stream->Stat(&statistics, STATFLAG_NONAME))) return false;
  *size = statistics.cbSize.LowPart;
  return true;
}

bool StreamRead(MetatextStream* stream, void* buffer, std::uint32_t count, std::uint32_t* read) {
  ULONG got = 0;
  const HRESULT status = stream->stream->Read(buffer, count, &got);
  *read = got;
  return SUCCEEDED(status);
}

}  // namespace quorvane
