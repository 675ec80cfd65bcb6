#include "platform/core/Random.h"

namespace plotwave::platform {

Random::Random() {
    std::random_device device;
    Seed((static_cast<uint64_t>(device()) << 32) ^ device());
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Rejection sampling keeps every value equally likely (no modulo bias).
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t bits;
    do {
        bits = engine_();
    } while (bits >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(bits % span));
}

float Random::Range(float min, float max) {
    if (!(max > min)) return min;
    // 24 bits over [0, 2^24] inclusive give every float step of the unit interval, ends included.
    const uint64_t bits = engine_() % ((1u << 24) + 1);
    const float t = static_cast<float>(bits) / static_cast<float>(1u << 24);
    const float value = min + (max - min) * t;
    return value > max ? max : value;
}

Random& Random::Shared() {
    static Random shared;
    return shared;
}

Random& Random::ForThisThread() {
    thread_local Random perThread;
    return perThread;
}

}  // namespace plotwave::platform
