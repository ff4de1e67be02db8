#pragma once
// libbz2 bound at run time, and a compressing and a decompressing stream over it. The
// library is optional: callers test IsBZip2Loaded and report its absence themselves.

#include "jxtsrl/ExtUtils.h"

#include <bzlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace jxtsrl {

// The file name given to the loader, "libbz2.so.1". With the default name, "libbz2.so.1.0"
// is tried when "libbz2.so.1" is not there.
extern std::string BZip2Path;

bool LoadBZip2();
bool IsBZip2Loaded();
void UnloadBZip2();

// The entry points found in the loaded library; a missing name stays null.
struct TBZip2Api {
  int (*CompressInit)(bz_stream*, int, int, int) = nullptr;
  int (*Compress)(bz_stream*, int) = nullptr;
  int (*CompressEnd)(bz_stream*) = nullptr;
  int (*DecompressInit)(bz_stream*, int, int) = nullptr;
  int (*Decompress)(bz_stream*) = nullptr;
  int (*DecompressEnd)(bz_stream*) = nullptr;
  int (*BuffToBuffCompress)(char*, unsigned*, char*, unsigned, int, int, int) = nullptr;
  int (*BuffToBuffDecompress)(char*, unsigned*, char*, unsigned, int, int) = nullptr;
  const char* (*LibVersion)() = nullptr;
};
// The loaded entry points; raises the configuration error when the library is not loaded.
const TBZip2Api& BZip2Api();

// Non-negative codes pass through; negative ones raise ECompressionError with bzip2's text.
int BZIP2LibCheck(int code);

class TCompressStreamBase : public TStream {
 public:
  explicit TCompressStreamBase(TStream& stream);
  ~TCompressStreamBase() override;

  virtual void SetBufferSize(uint32_t size);
  virtual std::string StreamName() const = 0;
  virtual std::string StreamExtensions() const = 0;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  virtual void Reset();

  std::function<void(TCompressStreamBase&)> OnProgress;

 protected:
  std::unique_ptr<char[]> fBuffer;
  uint32_t fBufferSize = 0;
  TStream& fStream;
};

class TBzip2CompressStream : public TCompressStreamBase {
 public:
  TBzip2CompressStream(TStream& stream, int compressionLevel = 9);
  ~TBzip2CompressStream() override;

  std::string StreamName() const override { return "BZip2 archive"; }
  std::string StreamExtensions() const override { return "*.bz2;*.bzip2;*.tbz2;*.tbz"; }
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  // Finishes the bzip2 stream; returns the bytes written to the wrapped stream.
  int64_t Flush();
  void SetCompressionLevel(int level);

 private:
  void Start();
  void WriteOut();

  bool fDeflateInitialized = false;
  int fCompressionLevel;
  bz_stream fBZLibRecord{};
  int64_t fWritten = 0;
};

class TBzip2DecompressStream : public TCompressStreamBase {
 public:
  explicit TBzip2DecompressStream(TStream& stream);
  ~TBzip2DecompressStream() override;

  std::string StreamName() const override { return "BZip2 archive"; }
  std::string StreamExtensions() const override { return "*.bz2;*.bzip2;*.tbz2;*.tbz"; }
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, int origin) override;

 private:
  bool fInflateInitialized = false;
  bool fEnded = false;
  bz_stream fBZLibRecord{};
};

} // namespace jxtsrl
