/*
 * Wraps zlib as streams and as whole-buffer calls, and turns its error codes into exceptions. The
 * compression stream collects output in fBuffer and passes it to fStrm whenever the buffer is
 * full, with the rest written by Close; the decompression stream refills the same kind of buffer
 * from its source. The gzip classes run on raw deflate data and handle the header themselves,
 * while the base classes write or check the trailer when fGZip is set. CompressBuf and
 * DecompressBuf work on memory and grow their output as needed.
 */
#include "jxtsrl/TarvoZLib.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

namespace jxtsrl {

namespace {

// Codes of 0 and above, such as Z_STREAM_END, are returned for the caller to act on; negative ones
// throw E. Example: -3 from inflate gives "ZLib error -3: 'data error' in inflate".
template <class E> int Check(int code, const char* function) {
  if (code >= 0)
    return code;
  if (code == Z_ERRNO) {
    // Saved first, because building the message could change errno.
    const int error = errno;
    throw E("Zlib: WinApi error " + std::to_string(error) + ": '" + std::strerror(error) + "' in " +
            function);
  }
  // zError has texts only down to Z_VERSION_ERROR (-6); a lower code would index outside its
  // table.
  if (code >= Z_VERSION_ERROR)
    throw E("ZLib error " + std::to_string(code) + ": '" + zError(code) + "' in " + function);
  throw E("ZLib error " + std::to_string(code) + " in " + function);
}

int ZLevel(TCompressionLevel level) {
  // Indexed by the enum's value, so the order here must follow that of TCompressionLevel.
  static constexpr int kLevels[] = {Z_NO_COMPRESSION, Z_BEST_SPEED, Z_DEFAULT_COMPRESSION,
                                    Z_BEST_COMPRESSION};
  return kLevels[level];
}

// zlib counts in uInt, which can be narrower than size_t. Larger requests are cut to 1 GiB: Write
// loops over the pieces, Read returns a short count.
uInt Chunk(std::size_t n) {
  return uInt(std::min<std::size_t>(n, 1u << 30));
}

} // namespace

int ZCompressCheck(int code, const char* function) {
  return Check<ECompressionError>(code, function);
}

int ZDecompressCheck(int code, const char* function) {
  // Z_NEED_DICT is positive, so Check would let it through as a success, though inflate cannot go
  // on without a dictionary.
  if (code == Z_NEED_DICT)
    throw EDecompressionError("ZLib error " + std::to_string(code) + ": '" + zError(code) +
                              "' in " + function);
  return Check<EDecompressionError>(code, function);
}

// Limits the first allocation to what the input makes plausible, so that a huge announced size
// does not reserve memory by itself. For 1000 input bytes and 1000000 announced the result is
// 65536 + 8000 = 73536. The SIZE_MAX test keeps the multiplication from overflowing.
std::size_t FirstOutputBlock(std::size_t announced, std::size_t inBytes) {
  constexpr std::size_t kMinBlock = std::size_t(64) << 10;
  constexpr std::size_t kRatio = 8;
  const std::size_t plausible =
      inBytes > (SIZE_MAX - kMinBlock) / kRatio ? SIZE_MAX : kMinBlock + inBytes * kRatio;
  return std::min(announced, plausible);
}

// Doubles the block, and from half the limit on goes straight to the limit, which also keeps size
// * 2 from overflowing. With a limit of 1000000, 73536 becomes 147072 and 588288 becomes 1000000.
std::size_t NextOutputBlock(std::size_t size, std::size_t limit) {
  if (size >= limit / 2)
    return limit;
  return std::max(size * 2, std::size_t(4096));
}

TCustomZlibStream::TCustomZlibStream(TStream& stream, bool zlibHeader, bool crcNeeded)
    : fStrm(stream), fBuffer(new Bytef[kBufferSize]), fZlibHeader(zlibHeader),
      fCrcNeeded(crcNeeded) {
  // crc32 with a null buffer returns the starting value of the checksum.
  fCRC = uint32_t(crc32(0, nullptr, 0));
}

TCompressionStream::TCompressionStream(TCompressionLevel level, TStream& dest, bool zlibHeader,
                                       bool crcNeeded)
    : TCustomZlibStream(dest, zlibHeader, crcNeeded) {
  fZRec.next_out = fBuffer.get();
  fZRec.avail_out = kBufferSize;
  if (zlibHeader)
    ZCompressCheck(deflateInit(&fZRec, ZLevel(level)), "deflateInit_");
  else
    ZCompressCheck(deflateInit2(&fZRec, ZLevel(level), Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY),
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
  // Set before the work, so that a Close that threw is not repeated by the destructor after the
  // guard has already released the zlib state.
  fClosed = true;
  struct EndGuard {
    z_stream& stream;
    ~EndGuard() { deflateEnd(&stream); }
  } guard{fZRec};
  fZRec.next_in = nullptr;
  fZRec.avail_in = 0;
  // Any result but Z_STREAM_END here means that the buffer is full, so all of it is written and
  // then reused.
  while (ZCompressCheck(deflate(&fZRec, Z_FINISH), "deflate") != Z_STREAM_END) {
    fStrm.WriteBuffer(fBuffer.get(), int64_t(kBufferSize));
    fZRec.next_out = fBuffer.get();
    fZRec.avail_out = kBufferSize;
  }
  if (fZRec.avail_out < kBufferSize)
    fStrm.WriteBuffer(fBuffer.get(), int64_t(kBufferSize - fZRec.avail_out));
  if (fGZip) {
    // The gzip trailer holds the CRC and then the uncompressed length modulo 2^32, both with the
    // low byte first: a length of 300 is stored as 2C 01 00 00.
    unsigned char trailer[8];
    const uint32_t length = uint32_t(fZRec.total_in);
    for (int i = 0; i < 4; ++i) {
      trailer[i] = static_cast<unsigned char>(fCRC >> (8 * i));
      trailer[4 + i] = static_cast<unsigned char>(length >> (8 * i));
    }
    fStrm.WriteBuffer(trailer, 8);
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
    fZRec.next_in = const_cast<Bytef*>(data);
    fZRec.avail_in = piece;
    while (fZRec.avail_in > 0) {
      ZCompressCheck(deflate(&fZRec, Z_NO_FLUSH), "deflate");
      // Emptied as soon as it is full, so each deflate call, including the first one in Close,
      // finds room for output.
      if (fZRec.avail_out == 0) {
        fStrm.WriteBuffer(fBuffer.get(), int64_t(kBufferSize));
        fZRec.next_out = fBuffer.get();
        fZRec.avail_out = kBufferSize;
        Progress();
      }
    }
    // The CRC covers the uncompressed bytes, as the gzip trailer requires.
    if (fCrcNeeded)
      fCRC = uint32_t(crc32(fCRC, data, piece));
    data += piece;
    left -= piece;
  }
  return count;
}

// Both arguments are ignored; the result is the number of uncompressed bytes taken so far.
int64_t TCompressionStream::Seek(int64_t, int) {
  return int64_t(fZRec.total_in);
}

// Percentage saved: 1000 bytes in and 250 out give 75. It is negative when the output is larger
// than the input.
double TCompressionStream::GetCompressionRate() const {
  if (fZRec.total_in == 0)
    return 0;
  return (1.0 - double(fZRec.total_out) / double(fZRec.total_in)) * 100.0;
}

TDecompressionStream::TDecompressionStream(TStream& source, bool zlibHeader, bool crcNeeded)
    : TCustomZlibStream(source, zlibHeader, crcNeeded) {
  fZRec.next_in = fBuffer.get();
  // No input yet, so the first Read starts by filling the buffer.
  fZRec.avail_in = 0;
  if (zlibHeader)
    ZDecompressCheck(inflateInit(&fZRec), "inflateInit_");
  else
    ZDecompressCheck(inflateInit2(&fZRec, -15), "inflateInit2_");
}

TDecompressionStream::~TDecompressionStream() {
  inflateEnd(&fZRec);
}

int64_t TDecompressionStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || fEnded)
    return 0;
  Bytef* out = static_cast<Bytef*>(buffer);
  const uInt wanted = Chunk(std::size_t(count));
  fZRec.next_out = out;
  fZRec.avail_out = wanted;
  auto produced = [&] { return int64_t(wanted - fZRec.avail_out); };
  // Adds this call's output to the CRC. It must run once before each return below, and before
  // CheckGZipTrailer, which compares the finished value.
  auto fold = [&] {
    if (fCrcNeeded)
      fCRC = uint32_t(crc32(fCRC, out, uInt(produced())));
  };
  while (fZRec.avail_out > 0) {
    if (fZRec.avail_in == 0) {
      const int64_t got = fStrm.Read(fBuffer.get(), int64_t(kBufferSize));
      if (got <= 0) {
        fold();
        return produced();
      }
      fZRec.next_in = fBuffer.get();
      fZRec.avail_in = uInt(got);
      Progress();
    }
    if (ZDecompressCheck(inflate(&fZRec, Z_NO_FLUSH), "inflate") == Z_STREAM_END) {
      // Later reads return 0 until Seek goes back to the beginning.
      fEnded = true;
      fold();
      if (fGZip)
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
  // Going back restarts inflate, drops the buffered input and moves the source to position 0, so
  // the compressed data has to begin there.
  if (offset == 0 && origin == soBeginning) {
    ZDecompressCheck(inflateReset(&fZRec), "inflateReset");
    fZRec.next_in = fBuffer.get();
    fZRec.avail_in = 0;
    fCRC = uint32_t(crc32(0, nullptr, 0));
    fEnded = false;
    fStrm.SetPosition(0);
    return 0;
  }
  // Forward moves decompress and discard: at position 100, a Seek to 250 from the beginning reads
  // 150 bytes into scrap. Other requests move nothing and return the current position, so an
  // offset of 0 from soCurrent just asks for it.
  int64_t distance = -1;
  if (origin == soCurrent && offset >= 0)
    distance = offset;
  else if (origin == soBeginning && offset > int64_t(fZRec.total_out))
    distance = offset - int64_t(fZRec.total_out);
  if (distance > 0) {
    char scrap[4096];
    while (distance > 0) {
      const int64_t n = Read(scrap, std::min<int64_t>(distance, sizeof scrap));
      if (n <= 0)
        break;
      distance -= n;
    }
  }
  return int64_t(fZRec.total_out);
}

void TDecompressionStream::CheckGZipTrailer() {
  unsigned char trailer[8];
  // inflate stops right after the deflate data, so part of the trailer may already lie in fBuffer.
  // If 3 bytes are there, the other 5 come from the source.
  std::size_t have = std::min<std::size_t>(fZRec.avail_in, 8);
  std::memcpy(trailer, fZRec.next_in, have);
  fZRec.next_in += have;
  fZRec.avail_in -= uInt(have);
  if (have < 8)
    have += std::size_t(std::max<int64_t>(0, fStrm.Read(trailer + have, int64_t(8 - have))));
  if (have < 8)
    throw EDecompressionError("Invalid trailer in .gz-file");
  uint32_t crc = 0;
  uint32_t length = 0;
  // Starts at the high byte, as both numbers are stored low byte first.
  for (int i = 3; i >= 0; --i) {
    crc = crc << 8 | trailer[i];
    length = length << 8 | trailer[4 + i];
  }
  if (crc != fCRC)
    throw EDecompressionError("CRC error in .gz-file");
  // Compared modulo 2^32, since the trailer keeps just 32 bits of the length.
  if (length != uint32_t(fZRec.total_out))
    throw EDecompressionError("Data length mismatch in .gz-file");
}

TgzStream::TgzStream(TCompressionLevel level, TStream& dest, const std::string& fileName)
    : TCompressionStream(level, dest, false, true) {
  // Makes Close add the trailer. The header goes directly to fStrm and precedes all compressed
  // data, because nothing has been compressed yet.
  fGZip = true;
  WriteHeader(fileName);
}

void TgzStream::WriteHeader(const std::string& fileName) {
  unsigned char header[10] = {0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0x0B};
  // This flag announces a file name after the fixed header. The name is written with its
  // terminating null: "a.txt" takes 6 bytes.
  if (!fileName.empty())
    header[3] = 0x08;
  fStrm.WriteBuffer(header, 10);
  if (!fileName.empty())
    fStrm.WriteBuffer(fileName.c_str(), int64_t(fileName.size() + 1));
}

TungzStream::TungzStream(TStream& source) : TDecompressionStream(source, false, true) {
  fGZip = true;
  CheckHeader();
}

void TungzStream::CheckHeader() {
  fMagicSize = int32_t(fStrm.Read(fMagic, 2));
  // Data that does not begin with the gzip signature is passed through unchanged. The bytes
  // already read stay in fMagic for Read to return first; an empty source leaves none.
  if (fMagicSize < 2 || fMagic[0] != 0x1F || fMagic[1] != 0x8B) {
    fTransparent = true;
    fMagicSize = std::max(fMagicSize, 0);
    return;
  }
  fMagicSize = 0;
  unsigned char methodFlags[2];
  if (fStrm.Read(methodFlags, 2) != 2)
    throw EDecompressionError("Invalid format of .gz-file");
  const unsigned char flags = methodFlags[1];
  // Accepts only the deflate method and refuses reserved flag bits, which could announce fields
  // this code does not know how to skip.
  if (methodFlags[0] != 8 || (flags & 0xE0) != 0)
    throw EDecompressionError("Invalid encoding method of .gz-file");
  unsigned char rest[6];
  if (fStrm.Read(rest, 6) != 6)
    throw EDecompressionError("Invalid format of .gz-file");
  // The optional fields come in a fixed order: extra data, name, comment, header checksum. Each
  // must be passed over exactly, or inflate would start at the wrong byte. The length of the extra
  // data has its low byte first: 04 01 means 260.
  if (flags & 0x04) {
    unsigned char len[2];
    if (fStrm.Read(len, 2) != 2)
      throw EDecompressionError("Corrupted extra data of .gz-file");
    fStrm.Seek(len[0] | len[1] << 8, soCurrent);
  }
  if (flags & 0x08)
    fFileName = ReadZString();
  if (flags & 0x10)
    fComments = ReadZString();
  if (flags & 0x02)
    fStrm.Seek(2, soCurrent);
}

std::string TungzStream::ReadZString() {
  std::string text;
  text.reserve(1024);
  for (;;) {
    char ch;
    // Read one byte at a time, as anything taken beyond the null would be missing from the
    // compressed data that follows.
    if (fStrm.Read(&ch, 1) != 1)
      throw EDecompressionError("Corrupted null-terminated string in .gz-file");
    if (ch == 0)
      return text;
    text += ch;
  }
}

int64_t TungzStream::Read(void* buffer, int64_t count) {
  if (!fTransparent)
    return TDecompressionStream::Read(buffer, count);
  if (count <= 0)
    return 0;
  char* out = static_cast<char*>(buffer);
  int64_t total = 0;
  // For a plain source "HELLO" and a count of 10, "HE" comes from fMagic and "LLO" from the
  // source, giving 5.
  while (fMagicPos < fMagicSize && total < count)
    out[total++] = char(fMagic[fMagicPos++]);
  if (total < count)
    total += std::max<int64_t>(0, fStrm.Read(out + total, count - total));
  return total;
}

void CompressBuf(const void* inBuf, std::size_t inBytes, std::vector<char>& out) {
  z_stream z{};
  // Room for the input plus a small overhead, rounded up to a multiple of 256: 1000 bytes give
  // 1013, then 1024. Empty input still gets 256 bytes, as its stream is not empty.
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
    // resize may move the data, so the output pointer is set again behind the total_out bytes
    // already written.
    z.next_out = reinterpret_cast<Bytef*>(out.data()) + z.total_out;
    z.avail_out = uInt(size - z.total_out);
  }
  out.resize(z.total_out);
}

namespace {

// One body for both DecompressBuf overloads; Buffer needs data() and a resize that keeps its
// contents. maxOut limits how much output is accepted, and an estimate above it is refused before
// anything is allocated.
template <class Buffer>
void DecompressInto(const void* inBuf, std::size_t inBytes, std::size_t outEstimate, Buffer& out,
                    std::size_t maxOut) {
  auto refuse = [] {
    throw EDecompressionError("ZLib error " + std::to_string(Z_BUF_ERROR) + ": '" +
                              zError(Z_BUF_ERROR) + "' in inflate");
  };
  if (outEstimate > maxOut)
    refuse();
  const std::size_t step = std::max<std::size_t>((inBytes + 255) & ~std::size_t(255), 256);
  // An estimate of 0 means unknown: the first block is then the input size rounded up to 256, so
  // 1000 bytes start with 1024, or with maxOut if that is less.
  std::size_t size = outEstimate ? FirstOutputBlock(outEstimate, inBytes) : std::min(step, maxOut);
  out.resize(size);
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
  // Cuts the unused end of the last block, so the caller sees just the decompressed bytes.
  out.resize(z.total_out);
}

} // namespace

void DecompressBuf(const void* inBuf, std::size_t inBytes, std::size_t outEstimate,
                   std::vector<char>& out, std::size_t maxOut) {
  DecompressInto(inBuf, inBytes, outEstimate, out, maxOut);
}

void DecompressBuf(const void* inBuf, std::size_t inBytes, std::size_t outEstimate,
                   TByteBuffer& out, std::size_t maxOut) {
  DecompressInto(inBuf, inBytes, outEstimate, out, maxOut);
}

} // namespace jxtsrl
