/*
 * Lets decimal scale arithmetic take a power of ten from a table instead of computing it in a loop
 * or in floating point.
 */
#pragma once
// 10^0 .. 10^18: every power of ten a signed 64-bit integer holds, for the decimal scales.

#include <cstdint>

// The index is the exponent: kPowersOfTen[3] is 1000. Nothing here checks it, so the caller must
// keep it within 0..18; 10^19 would exceed 9223372036854775807, which is why the table ends where
// it does.
inline constexpr int64_t kPowersOfTen[19] = {1LL,
                                             10LL,
                                             100LL,
                                             1000LL,
                                             10000LL,
                                             100000LL,
                                             1000000LL,
                                             10000000LL,
                                             100000000LL,
                                             1000000000LL,
                                             10000000000LL,
                                             100000000000LL,
                                             1000000000000LL,
                                             10000000000000LL,
                                             100000000000000LL,
                                             1000000000000000LL,
                                             10000000000000000LL,
                                             100000000000000000LL,
                                             1000000000000000000LL};
