#pragma once
// Counts heap allocations made through operator new in this program (the replacement lives in
// AllocationCounter.cpp), so a benchmark can show that its steady state allocates nothing.

#include <cstdint>

namespace plotwave::bench {

// Allocations so far, on every thread.
uint64_t AllocationCount();

}  // namespace plotwave::bench
