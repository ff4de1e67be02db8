#include "jxtsrl/TarvoZLib.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

namespace jxtsrl {

namespace {

template <class E> int Check(int code, const char* function) {
  if (code >= 0)
    return code;
  if (code == Z_ERRNO) {
    const int error = errno;
    throw E("Zlib: WinApi error " + std::to_string(error) + ": '" + std::strerror(error) + "' in " +
            function);
  }
  if (code >= Z_VERSION_ERROR)
    throw E("ZLib error " + std::to_string(code) + ": '" + zError(code) + "' in " + function);
  throw E("ZLib error " + std::to_string(code) + " in " + function);
}

int ZLevel(TCompressionLevel level) {
  static constexpr int kLevels[] = {Z_NO_COMPRESSION, Z_BEST_SPEED, Z_DEFAULT_COMPRESSION,
                                    Z_BEST_COMPRESSION};
  return kLevels[level];
}

uInt Chunk(std::size_t n) {
  return uInt(std::min<std::size_t>(n, 1u << 30));
}

} // namespace

int ZCompressCheck(int code, const char* function) {
  return Check<ECompressionError>(code, function);
}

int ZDecompressCheck(int code, const char* function) {
  if (code == Z_NEED_DICT)
    throw EDecompressionError("ZLib error " + std::to_string(code) + ": '" + zError(code) +
                              "' in " + function);
  return Check<EDecompressionError>(code, function);
}

std::size_t FirstOutputBlock(std::size_t announced, std::size_t inBytes) {
  constexpr std::size_t kMinBlock = std::size_t(64) << 10;
  constexpr std::size_t kRatio = 8;
  const std::size_t plausible =
      inBytes > (SIZE_MAX - kMinBlock) / kRatio ? SIZE_MAX : kMinBlock + inBytes * kRatio;
  return std::min(announced, plausible);
}

std::size_t NextOutputBlock(std::size_t size, std::size_t limit) {
  if (size >= limit / 2)
    return limit;
  return std::max(size * 2, std::size_t(4096));
}

TCustomZlibStream::TCustomZlibStream(TStream& stream, bool zlibHeader, bool crcNeeded)
    : FStrm(stream), FBuffer(new Bytef[kBufferSize]), fZlibHeader(zlibHeader),
      fCrcNeeded(crcNeeded) {
  FCRC = uint32_t(crc32(0, nullptr, 0));
}

TCompressionStream::TCompressionStream(TCompressionLevel level, TStream& dest, bool zlibHeader,
                                       bool crcNeeded)
    : TCustomZlibStream(dest, zlibHeader, crcNeeded) {
  FZRec.next_out = FBuffer.get();
  FZRec.avail_out = kBufferSize;
  if (zlibHeader)
    ZCompressCheck(deflateInit(&FZRec, ZLevel(level)), "deflateInit_");
  else
    ZCompressCheck(deflateInit2(&FZRec, ZLevel(level), Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY),
                   "deflateInit2_");
}

TCompressionStream::~TCompressionStream() {
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; Close is there for callers that need to know.
  }
}

void TCompressionStream::Close() {
  if (fClosed)
    return;
  fClosed = true;
  struct EndGuard {
    z_stream& stream;
    ~EndGuard() { deflateEnd(&stream); }
  } guard{FZRec};
  FZRec.next_in = nullptr;
  FZRec.avail_in = 0;
  while (ZCompressCheck(deflate(&FZRec, Z_FINISH), "deflate") != Z_STREAM_END) {
    FStrm.WriteBuffer(FBuffer.get(), int64_t(kBufferSize));
    FZRec.next_out = FBuffer.get();
    FZRec.avail_out = kBufferSize;
  }
  if (FZRec.avail_out < kBufferSize)
    FStrm.WriteBuffer(FBuffer.get(), int64_t(kBufferSize - FZRec.avail_out));
  if (FGZip) {
    unsigned char trailer[8];
    const uint32_t length = uint32_t(FZRec.total_in);
    for (int i = 0; i < 4; ++i) {
      trailer[i] = static_cast<unsigned char>(FCRC >> (8 * i));
      trailer[4 + i] = static_cast<unsigned char>(length >> (8 * i));
    }
    FStrm.WriteBuffer(trailer, 8);
  }
}

int64_t TCompressionStream::Read(void*, int64_t) {
  throw ECompressionError("TZLibStream does not support Read method");
}

int64_t TCompressionStream::Write(const void* buffer, int64_t count) {
  if (count <= 0)
    return 0;
  const Bytef* data = static_cast<const Bytef*>(buffer);
  std::size_t left = std::size_t(count);
  while (left > 0) {
    const uInt piece = Chunk(left);
    FZRec.next_in = const_cast<Bytef*>(data);
    FZRec.avail_in = piece;
    while (FZRec.avail_in > 0) {
      ZCompressCheck(deflate(&FZRec, Z_NO_FLUSH), "deflate");
      if (FZRec.avail_out == 0) {
        FStrm.WriteBuffer(FBuffer.get(), int64_t(kBufferSize));
        FZRec.next_out = FBuffer.get();
        FZRec.avail_out = kBufferSize;
        Progress();
      }
    }
    if (fCrcNeeded)
      FCRC = uint32_t(crc32(FCRC, data, piece));
    data += piece;
    left -= piece;
  }
  return count;
}

