#pragma once
// Counts every allocation made through operator new in a benchmark program, so a bench can
// report allocations per operation beside its times. Linking tt_bench_support replaces the
// global operator new and delete; under AddressSanitizer the replacement is left out (its
// allocator checks that blocks are freed the way they were allocated) and the count stays 0.

#include <cstdint>

namespace tt_bench {

// Allocations through operator new since the program started.
int64_t AllocationCount();

// Whether this build counts them (false under AddressSanitizer).
bool CountsAllocations();

} // namespace tt_bench
