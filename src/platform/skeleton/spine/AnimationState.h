#pragma once
// AnimationState: tracks of animations applied to a Skeleton. Each track plays one entry; setting a new one on a
// busy track crosses over from the old one during the new entry's mix duration. Track 0 poses from the setup
// pose; every higher track is laid over the tracks below it, for the bones and slots it keys.
//
// Entries are handed out as handles (TrackEntryHandle): Get gives the entry while it is still on its track (as the
// current entry or the one being mixed out) and null once it was replaced and mixed out, or cleared.
//
//     AnimationState state(data);
//     TrackEntryHandle walk = state.SetAnimation(0, "walk", true, &error);
//     state.Get(walk)->mixDuration = 0.2f;
//     state.Update(dt);            // advances every track
//     state.Apply(skeleton);       // poses the skeleton's bones and slots
//     skeleton.UpdateWorldTransform();

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/skeleton/spine/Skeleton.h"
#include "platform/skeleton/spine/SkeletonData.h"

namespace plotwave::platform::spine {

struct TrackEntryHandle {
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    uint32_t index = kNone;
    uint32_t generation = 0;
    explicit operator bool() const { return index != kNone; }
    friend bool operator==(TrackEntryHandle, TrackEntryHandle) = default;
};

struct TrackEntry {
    const Animation* animation = nullptr;
    size_t track = 0;
    bool loop = false;
    float mixDuration = 0;  // seconds to cross over from the entry it replaced
    float timeScale = 1;    // multiplies the time the entry advances by
    float trackTime = 0;    // seconds played, scaled
    float mixTime = 0;      // seconds since it replaced the previous entry
    // The animation's local time: wrapped while looping, held at the end otherwise.
    float AnimationTime() const;
};

class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);

    // Starts the animation on `track` (0 .. kMaxTracks - 1). An empty handle, with `error` set, for an unknown
    // name or a track out of range; the track is then unchanged.
    TrackEntryHandle SetAnimation(size_t track, std::string_view name, bool loop, std::string* error);
    TrackEntryHandle SetAnimation(size_t track, const Animation& animation, bool loop);
    // The entry of a handle, or null when it is no longer on its track.
    TrackEntry* Get(TrackEntryHandle handle);
    const TrackEntry* Get(TrackEntryHandle handle) const;
    // The current entry of a track; empty for an empty or out-of-range track.
    TrackEntryHandle GetCurrent(size_t track) const;
    void ClearTracks();
    void ClearTrack(size_t track);

    // Advances every entry by `dt` seconds (times their time scale) and ends finished cross-overs.
    void Update(float dt);
    // Poses `skeleton` (built from the same data): bones, slot colours and deforms start from the setup pose, then
    // every track in order; attachments and draw order change only where a track keys them.
    void Apply(Skeleton& skeleton);

private:
    struct PoolEntry {
        TrackEntry entry;
        uint32_t generation = 1;
        bool used = false;
    };
    struct Track {
        uint32_t current = TrackEntryHandle::kNone;
        uint32_t from = TrackEntryHandle::kNone;  // being mixed out
    };

    uint32_t Acquire();
    void Release(uint32_t& index);
    void ApplyEntry(Skeleton& skeleton, const TrackEntry& entry, float weight, bool fromSetup);

    std::shared_ptr<const SkeletonData> data_;
    std::vector<PoolEntry> pool_;
    std::vector<uint32_t> free_;
    std::array<Track, kMaxTracks> tracks_{};
    std::vector<float> scratch_;  // one deform key's values
};

}  // namespace plotwave::platform::spine