int64_t TCompressionStream::Seek(int64_t, int) {
  return int64_t(FZRec.total_in);
}

double TCompressionStream::GetCompressionRate() const {
  if (FZRec.total_in == 0)
    return 0;
  return (1.0 - double(FZRec.total_out) / double(FZRec.total_in)) * 100.0;
}

TDecompressionStream::TDecompressionStream(TStream& source, bool zlibHeader, bool crcNeeded)
    : TCustomZlibStream(source, zlibHeader, crcNeeded) {
  FZRec.next_in = FBuffer.get();
  FZRec.avail_in = 0;
  if (zlibHeader)
    ZDecompressCheck(inflateInit(&FZRec), "inflateInit_");
  else
    ZDecompressCheck(inflateInit2(&FZRec, -15), "inflateInit2_");
}

TDecompressionStream::~TDecompressionStream() {
  inflateEnd(&FZRec);
}

int64_t TDecompressionStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || fEnded)
    return 0;
  Bytef* out = static_cast<Bytef*>(buffer);
  const uInt wanted = Chunk(std::size_t(count));
  FZRec.next_out = out;
  FZRec.avail_out = wanted;
  auto produced = [&] { return int64_t(wanted - FZRec.avail_out); };
  auto fold = [&] {
    if (fCrcNeeded)
      FCRC = uint32_t(crc32(FCRC, out, uInt(produced())));
  };
  while (FZRec.avail_out > 0) {
    if (FZRec.avail_in == 0) {
      const int64_t got = FStrm.Read(FBuffer.get(), int64_t(kBufferSize));
      if (got <= 0) {
        fold();
        return produced();
      }
      FZRec.next_in = FBuffer.get();
      FZRec.avail_in = uInt(got);
      Progress();
    }
    if (ZDecompressCheck(inflate(&FZRec, Z_NO_FLUSH), "inflate") == Z_STREAM_END) {
      fEnded = true;
      fold();
      if (FGZip)
        CheckGZipTrailer();
      return produced();
    }
  }
  fold();
  return produced();
}

int64_t TDecompressionStream::Write(const void*, int64_t) {
  throw EDecompressionError("TZLibStream does not support Write method");
}

int64_t TDecompressionStream::Seek(int64_t offset, int origin) {
  if (offset == 0 && origin == soBeginning) {
    ZDecompressCheck(inflateReset(&FZRec), "inflateReset");
    FZRec.next_in = FBuffer.get();
    FZRec.avail_in = 0;
    FCRC = uint32_t(crc32(0, nullptr, 0));
    fEnded = false;
    FStrm.SetPosition(0);
    return 0;
  }
  int64_t distance = -1;
  if (origin == soCurrent && offset >= 0)
    distance = offset;
  else if (origin == soBeginning && offset > int64_t(FZRec.total_out))
    distance = offset - int64_t(FZRec.total_out);
  if (distance > 0) {
    char scrap[4096];
    while (distance > 0) {
      const int64_t n = Read(scrap, std::min<int64_t>(distance, sizeof scrap));
      if (n <= 0)
        break;
      distance -= n;
    }
  }
  return int64_t(FZRec.total_out);
}

void TDecompressionStream::CheckGZipTrailer() {
  unsigned char trailer[8];
  std::size_t have = std::min<std::size_t>(FZRec.avail_in, 8);
  std::memcpy(trailer, FZRec.next_in, have);
  FZRec.next_in += have;
  FZRec.avail_in -= uInt(have);
  if (have < 8)
    have += std::size_t(std::max<int64_t>(0, FStrm.Read(trailer + have, int64_t(8 - have))));
  if (have < 8)
    throw EDecompressionError("Invalid trailer in .gz-file");
  uint32_t crc = 0;
  uint32_t length = 0;
  for (int i = 3; i >= 0; --i) {
    crc = crc << 8 | trailer[i];
    length = length << 8 | trailer[4 + i];
  }
  if (crc != FCRC)
    throw EDecompressionError("CRC error in .gz-file");
  if (length != uint32_t(FZRec.total_out))
    throw EDecompressionError("Data length mismatch in .gz-file");
}

TgzStream::TgzStream(TCompressionLevel level, TStream& dest, const std::string& fileName)
    : TCompressionStream(level, dest, false, true) {
  FGZip = true;
  WriteHeader(fileName);
}

void TgzStream::WriteHeader(const std::string& fileName) {
  unsigned char header[10] = {0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0x0B};
  if (!fileName.empty())
    header[3] = 0x08;
  FStrm.WriteBuffer(header, 10);
  if (!fileName.empty())
    FStrm.WriteBuffer(fileName.c_str(), int64_t(fileName.size() + 1));
}

