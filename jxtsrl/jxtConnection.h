#pragma once
// The connection's parameters and its packet compression.

#include "jxtsrl/ExtUtils.h"
#include "jxtsrl/TarvoZLib.h"
#include "jxtsrl/jxtLibUtils.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace jxtsrl {

class EConfigError : public Exception {
 public:
  using Exception::Exception;
};

enum TMedia { mdTcpIp, mdTcpIpServer };

// The keys of the connection parameter string, read, checked and defaulted.
class TConnectionParams {
 public:
  // Reads `params` (whose LOGFOLDER and LogPrefix lines are removed, so that the rest
  // may be logged). Raises EConfigError with the text in the connection's language.
  void Read(TParamList& params, const TConnectionItem* owner);

  const std::string& FirstParam() const { return Host; }
  const std::string& SecondParam() const { return Service; }

  const TConnectionItem* Owner = nullptr;
  std::string InterfaceName;
  TMedia Media = mdTcpIp;
  int32_t RetryCount = 10;
  int32_t ReadTimeout = -1;
  int32_t WriteTimeout = 20000;
  int32_t MinConnectTime = 5000;
  int32_t MaxConnectTime = 60000;
  std::string Feedback;
  bool OldInit1Version = false;
  std::string Host;
  std::string Service;
  std::string Server;
  std::string UserID;
  std::string PreferredIp;
  std::vector<std::string> Ciphers;

  // Keys read for the connect routine.
  std::string Language;
  std::string SyncTime; // upper-cased
  int32_t Compression = 2;
  int32_t LogLevel = 2;
  int32_t StatsLevel = 2;
  std::string LogFolder; // absolute, with a trailing "/"
  std::string LogPrefix;
  int32_t KeepLogs = 7;
  std::string Signing;
  std::string Encrypt;

  static constexpr int kMaxUserId = 12;
  static constexpr int kMaxServerId = 32;
};

// The folder of the library file (where logs go by default), with a trailing "/".
std::string LibraryFolder();

// The per-connection compression: in the new protocol mode one raw-deflate stream per
// direction, so later packets profit from earlier ones; in the old mode whole buffers.
class TConnectionCompression {
 public:
  static constexpr uint32_t kBZip2Flag = 0x10000000;
  static constexpr uint32_t kDeflateFlag = 0x20000000;

  TConnectionCompression() = default;
  ~TConnectionCompression() { DoneCompression(); }
  TConnectionCompression(const TConnectionCompression&) = delete;
  TConnectionCompression& operator=(const TConnectionCompression&) = delete;

  void InitCompression(int32_t level);
  void ResetCompression();
  void DoneCompression();
  bool Enabled() const { return fCompression > 0; }

  // New mode: the whole body in one sync-flushed deflate block on the connection stream.
  void CompressStream(const void* body, std::size_t len, std::vector<char>& out);
  // New mode, flags 0x20000000 (deflate stream) or 0x10000000 (bzip2). `uncLen` is the
  // length the peer announces; one above `maxOut` is refused before anything is allocated,
  // and `out` grows as the data arrive (FirstOutputBlock), never past `uncLen` + 1.
  // `Buffer` is std::vector<char> or TByteBuffer; `out` keeps its capacity across calls.
  template <class Buffer>
  void DecompressStream(const void* body, std::size_t len, uint32_t flags, uint32_t uncLen,
                        Buffer& out, std::size_t maxOut = kMaxDecompressedSize);
  // Old mode: each body on its own.
  static void CompressWhole(const void* body, std::size_t len, std::vector<char>& out);
  template <class Buffer>
  static void DecompressWhole(const void* body, std::size_t len, uint32_t uncLen, Buffer& out,
                              std::size_t maxOut = kMaxDecompressedSize);

 private:
  template <class Buffer>
  static void DecompressBZip2(const void* body, std::size_t len, uint32_t uncLen, Buffer& out);

  int32_t fCompression = 0;
  bool fStreams = false;
  z_stream fZCompress{};
  z_stream fZDecompress{};
};

} // namespace jxtsrl
