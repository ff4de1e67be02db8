/*
 * Locates the library's own folder, turns a connection's parameter list into checked settings, and
 * packs and unpacks packet bodies. The deflate side keeps one stream per direction, and its
 * history runs on from packet to packet, so bodies must be unpacked in the order they were packed.
 * InitCompression has to run with a level above zero before CompressStream or a deflate-flagged
 * DecompressStream. Flags choose between bzip2, the running deflate stream and a body that stands
 * on its own; only the deflate path touches the shared stream state.
 */
#include "jxtsrl/jxtConnection.h"

#include "jxtsrl/bzip2lib.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace jxtsrl {

namespace {

// Changes only the ASCII letters a to z, whatever the locale; other bytes pass through.
std::string Upper(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z')
      ch = char(ch - 'a' + 'A');
  return text;
}

int32_t LevelOf(const std::string& text) {
  return EStrToIntPChar(text.data(), int(text.size()), 2);
}

// An empty folder becomes "/", so callers can append a file name straight away.
std::string WithDelimiter(std::string folder) {
  if (folder.empty() || folder.back() != '/')
    folder += '/';
  return folder;
}

} // namespace

// Asks the loader which module holds this function's own address, which gives the library's folder
// even when the host program lives elsewhere. The name may be relative, hence the absolute path.
// If either step fails, the current directory is used.
std::string LibraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) && info.dli_fname) {
    std::error_code error;
    const auto path = std::filesystem::absolute(info.dli_fname, error);
    if (!error)
      return WithDelimiter(path.parent_path().string());
  }
  std::error_code error;
  return WithDelimiter(std::filesystem::current_path(error).string());
}

// Raises EConfigError in the owner's language, or in the one the parameters name when there is no
// owner. A raise midway leaves the fields read so far already overwritten. LOGFOLDER and LogPrefix
// are removed from the caller's list once read.
void TConnectionParams::Read(TParamList& params, const TConnectionItem* owner) {
  Owner = owner;
  Language = params.GetStrParam("Language");
  const std::string language = owner ? owner->Language() : NormalizeLanguage(Language);
  auto fail = [&](std::string_view key, std::initializer_list<TFormatArg> args = {}) {
    throw EConfigError(jxtsrl::Localize(key, language, args));
  };

  if (params.HasParam("PORT"))
    fail("jxtsrl_UnknownMedia");
  // A direct connection names its servers' addresses as "Broadcast" (with "Service" as the
  // default port); "HOST" wins when both are given.
  Host = params.GetStrParam("HOST");
  if (Host.empty())
    Host = params.GetStrParam("BROADCAST");
  if (Host.empty())
    fail("jxtsrl_UnknownMedia");
  // SERVER stands in for a missing SERVICE: SERVER=abc alone sets both fields to abc, and neither
  // one is an error.
  Service = params.GetStrParam("SERVICE");
  Server = params.GetStrParam("SERVER");
  if (Service.empty())
    Service = Server;
  if (Service.empty())
    fail("jxtsrl_UnknownMedia");
  // Presence of USERID decides the media, and the length limits apply only then. An id of exactly
  // kMaxUserId bytes still passes.
  Media = params.HasParam("USERID") ? mdTcpIpServer : mdTcpIp;
  if (Media == mdTcpIpServer) {
    UserID = params.GetStrParam("USERID");
    if (UserID.size() > std::size_t(kMaxUserId))
      fail("jxtsrl_TooLongUserId", {int64_t(kMaxUserId)});
    if (Server.size() > std::size_t(kMaxServerId))
      fail("jxtsrl_TooLongServerId", {int64_t(kMaxServerId)});
    InterfaceName = params.GetStrParam("Interface");
    PreferredIp = params.GetStrParam("PreferredHost");
  }

  RetryCount = params.GetIntParam("RETRIES", 10);
  ReadTimeout = params.GetIntParam("TIMEOUT", -1);
  // Out-of-range values are pulled to the nearest bound: 1000 becomes 5000 and 400000 becomes
  // 300000.
  MaxConnectTime = std::clamp(params.GetIntParam("CONNECTTIME", 60000), 5000, 300000);
  Feedback = params.GetStrParam("FEEDBACK");
  OldInit1Version = params.GetIntParam("INITVERSION", 2) == 1;
  SyncTime = Upper(params.GetStrParam("SYNCTIME"));
  Compression = params.GetIntParam("COMPRESSION", 2);

  // "3,1" hands "3" to LogLevel and "1" to StatsLevel. With "3" alone, substr up to npos takes the
  // whole text and StatsLevel is 2.
  const std::string logging = params.HasParam("LOGGING") ? params.GetStrParam("LOGGING") : "2";
  const auto comma = logging.find(',');
  LogLevel = LevelOf(logging.substr(0, comma));
  StatsLevel = comma == std::string::npos ? 2 : LevelOf(logging.substr(comma + 1));

  std::string folder = params.GetStrParam("LOGFOLDER");
  params.DeleteParam("LOGFOLDER");
  if (folder.empty()) {
    LogFolder = LibraryFolder();
  } else {
    std::error_code error;
    // Resolved now, so a later change of the current directory does not move the logs. If that
    // fails, the folder stays as given.
    const auto path = std::filesystem::absolute(folder, error);
    LogFolder = WithDelimiter(error ? folder : path.string());
  }
  LogPrefix = params.GetStrParam("LogPrefix");
  params.DeleteParam("LogPrefix");
  KeepLogs = params.GetIntParam("KeepLogs", 7);
  Signing = params.GetStrParam("Signing");
  Encrypt = params.GetStrParam("Encrypt");
}

