#pragma once
// Streams that compress into and decompress from another stream with zlib, a gzip writer
// and reader, and the one-shot buffer functions of packet compression.

#include "jxtsrl/ExtUtils.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace jxtsrl {

class EZlibError : public Exception {
 public:
  using Exception::Exception;
};
class ECompressionError : public EZlibError {
 public:
  using EZlibError::EZlibError;
};
class EDecompressionError : public EZlibError {
 public:
  using EZlibError::EZlibError;
};

enum TCompressionLevel { clNone, clFastest, clDefault, clMax };

// Output that decompression refuses to go beyond unless told otherwise: far above the
// largest real reply, and far below what a hostile length field could ask for.
constexpr std::size_t kMaxDecompressedSize = std::size_t(256) << 20;

// Passes non-negative zlib results through; raises ECompressionError (compressing) or
// EDecompressionError for negative ones, naming `function`. On the decompressing side a
// stream that asks for a preset dictionary (Z_NEED_DICT) is an error too: no reader here
// has one to give, and inflate would make no progress on such a stream however often it
// were called.
int ZCompressCheck(int code, const char* function);
int ZDecompressCheck(int code, const char* function);

// Output blocks for data whose decompressed size a peer announces. The announced size is
// only believed as far as the input could plausibly fill a block at once (eight times the
// input, at least 64 KiB): a short body that promises a huge size costs no huge block.
// Beyond, the block doubles as the data arrive, never past `limit`.
std::size_t FirstOutputBlock(std::size_t announced, std::size_t inBytes);
std::size_t NextOutputBlock(std::size_t size, std::size_t limit);

// An allocator whose vectors leave new elements uninitialised when they grow without a
// value: for output buffers that are written over before they are read, where zero-filling
// tens of MiB on every reply costs as much as a good part of the inflate.
template <class T> class TUninitAllocator : public std::allocator<T> {
 public:
  template <class U> struct rebind { using other = TUninitAllocator<U>; };
  TUninitAllocator() noexcept = default;
  template <class U> TUninitAllocator(const TUninitAllocator<U>& /*other*/) noexcept {}
  template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
  template <class U, class... Args> void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// Bytes whose growth by resize leaves the new part as it is: the reply buffers of a
// connection, kept and reused across replies.
using TByteBuffer = std::vector<char, TUninitAllocator<char>>;

class TCustomZlibStream : public TStream {
 public:
  ~TCustomZlibStream() override = default;
  std::function<void(TCustomZlibStream&)> OnProgress;
  uint32_t CRC() const { return fCRC; }

 protected:
  TCustomZlibStream(TStream& stream, bool zlibHeader, bool crcNeeded);
  void Progress() {
    if (OnProgress)
      OnProgress(*this);
  }

  static constexpr std::size_t kBufferSize = 65536;
  TStream& fStrm;
  z_stream fZRec{};
  std::unique_ptr<Bytef[]> fBuffer;
  bool fGZip = false;
  uint32_t fCRC = 0;
  bool fZlibHeader;
  bool fCrcNeeded;
};

class TCompressionStream : public TCustomZlibStream {
 public:
  TCompressionStream(TCompressionLevel level, TStream& dest, bool zlibHeader = true,
                     bool crcNeeded = false);
  // Finishes the stream when Close has not; errors at that point are lost, so callers
  // that must know call Close.
  ~TCompressionStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, int origin) override; // bytes taken in so far
  double GetCompressionRate() const;
  // Finishes the deflate stream, writes what is left and, for gzip, the trailer.
  void Close();

 private:
  bool fClosed = false;
};

class TDecompressionStream : public TCustomZlibStream {
 public:
  TDecompressionStream(TStream& source, bool zlibHeader = true, bool crcNeeded = false);
  ~TDecompressionStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, int origin) override; // bytes produced so far

 protected:
  void CheckGZipTrailer();
  bool fEnded = false;
};

class TgzStream : public TCompressionStream {
 public:
  TgzStream(TCompressionLevel level, TStream& dest, const std::string& fileName = {});

 private:
  void WriteHeader(const std::string& fileName);
};

class TungzStream : public TDecompressionStream {
 public:
  explicit TungzStream(TStream& source);
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Size() override { return int32_t(fZRec.total_out); }
  bool Transparent() const { return fTransparent; }
  const std::string& FileName() const { return fFileName; }
  const std::string& Comments() const { return fComments; }

 private:
  void CheckHeader();
  std::string ReadZString();

  bool fTransparent = false;
  unsigned char fMagic[2]{};
  int32_t fMagicSize = 0;
  int32_t fMagicPos = 0;
  std::string fFileName;
  std::string fComments;
};

// zlib format at the default level. `out` holds exactly the compressed bytes.
void CompressBuf(const void* inBuf, std::size_t inBytes, std::vector<char>& out);
// zlib format; `outEstimate` (0: unknown) is the expected size, and sizes the first block as
// far as the input can plausibly fill it; the block grows as the data arrive. An estimate
// or output beyond `maxOut` bytes is refused with "ZLib error -5: 'buffer error' in
// inflate", and so is input that ends before the zlib stream does. `out` keeps its
// capacity: a buffer reused across calls is only reallocated when a larger output arrives.
void DecompressBuf(const void* inBuf, std::size_t inBytes, std::size_t outEstimate,
                   std::vector<char>& out, std::size_t maxOut = kMaxDecompressedSize);
void DecompressBuf(const void* inBuf, std::size_t inBytes, std::size_t outEstimate,
                   TByteBuffer& out, std::size_t maxOut = kMaxDecompressedSize);

} // namespace jxtsrl
