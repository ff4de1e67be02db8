/*
 * Prints a failed check to stderr, then aborts.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz expectation failed: %s\n", what);
  // Abort skips the atexit handlers.
  std::abort();
}

} // namespace fuzz