// Can be called again, because the former streams are released first. A level of zero or below
// leaves no streams. The -15 on both sides means raw deflate with a 32 KB window and no zlib
// header, so the two calls must agree.
void TConnectionCompression::InitCompression(int32_t level) {
  DoneCompression();
  fCompression = level;
  if (level <= 0)
    return;
  // The level parameter only switches compression on; the stream always uses level 1.
  ZCompressCheck(deflateInit2(&fZCompress, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY),
                 "deflateInit2");
  // fStreams is still false here, so DoneCompression would not release the deflate half; it has to
  // be freed before raising.
  if (inflateInit2(&fZDecompress, -15) != Z_OK) {
    deflateEnd(&fZCompress);
    ZDecompressCheck(Z_MEM_ERROR, "inflateInit2");
  }
  // Set only when both streams exist, so every other method can test this one flag for the pair.
  fStreams = true;
}

// Drops the history of both directions but keeps their memory. The peer has to restart its streams
// at the same point, or the next packet will not unpack.
void TConnectionCompression::ResetCompression() {
  if (!fStreams)
    return;
  ZCompressCheck(deflateReset(&fZCompress), "deflateReset");
  ZDecompressCheck(inflateReset(&fZDecompress), "inflateReset");
}

// Harmless when repeated, since the flag guards the release. Zeroed structures give the next init
// null allocator fields, which select zlib's own.
void TConnectionCompression::DoneCompression() {
  if (fStreams) {
    deflateEnd(&fZCompress);
    inflateEnd(&fZDecompress);
    fZCompress = z_stream{};
    fZDecompress = z_stream{};
  }
  fStreams = false;
  fCompression = 0;
}

