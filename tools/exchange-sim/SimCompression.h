#pragma once
// Body compression of the server: the per-connection raw-deflate streams of the new mode
// (one per direction, one sync-flushed chunk per packet), whole-buffer zlib of the old
// mode, bzip2 replies and gzip for external data.

#include <memory>
#include <string>
#include <string_view>

namespace exsim {

class DeflateStream {
 public:
  DeflateStream();
  ~DeflateStream();
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;
  // One chunk that ends with a sync flush; the peer's inflate stream reads it whole.
  std::string Compress(std::string_view body);

 private:
  struct State;
  std::unique_ptr<State> fState;
};

class InflateStream {
 public:
  InflateStream();
  ~InflateStream();
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
  // Inflates one sync-flushed chunk that must give exactly `expected` bytes.
  std::string Decompress(std::string_view chunk, size_t expected);

 private:
  struct State;
  std::unique_ptr<State> fState;
};

// zlib format (header and Adler-32 trailer), one buffer at a time. With a `dictionary` the
// stream is packed against it and asks the reader for it (header 78 BB at the default
// level): a body that only a reader holding that dictionary can open.
std::string ZlibCompress(std::string_view body, std::string_view dictionary = {});
std::string ZlibDecompress(std::string_view data, size_t expected);
std::string Bzip2Compress(std::string_view body);
std::string Bzip2Decompress(std::string_view data, size_t expected);
std::string GzipCompress(std::string_view body);

} // namespace exsim
