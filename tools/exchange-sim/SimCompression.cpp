/*
 * Packs and unpacks message bodies with zlib and bzip2 and turns library failures into
 * ProtocolError. RunDeflate and RunInflate hold the zlib loops: the stream classes run them on a
 * z_stream that lives as long as the object, the one-buffer functions on a local one that they end
 * themselves. A stream object carries its compression history from call to call, so chunks must be
 * unpacked in the order they were packed.
 */
#include "tools/exchange-sim/SimCompression.h"

#include "tools/exchange-sim/SimWire.h"

#include <bzlib.h>
#include <zlib.h>

namespace exsim {

namespace {

// Z_BUF_ERROR only says that a call could make no progress, which the loops below can meet at a
// chunk boundary, so it passes. Positive codes such as Z_STREAM_END and Z_NEED_DICT pass too and
// are left to the caller.
void Check(int rc, const char* what) {
  if (rc < 0 && rc != Z_BUF_ERROR)
    throw ProtocolError(std::string("zlib error ") + std::to_string(rc) + " in " + what);
}

std::string RunDeflate(z_stream& z, std::string_view body, int flush) {
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  z.avail_in = static_cast<uInt>(body.size());
  char chunk[16384];
  // A full output chunk means deflate may hold more, so it is called again with the same flush;
  // with Z_FINISH the loop runs until Z_STREAM_END.
  do {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    const int rc = deflate(&z, flush);
    Check(rc, "deflate");
    out.append(chunk, sizeof chunk - z.avail_out);
    if (rc == Z_STREAM_END)
      break;
  } while (z.avail_out == 0 || z.avail_in > 0 || (flush == Z_FINISH));
  return out;
}

// The output grows with what inflate produces, never to the announced length up front: a
// request may announce far more than its few compressed bytes give.
std::string RunInflate(z_stream& z, std::string_view data, size_t expected, bool wholeStream) {
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  char chunk[16384];
  int rc = Z_OK;
  bool beyond = false;
  do {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, wholeStream ? Z_FINISH : Z_SYNC_FLUSH);
    Check(rc, "inflate");
    const size_t produced = sizeof chunk - z.avail_out;
    // Tested before the append, so `out` does not grow past `expected`.
    beyond = out.size() + produced > expected;
    if (!beyond)
      out.append(chunk, produced);
  } while (!beyond && rc == Z_OK && z.avail_out == 0);
  if (beyond || out.size() != expected || z.avail_in != 0 || (wholeStream && rc != Z_STREAM_END))
    throw ProtocolError("compressed body does not give " + std::to_string(expected) + " bytes");
  return out;
}

} // namespace

struct DeflateStream::State {
  z_stream z{};
};

DeflateStream::DeflateStream() : fState(std::make_unique<State>()) {
  // -15 selects raw deflate with a 32 KB window, without header or checksum; InflateStream has to
  // use the same figure.
  Check(deflateInit2(&fState->z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), "deflateInit2");
}

DeflateStream::~DeflateStream() {
  deflateEnd(&fState->z);
}

std::string DeflateStream::Compress(std::string_view body) {
  return RunDeflate(fState->z, body, Z_SYNC_FLUSH);
}

struct InflateStream::State {
  z_stream z{};
};

InflateStream::InflateStream() : fState(std::make_unique<State>()) {
  Check(inflateInit2(&fState->z, -15), "inflateInit2");
}

InflateStream::~InflateStream() {
  inflateEnd(&fState->z);
}

std::string InflateStream::Decompress(std::string_view chunk, size_t expected) {
  return RunInflate(fState->z, chunk, expected, false);
}

std::string ZlibCompress(std::string_view body, std::string_view dictionary) {
  z_stream z{};
  Check(deflateInit(&z, Z_DEFAULT_COMPRESSION), "deflateInit");
  std::string out;
  try {
    // The dictionary has to be set after deflateInit and before the first deflate call.
    if (!dictionary.empty())
      Check(deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()),
                                 static_cast<uInt>(dictionary.size())),
            "deflateSetDictionary");
    out = RunDeflate(z, body, Z_FINISH);
  } catch (...) {
    deflateEnd(&z);
    throw;
  }
  deflateEnd(&z);
  return out;
}

std::string ZlibDecompress(std::string_view data, size_t expected) {
  z_stream z{};
  Check(inflateInit(&z), "inflateInit");
  std::string out;
  try {
    // No dictionary is supplied here: a stream that asks for one stops with Z_NEED_DICT instead of
    // Z_STREAM_END, and RunInflate throws.
    out = RunInflate(z, data, expected, true);
  } catch (...) {
    inflateEnd(&z);
    throw;
  }
  inflateEnd(&z);
  return out;
}

std::string GzipCompress(std::string_view body) {
  z_stream z{};
  // 15 + 16 asks zlib for a gzip wrapper round a 32 KB window.
  Check(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY),
        "deflateInit2");
  std::string out;
  try {
    out = RunDeflate(z, body, Z_FINISH);
  } catch (...) {
    deflateEnd(&z);
    throw;
  }
  deflateEnd(&z);
  return out;
}

std::string Bzip2Compress(std::string_view body) {
  // Room for bzip2's worst case, 1% and 600 bytes of growth: 10000 bytes get a buffer of 10700.
  // The call then sets `size` to the length used.
  unsigned int size = static_cast<unsigned int>(body.size() + body.size() / 100 + 600);
  std::string out(size, '\0');
  const int rc = BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(body.data()),
                                          static_cast<unsigned int>(body.size()), 9, 0, 0);
  if (rc != BZ_OK)
    throw ProtocolError("bzip2 error " + std::to_string(rc));
  out.resize(size);
  return out;
}

std::string Bzip2Decompress(std::string_view data, size_t expected) {
  // The spare byte exposes a body that is too long: with 100 expected, 101 bytes come back as size
  // 101 and fail the test below.
  unsigned int size = static_cast<unsigned int>(expected + 1);
  std::string out(size, '\0');
  const int rc = BZ2_bzBuffToBuffDecompress(out.data(), &size, const_cast<char*>(data.data()),
                                            static_cast<unsigned int>(data.size()), 0, 0);
  if (rc != BZ_OK || size != expected)
    throw ProtocolError("bzip2 body does not give " + std::to_string(expected) + " bytes");
  out.resize(size);
  return out;
}

} // namespace exsim