// Adds one packet to the running stream, replacing what out held. The sync flush ends it on a byte
// boundary, so the receiver can unpack it at once, yet keeps the window, so later packets may
// refer back to this one.
void TConnectionCompression::CompressStream(const void* body, std::size_t len,
                                            std::vector<char>& out) {
  if (!fStreams)
    ZCompressCheck(Z_STREAM_ERROR, "deflate");
  // Only a first estimate; the loop below enlarges the buffer when it fills up.
  std::size_t size = deflateBound(&fZCompress, uLong(len)) + 6;
  out.resize(size);
  // Restarting the totals for each packet makes total_out the offset into out; the compression
  // history is unaffected.
  fZCompress.total_in = 0;
  fZCompress.total_out = 0;
  fZCompress.next_in = static_cast<Bytef*>(const_cast<void*>(body));
  fZCompress.avail_in = uInt(len);
  fZCompress.next_out = reinterpret_cast<Bytef*>(out.data());
  fZCompress.avail_out = uInt(size);
  // Every byte of the flush must leave with this packet: output still pending in zlib
  // would open the next packet and corrupt both.
  for (;;) {
    const int result = deflate(&fZCompress, Z_SYNC_FLUSH);
    // The previous round filled the buffer to its last byte and nothing was pending, so zlib
    // reports no progress. Here that means finished, not failed.
    if (result == Z_BUF_ERROR && fZCompress.avail_in == 0 && fZCompress.avail_out > 0)
      break;
    ZCompressCheck(result, "deflate");
    if (fZCompress.avail_out > 0)
      break;
    size += 4096;
    out.resize(size);
    // resize may move the data, so the pointer is rebuilt. With 100 bytes written into a block of
    // 100, the size becomes 4196 and output continues at offset 100 with 4096 free.
    fZCompress.next_out = reinterpret_cast<Bytef*>(out.data()) + fZCompress.total_out;
    fZCompress.avail_out = uInt(size - fZCompress.total_out);
  }
  out.resize(fZCompress.total_out);
}

namespace {
// Reports a size violation found here in the form of a zlib buffer error.
[[noreturn]] void RefuseSize(const char* function) {
  throw EDecompressionError("ZLib error " + std::to_string(Z_BUF_ERROR) + ": '" +
                            zError(Z_BUF_ERROR) + "' in " + function);
}
} // namespace

// bzip2 wins if both flags are set, and a body with neither goes to DecompressWhole. On the two
// flagged paths the announced size is held against maxOut before any output is allocated.
template <class Buffer>
void TConnectionCompression::DecompressStream(const void* body, std::size_t len, uint32_t flags,
                                              uint32_t uncLen, Buffer& out, std::size_t maxOut) {
  if (flags & kBZip2Flag) {
    if (!LoadBZip2())
      throw EDecompressionError("BZIP2.DLL is not loaded - \"" + BZip2Path + "\" not found");
    // Refused as bzip2 itself refuses a reply larger than its buffer.
    if (uncLen > maxOut)
      BZIP2LibCheck(BZ_OUTBUFF_FULL);
    DecompressBZip2(body, len, uncLen, out);
    return;
  }
  if (flags & kDeflateFlag) {
    if (!fStreams)
      ZDecompressCheck(Z_STREAM_ERROR, "inflate");
    if (uncLen > maxOut)
      RefuseSize("inflate");
    // One byte beyond the announced size shows a peer that sends more than it says.
    const std::size_t limit = std::size_t(uncLen) + 1;
    std::size_t size = FirstOutputBlock(limit, len);
    out.resize(size);
    fZDecompress.total_in = 0;
    fZDecompress.total_out = 0;
    fZDecompress.next_in = static_cast<Bytef*>(const_cast<void*>(body));
    fZDecompress.avail_in = uInt(len);
    fZDecompress.next_out = reinterpret_cast<Bytef*>(out.data());
    fZDecompress.avail_out = uInt(size);
    // With uncLen 100 the limit is 101: a packet of 100 bytes leaves one byte free and ends the
    // loop, while a longer one fills all 101 and is refused below.
    for (bool grown = false;; grown = true) {
      const int result = inflate(&fZDecompress, Z_SYNC_FLUSH);
      // The packet filled the previous block exactly and nothing of it was left.
      if (result == Z_BUF_ERROR && grown && fZDecompress.avail_in == 0)
        break;
      // Room left in the block: the sync flush brought out every byte of the packet.
      if (ZDecompressCheck(result, "inflate") == Z_STREAM_END || fZDecompress.avail_out > 0 ||
          size >= limit)
        break;
      size = NextOutputBlock(size, limit);
      out.resize(size);
      fZDecompress.next_out = reinterpret_cast<Bytef*>(out.data()) + fZDecompress.total_out;
      fZDecompress.avail_out = uInt(size - fZDecompress.total_out);
    }
    // More than announced: the stream and the peer disagree, and what is left would
    // spill into the next packet.
    if (fZDecompress.total_out > uncLen)
      RefuseSize("inflate");
    // Cuts the block to the bytes really produced, which may be fewer than announced.
    out.resize(fZDecompress.total_out);
    return;
  }
  DecompressWhole(body, len, uncLen, out, maxOut);
}

