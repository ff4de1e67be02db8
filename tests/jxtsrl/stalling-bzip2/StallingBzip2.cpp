// A stand-in for libbz2 whose decompression accepts every call and makes no progress: it
// neither takes input nor gives output. The readers over it must end with an error instead
// of calling it forever.

#include <bzlib.h>

extern "C" {

__attribute__((visibility("default"))) int BZ2_bzDecompressInit(bz_stream*, int, int) {
  return BZ_OK;
}

__attribute__((visibility("default"))) int BZ2_bzDecompress(bz_stream*) {
  return BZ_OK;
}

__attribute__((visibility("default"))) int BZ2_bzDecompressEnd(bz_stream*) {
  return BZ_OK;
}

__attribute__((visibility("default"))) const char* BZ2_bzlibVersion() {
  return "stalling stand-in";
}
}
