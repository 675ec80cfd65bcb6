#pragma once
// A seedable uniform random source. `Random::Shared()` is the process-wide one (seeded from the system at start,
// re-seedable for tests; main thread only); `Random::ForThisThread()` serves draws that may happen on any thread
// (identifiers) without a lock. Make your own instance where a sequence must be reproducible on its own.

#include <cstdint>
#include <random>

namespace plotwave::platform {

class Random {
public:
    // Seeded from the system's entropy source.
    Random();
    explicit Random(uint64_t seed) { Seed(seed); }

    void Seed(uint64_t seed) { engine_.seed(seed); }

    // Uniform integer in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);
    // Uniform float in [min, max] (both ends can occur); min when max < min.
    float Range(float min, float max);
    // Uniform float in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }
    // 64 uniform random bits.
    uint64_t NextBits() { return engine_(); }

    static Random& Shared();
    // One instance per thread, seeded from the system's entropy source when the thread first asks.
    static Random& ForThisThread();

private:
    std::mt19937_64 engine_;
};

}  // namespace plotwave::platform
