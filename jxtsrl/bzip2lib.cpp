#include "jxtsrl/bzip2lib.h"

#include "jxtsrl/TarvoZLib.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>

namespace jxtsrl {

namespace {
constexpr const char* kDefaultPath = "libbz2.so.1";
// Where a system ships only the full version name.
constexpr const char* kFallbackPath = "libbz2.so.1.0";
std::mutex g_bzGuard;
void* hBZip2Lib = nullptr;
TBZip2Api g_api;

template <class F> void Bind(F& pointer, const char* name) {
  pointer = reinterpret_cast<F>(dlsym(hBZip2Lib, name));
}

int64_t Total(unsigned lo, unsigned hi) {
  return int64_t(uint64_t(hi) << 32 | lo);
}
} // namespace

std::string BZip2Path = kDefaultPath;

bool LoadBZip2() {
  std::lock_guard lock(g_bzGuard);
  if (hBZip2Lib)
    return true;
  hBZip2Lib = dlopen(BZip2Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!hBZip2Lib && BZip2Path == kDefaultPath)
    hBZip2Lib = dlopen(kFallbackPath, RTLD_NOW | RTLD_LOCAL);
  if (!hBZip2Lib)
    return false;
  Bind(g_api.CompressInit, "BZ2_bzCompressInit");
  Bind(g_api.Compress, "BZ2_bzCompress");
  Bind(g_api.CompressEnd, "BZ2_bzCompressEnd");
  Bind(g_api.DecompressInit, "BZ2_bzDecompressInit");
  Bind(g_api.Decompress, "BZ2_bzDecompress");
  Bind(g_api.DecompressEnd, "BZ2_bzDecompressEnd");
  Bind(g_api.BuffToBuffCompress, "BZ2_bzBuffToBuffCompress");
  Bind(g_api.BuffToBuffDecompress, "BZ2_bzBuffToBuffDecompress");
  Bind(g_api.LibVersion, "BZ2_bzlibVersion");
  return true;
}

bool IsBZip2Loaded() {
  std::lock_guard lock(g_bzGuard);
  return hBZip2Lib != nullptr;
}

void UnloadBZip2() {
  std::lock_guard lock(g_bzGuard);
  if (hBZip2Lib)
    dlclose(hBZip2Lib);
  hBZip2Lib = nullptr;
  g_api = TBZip2Api();
}

const TBZip2Api& BZip2Api() {
  std::lock_guard lock(g_bzGuard);
  if (!hBZip2Lib)
    BZIP2LibCheck(BZ_CONFIG_ERROR);
  return g_api;
}

int BZIP2LibCheck(int code) {
  if (code >= 0)
    return code;
  static const char* const kTexts[] = {
      "sequence error",     "parameter error", "memory error",           "data error",
      "header error",       "IO error",        "unexpected end of file", "out buffer is too small",
      "configuration error"};
  if (code >= -9)
    throw ECompressionError(std::string("bzip2 returned: ") + kTexts[-code - 1]);
  throw ECompressionError("bzip2 returned: unknown error (" + std::to_string(code) + ")");
}

namespace {
// A missing entry point reads as a library that is not set up for this use.
template <class F> F Need(F pointer) {
  if (!pointer)
    BZIP2LibCheck(BZ_CONFIG_ERROR);
  return pointer;
}
} // namespace

TCompressStreamBase::TCompressStreamBase(TStream& stream) : fStream(stream) {
  TCompressStreamBase::SetBufferSize(131072);
}

TCompressStreamBase::~TCompressStreamBase() = default;

void TCompressStreamBase::SetBufferSize(uint32_t size) {
  fBuffer.reset(size ? new char[size] : nullptr);
  fBufferSize = size;
}

int64_t TCompressStreamBase::Read(void*, int64_t) {
  throw ECompressionError("read is not an supported operation.");
}

int64_t TCompressStreamBase::Write(const void*, int64_t) {
  throw ECompressionError("write is not an supported operation.");
}

int64_t TCompressStreamBase::Seek(int64_t, int) {
  throw ECompressionError("seek is not an supported operation.");
}

void TCompressStreamBase::Reset() {
  throw ECompressionError("reset is not an supported operation.");
}

TBzip2CompressStream::TBzip2CompressStream(TStream& stream, int compressionLevel)
    : TCompressStreamBase(stream), fCompressionLevel(compressionLevel) {
  LoadBZip2();
}

TBzip2CompressStream::~TBzip2CompressStream() {
  if (fDeflateInitialized && IsBZip2Loaded())
    g_api.CompressEnd(&fBZLibRecord);
}

void TBzip2CompressStream::SetCompressionLevel(int level) {
  if (fDeflateInitialized)
    BZIP2LibCheck(BZ_SEQUENCE_ERROR);
  fCompressionLevel = level;
}

void TBzip2CompressStream::Start() {
  if (fDeflateInitialized)
    return;
  BZIP2LibCheck(Need(BZip2Api().CompressInit)(&fBZLibRecord, fCompressionLevel, 0, 0));
  fDeflateInitialized = true;
  fBZLibRecord.next_out = fBuffer.get();
  fBZLibRecord.avail_out = fBufferSize;
}

void TBzip2CompressStream::WriteOut() {
  const uint32_t used = fBufferSize - fBZLibRecord.avail_out;
  if (used > 0) {
    fStream.WriteBuffer(fBuffer.get(), used);
    fWritten += used;
  }
  fBZLibRecord.next_out = fBuffer.get();
  fBZLibRecord.avail_out = fBufferSize;
  if (OnProgress)
    OnProgress(*this);
}

int64_t TBzip2CompressStream::Write(const void* buffer, int64_t count) {
  if (count <= 0)
    return 0;
  Start();
  const auto compress = Need(g_api.Compress);
  const char* data = static_cast<const char*>(buffer);
  int64_t left = count;
  while (left > 0) {
    const unsigned piece = unsigned(std::min<int64_t>(left, 1 << 30));
    fBZLibRecord.next_in = const_cast<char*>(data);
    fBZLibRecord.avail_in = piece;
    while (fBZLibRecord.avail_in > 0) {
      BZIP2LibCheck(compress(&fBZLibRecord, BZ_RUN));
      if (fBZLibRecord.avail_out == 0)
        WriteOut();
    }
    data += piece;
    left -= piece;
  }
  return count;
}

int64_t TBzip2CompressStream::Flush() {
  Start();
  const auto compress = Need(g_api.Compress);
  while (BZIP2LibCheck(compress(&fBZLibRecord, BZ_FINISH)) != BZ_STREAM_END)
    if (fBZLibRecord.avail_out == 0)
      WriteOut();
  WriteOut();
  return fWritten;
}

int64_t TBzip2CompressStream::Seek(int64_t offset, int origin) {
  const int64_t total = Total(fBZLibRecord.total_in_lo32, fBZLibRecord.total_in_hi32);
  if (offset == 0 && origin == soCurrent)
    return total;
  if (offset == 0 && origin == soBeginning && total == 0)
    return 0;
  return TCompressStreamBase::Seek(offset, origin);
}

TBzip2DecompressStream::TBzip2DecompressStream(TStream& stream) : TCompressStreamBase(stream) {
  LoadBZip2();
}

TBzip2DecompressStream::~TBzip2DecompressStream() {
  if (fInflateInitialized && IsBZip2Loaded())
    g_api.DecompressEnd(&fBZLibRecord);
}

int64_t TBzip2DecompressStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || fEnded)
    return 0;
  if (!fInflateInitialized) {
    BZIP2LibCheck(Need(BZip2Api().DecompressInit)(&fBZLibRecord, 0, 0));
    fInflateInitialized = true;
    fBZLibRecord.avail_in = 0;
  }
  const auto decompress = Need(g_api.Decompress);
  const unsigned wanted = unsigned(std::min<int64_t>(count, 1 << 30));
  fBZLibRecord.next_out = static_cast<char*>(buffer);
  fBZLibRecord.avail_out = wanted;
  while (fBZLibRecord.avail_out > 0) {
    if (fBZLibRecord.avail_in == 0) {
      const int64_t got = fStream.Read(fBuffer.get(), fBufferSize);
      if (got <= 0)
        break;
      fBZLibRecord.next_in = fBuffer.get();
      fBZLibRecord.avail_in = unsigned(got);
      if (OnProgress)
        OnProgress(*this);
    }
    const unsigned inBefore = fBZLibRecord.avail_in, outBefore = fBZLibRecord.avail_out;
    const int result = BZIP2LibCheck(decompress(&fBZLibRecord));
    if (result == BZ_STREAM_END) {
      fEnded = true;
      break;
    }
    // Every call takes input or gives output; one that does neither would repeat forever.
    if (result != BZ_OK ||
        (fBZLibRecord.avail_in == inBefore && fBZLibRecord.avail_out == outBefore))
      BZIP2LibCheck(BZ_DATA_ERROR);
  }
  return int64_t(wanted - fBZLibRecord.avail_out);
}

int64_t TBzip2DecompressStream::Seek(int64_t offset, int origin) {
  const int64_t total = Total(fBZLibRecord.total_out_lo32, fBZLibRecord.total_out_hi32);
  if (offset == 0 && origin == soCurrent)
    return total;
  if (offset == 0 && origin == soBeginning && total == 0)
    return 0;
  return TCompressStreamBase::Seek(offset, origin);
}

} // namespace jxtsrl
