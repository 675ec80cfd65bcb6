#pragma once
// Fakes for the particle engine's tests: a scripted random source, a fixed sprite and a spawner that records
// what it was asked to start. The runtime's tests reuse them.

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "particles/IParticleSprite.h"
#include "particles/Particle.h"
#include "particles/ParticleEffectBase.h"
#include "particles/ParticleRandom.h"

namespace plotwave::particles::testing {

// Each float draw takes the next scripted fraction f (0 once the script has run out) and gives a + (b - a) * f;
// each integer draw takes the next scripted offset from min (0 once run out), kept below maxExclusive. Every draw's
// bounds are recorded in order, so a test can check which draws were made and in what order.
class ScriptedRandom final : public ParticleRandom {
public:
    struct Draw {
        float a;
        float b;
        friend bool operator==(const Draw&, const Draw&) = default;
    };

    ScriptedRandom& Then(float fraction) {
        fractions_.push_back(fraction);
        return *this;
    }
    ScriptedRandom& ThenInt(int32_t offset) {
        offsets_.push_back(offset);
        return *this;
    }

    float Range(float a, float b) override {
        floatDraws.push_back({a, b});
        float f = 0;
        if (!fractions_.empty()) {
            f = fractions_.front();
            fractions_.pop_front();
        }
        return a + (b - a) * f;
    }

    int32_t Range(int32_t min, int32_t maxExclusive) override {
        intDraws.emplace_back(min, maxExclusive);
        if (maxExclusive <= min) return min;
        int32_t offset = 0;
        if (!offsets_.empty()) {
            offset = offsets_.front();
            offsets_.pop_front();
        }
        return min + offset < maxExclusive ? min + offset : maxExclusive - 1;
    }

    std::vector<Draw> floatDraws;
    std::vector<std::pair<int32_t, int32_t>> intDraws;

private:
    std::deque<float> fractions_;
    std::deque<int32_t> offsets_;
};

// A 10 x 20 frame at (1, 2) that ignores time.
class FakeSprite final : public IParticleSprite {
public:
    std::array<platform::Vector2, 4> GetVertices() const override { return {{{-5, 10}, {5, 10}, {5, -10}, {-5, -10}}}; }
    std::array<platform::Vector2, 4> GetUVs(float) const override { return {{{1, 22}, {11, 22}, {11, 2}, {1, 2}}}; }
    platform::Vector4 GetQuad() const override { return {5, 10, 0, 0}; }
    platform::Vector4 GetFrameRect(float, bool& rotated) const override {
        rotated = false;
        return {10, 20, 1, 2};
    }
};

// A driver that only counts what is done to it.
class RecordingDriver final : public ParticleEffectBase {
public:
    explicit RecordingDriver(BundleData::Spawn record) : spawnedBy(std::move(record)) {}
    void Begin(const SpawnFunction&) override { ++begins; }
    void Update(float, std::vector<Particle>&, const SpawnFunction&) override { ++updates; }

    BundleData::Spawn spawnedBy;
    int begins = 0;
    int updates = 0;
};

// The spawn function of a test: records every request and starts a RecordingDriver for types 0 and 1 (as the
// effect does for emitters and sequences), nothing for other types.
class RecordingSpawner {
public:
    SpawnFunction Function() {
        return [this](const BundleData::Spawn& record) -> std::shared_ptr<ParticleEffectBase> {
            requests.push_back(record);
            if (record.type != 0 && record.type != 1) return nullptr;
            auto driver = std::make_shared<RecordingDriver>(record);
            driver->adoptRotation = record.adoptRotation;
            driver->startRotation = driver->rotation;
            drivers.push_back(driver);
            return driver;
        };
    }

    // The ids of the requests, in order.
    std::vector<int32_t> RequestedIds() const {
        std::vector<int32_t> ids;
        for (const auto& r : requests) ids.push_back(r.id);
        return ids;
    }

    std::vector<BundleData::Spawn> requests;
    std::vector<std::shared_ptr<RecordingDriver>> drivers;
};

inline BundleData::Spawn SpawnOf(int32_t id, int32_t type = 0, bool adoptRotation = false) {
    BundleData::Spawn s;
    s.type = type;
    s.id = id;
    s.adoptRotation = adoptRotation;
    return s;
}

}  // namespace plotwave::particles::testing