// Each body is a complete bzip2 stream with its own state, so it neither needs nor alters the
// deflate history.
template <class Buffer>
void TConnectionCompression::DecompressBZip2(const void* body, std::size_t len, uint32_t uncLen,
                                             Buffer& out) {
  const TBZip2Api& api = BZip2Api();
  if (!api.DecompressInit || !api.Decompress || !api.DecompressEnd)
    BZIP2LibCheck(BZ_CONFIG_ERROR);
  // As the one-shot call into a buffer of the announced size + 1: more is refused as a
  // full buffer, a stream that ends early as an unexpected end.
  const std::size_t limit = std::size_t(uncLen) + 1;
  std::size_t size = FirstOutputBlock(limit, len);
  out.resize(size);
  bz_stream bz{};
  BZIP2LibCheck(api.DecompressInit(&bz, 0, 0));
  // The checks in the loop can raise, so a destructor releases the bzip2 state on every way out.
  // It is set up only after the init succeeded.
  struct EndGuard {
    const TBZip2Api& api;
    bz_stream& stream;
    ~EndGuard() { api.DecompressEnd(&stream); }
  } guard{api, bz};
  bz.next_in = static_cast<char*>(const_cast<void*>(body));
  bz.avail_in = unsigned(len);
  std::size_t produced = 0;
  for (;;) {
    // Recomputed each round because resize may have moved the buffer.
    bz.next_out = out.data() + produced;
    bz.avail_out = unsigned(size - produced);
    const int result = BZIP2LibCheck(api.Decompress(&bz));
    produced = size - bz.avail_out;
    if (result == BZ_STREAM_END)
      break;
    // bzip2 stops only when the input is used up or the block is full.
    if (result != BZ_OK || bz.avail_out > 0)
      BZIP2LibCheck(BZ_UNEXPECTED_EOF);
    if (size >= limit)
      BZIP2LibCheck(BZ_OUTBUFF_FULL);
    size = NextOutputBlock(size, limit);
    out.resize(size);
  }
  out.resize(produced);
}

void TConnectionCompression::CompressWhole(const void* body, std::size_t len,
                                           std::vector<char>& out) {
  CompressBuf(body, len, out);
}

// Length alone tells the two forms apart: 80 bytes announced as 200 are unpacked, while 200
// announced as 200 are copied as they stand.
template <class Buffer>
void TConnectionCompression::DecompressWhole(const void* body, std::size_t len, uint32_t uncLen,
                                             Buffer& out, std::size_t maxOut) {
  if (len < uncLen) {
    DecompressBuf(body, len, uncLen, out, maxOut);
    return;
  }
  const char* bytes = static_cast<const char*>(body);
  out.assign(bytes, bytes + len);
}

// The template bodies live in this source file, so other units can link only against the buffer
// types instantiated here; a new type needs its own lines.
template void TConnectionCompression::DecompressStream(const void*, std::size_t, uint32_t, uint32_t,
                                                       std::vector<char>&, std::size_t);
template void TConnectionCompression::DecompressStream(const void*, std::size_t, uint32_t, uint32_t,
                                                       TByteBuffer&, std::size_t);
template void TConnectionCompression::DecompressWhole(const void*, std::size_t, uint32_t,
                                                      std::vector<char>&, std::size_t);
template void TConnectionCompression::DecompressWhole(const void*, std::size_t, uint32_t,
                                                      TByteBuffer&, std::size_t);

} // namespace jxtsrl