TungzStream::TungzStream(TStream& source) : TDecompressionStream(source, false, true) {
  FGZip = true;
  CheckHeader();
}

void TungzStream::CheckHeader() {
  FMagicSize = int32_t(FStrm.Read(FMagic, 2));
  if (FMagicSize < 2 || FMagic[0] != 0x1F || FMagic[1] != 0x8B) {
    FTransparent = true;
    FMagicSize = std::max(FMagicSize, 0);
    return;
  }
  FMagicSize = 0;
  unsigned char methodFlags[2];
  if (FStrm.Read(methodFlags, 2) != 2)
    throw EDecompressionError("Invalid format of .gz-file");
  const unsigned char flags = methodFlags[1];
  if (methodFlags[0] != 8 || (flags & 0xE0) != 0)
    throw EDecompressionError("Invalid encoding method of .gz-file");
  unsigned char rest[6];
  if (FStrm.Read(rest, 6) != 6)
    throw EDecompressionError("Invalid format of .gz-file");
  if (flags & 0x04) {
    unsigned char len[2];
    if (FStrm.Read(len, 2) != 2)
      throw EDecompressionError("Corrupted extra data of .gz-file");
    FStrm.Seek(len[0] | len[1] << 8, soCurrent);
  }
  if (flags & 0x08)
    fFileName = ReadZString();
  if (flags & 0x10)
    fComments = ReadZString();
  if (flags & 0x02)
    FStrm.Seek(2, soCurrent);
}

std::string TungzStream::ReadZString() {
  std::string text;
  text.reserve(1024);
  for (;;) {
    char ch;
    if (FStrm.Read(&ch, 1) != 1)
      throw EDecompressionError("Corrupted null-terminated string in .gz-file");
    if (ch == 0)
      return text;
    text += ch;
  }
}

int64_t TungzStream::Read(void* buffer, int64_t count) {
  if (!FTransparent)
    return TDecompressionStream::Read(buffer, count);
  if (count <= 0)
    return 0;
  char* out = static_cast<char*>(buffer);
  int64_t total = 0;
  while (FMagicPos < FMagicSize && total < count)
    out[total++] = char(FMagic[FMagicPos++]);
  if (total < count)
    total += std::max<int64_t>(0, FStrm.Read(out + total, count - total));
  return total;
}

void CompressBuf(const void* inBuf, std::size_t inBytes, std::vector<char>& out) {
  z_stream z{};
  std::size_t size = (inBytes + inBytes / 512 + 12 + 255) & ~std::size_t(255);
  out.assign(size, 0);
  ZCompressCheck(deflateInit(&z, Z_DEFAULT_COMPRESSION), "deflateInit_");
  struct EndGuard {
    z_stream& stream;
    ~EndGuard() { deflateEnd(&stream); }
  } guard{z};
  z.next_in = static_cast<Bytef*>(const_cast<void*>(inBuf));
  z.avail_in = uInt(inBytes);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(size);
  while (ZCompressCheck(deflate(&z, Z_FINISH), "deflate") != Z_STREAM_END) {
    size += 256;
    out.resize(size);
    z.next_out = reinterpret_cast<Bytef*>(out.data()) + z.total_out;
    z.avail_out = uInt(size - z.total_out);
  }
  out.resize(z.total_out);
}

void DecompressBuf(const void* inBuf, std::size_t inBytes, std::size_t outEstimate,
                   std::vector<char>& out, std::size_t maxOut) {
  auto refuse = [] {
    throw EDecompressionError("ZLib error " + std::to_string(Z_BUF_ERROR) + ": '" +
                              zError(Z_BUF_ERROR) + "' in inflate");
  };
  if (outEstimate > maxOut)
    refuse();
  const std::size_t step = std::max<std::size_t>((inBytes + 255) & ~std::size_t(255), 256);
  std::size_t size = outEstimate ? FirstOutputBlock(outEstimate, inBytes) : std::min(step, maxOut);
  out.assign(size, 0);
  z_stream z{};
  ZDecompressCheck(inflateInit(&z), "inflateInit_");
  struct EndGuard {
    z_stream& stream;
    ~EndGuard() { inflateEnd(&stream); }
  } guard{z};
  z.next_in = static_cast<Bytef*>(const_cast<void*>(inBuf));
  z.avail_in = uInt(std::min<std::size_t>(inBytes, UINT_MAX));
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(size);
  while (ZDecompressCheck(inflate(&z, Z_NO_FLUSH), "inflate") != Z_STREAM_END) {
    // inflate stops only when the input is used up or the block is full: with room left
    // the input ended before the stream did.
    if (z.avail_out > 0)
      refuse();
    if (size >= maxOut)
      refuse();
    // Up to the estimate first, so that a true estimate costs one block.
    size = NextOutputBlock(size, size < outEstimate ? outEstimate : maxOut);
    out.resize(size);
    z.next_out = reinterpret_cast<Bytef*>(out.data()) + z.total_out;
    z.avail_out = uInt(size - z.total_out);
  }
  out.resize(z.total_out);
}

} // namespace jxtsrl
