/*
 * Plays animations on a fixed number of tracks and blends their samples into a skeleton's bones,
 * slots and mesh offsets. Entries live in a pool sized once, and handles pair a pool index with a
 * generation, so a reused place does not answer to an old handle. Update moves the times and ends
 * cross-overs; Apply resets the pose and then lays the tracks over it in rising order. Apply reads
 * times without changing them, so it can be repeated between updates.
 */
#include "platform/skeleton/spine/AnimationState.h"

#include <algorithm>
#include <cmath>

namespace plotwave::platform::spine {
namespace {

// Brings an angle into -180..180 so that a blend turns the short way: 350 becomes -10 and -190
// becomes 170. fmod keeps the sign, hence the two corrections.
float WrapDegrees(float degrees) {
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180) degrees -= 360;
    if (degrees < -180) degrees += 360;
    return degrees;
}

}  // namespace

float TrackEntry::AnimationTime() const {
    const float duration = animation ? animation->duration : 0;
    const float time = std::max(trackTime, 0.0f);
    // With a duration of 2, a track time of 5 gives 1 when looping and 2 when not. An exact
    // multiple wraps to 0, so a loop never rests on its end time.
    if (loop && duration > 0) return std::fmod(time, duration);
    return std::min(time, duration);
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    pool_.resize(kMaxTracks * 2);  // each track holds at most two entries: no growth after this
    free_.reserve(pool_.size());
    // Filled from the highest index down, so that Acquire, which takes from the back, hands out
    // index 0 first.
    for (size_t i = pool_.size(); i-- > 0;) free_.push_back(static_cast<uint32_t>(i));
    size_t longest = 0;
    for (const Animation& a : data_->animations) {
        for (const DeformTimeline& d : a.deforms) longest = std::max(longest, d.keys.stride);
    }
    // Sized for the longest deform key in this data, so that ApplyEntry can sample any of them
    // without allocating.
    scratch_.resize(longest);
}

uint32_t AnimationState::Acquire() {
    // The list cannot be empty here, because SetAnimation first frees the track's outgoing entry
    // and a track holds at most two. The generation is left alone, as Release has already moved it
    // on.
    const uint32_t index = free_.back();
    free_.pop_back();
    pool_[index].used = true;
    pool_[index].entry = TrackEntry{};
    return index;
}

// Takes the track's own field by reference and empties it, so the track cannot keep a freed index.
// An empty field is ignored, which lets callers release without checking. After a release, handle
// {3, 1} is dead and the next user of place 3 gets {3, 2}.
void AnimationState::Release(uint32_t& index) {
    if (index == TrackEntryHandle::kNone) return;
    PoolEntry& p = pool_[index];
    p.used = false;
    ++p.generation;  // outstanding handles read as gone
    free_.push_back(index);
    index = TrackEntryHandle::kNone;
}

TrackEntryHandle AnimationState::SetAnimation(size_t track, std::string_view name, bool loop, std::string* error) {
    const Animation* animation = data_->FindAnimation(name);
    if (!animation) {
        if (error) *error = "Animation not found: " + std::string(name);
        return {};
    }
    if (track >= kMaxTracks) {
        if (error) *error = "Track " + std::to_string(track) + " is past the last track (" +
                            std::to_string(kMaxTracks - 1) + ")";
        return {};
    }
    return SetAnimation(track, *animation, loop);
}

// The entry keeps a pointer to the animation, so it must outlive the entry; it should come from
// this state's data, which is kept alive here and set the scratch size.
TrackEntryHandle AnimationState::SetAnimation(size_t track, const Animation& animation, bool loop) {
    if (track >= kMaxTracks) return {};
    Track& t = tracks_[track];
    Release(t.from);  // a cross-over still running is cut short
    // With A fading into B, setting C drops A at once and fades from B. B keeps advancing while it
    // fades out.
    t.from = t.current;
    t.current = Acquire();
    TrackEntry& e = pool_[t.current].entry;
    e.animation = &animation;
    e.track = track;
    e.loop = loop;
    return {t.current, pool_[t.current].generation};
}

TrackEntry* AnimationState::Get(TrackEntryHandle handle) {
    if (handle.index >= pool_.size()) return nullptr;
    PoolEntry& p = pool_[handle.index];
    return p.used && p.generation == handle.generation ? &p.entry : nullptr;
}

const TrackEntry* AnimationState::Get(TrackEntryHandle handle) const {
    return const_cast<AnimationState*>(this)->Get(handle);
}

TrackEntryHandle AnimationState::GetCurrent(size_t track) const {
    if (track >= kMaxTracks || tracks_[track].current == TrackEntryHandle::kNone) return {};
    const uint32_t index = tracks_[track].current;
    return {index, pool_[index].generation};
}

void AnimationState::ClearTrack(size_t track) {
    if (track >= kMaxTracks) return;
    Release(tracks_[track].from);
    Release(tracks_[track].current);
}

void AnimationState::ClearTracks() {
    for (size_t i = 0; i < kMaxTracks; ++i) ClearTrack(i);
}

void AnimationState::Update(float dt) {
    for (Track& t : tracks_) {
        if (t.current == TrackEntryHandle::kNone) continue;
        TrackEntry& e = pool_[t.current].entry;
        e.trackTime += dt * e.timeScale;
        if (t.from == TrackEntryHandle::kNone) continue;
        TrackEntry& from = pool_[t.from].entry;
        from.trackTime += dt * from.timeScale;
        // Mix time is not scaled, so a cross-over lasts mixDuration seconds whatever the entry's
        // time scale.
        e.mixTime += dt;
        // With the default mixDuration of 0 the old entry goes at the next update, which leaves
        // the caller time to set a duration through the handle first.
        if (e.mixTime >= e.mixDuration) Release(t.from);
    }
}

void AnimationState::Apply(Skeleton& skeleton) {
    // ApplyEntry adds to the values it finds, so without this reset track 0 would pile up from one
    // call to the next.
    skeleton.SetBonesToSetupPose();
    std::vector<Slot>& slots = skeleton.Slots();
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].color = skeleton.Data().slots[i].color;
        slots[i].deformFor = nullptr;  // keeps the offsets' storage
    }
    for (size_t i = 0; i < kMaxTracks; ++i) {
        const Track& t = tracks_[i];
        if (t.current == TrackEntryHandle::kNone) continue;
        const TrackEntry& e = pool_[t.current].entry;
        // The incoming entry's share: 0.05 s into a 0.2 s mix gives 0.25, and the outgoing entry
        // gets 0.75. A mix without length counts as finished, which also avoids dividing by zero.
        const float alpha = t.from == TrackEntryHandle::kNone || e.mixDuration <= 0
                                ? 1.0f
                                : std::clamp(e.mixTime / e.mixDuration, 0.0f, 1.0f);
        const bool fromSetup = i == 0;
        if (t.from != TrackEntryHandle::kNone && alpha < 1) {
            ApplyEntry(skeleton, pool_[t.from].entry, 1 - alpha, fromSetup);
        }
        // Track 0 sums weighted offsets from the setup pose, so the outgoing and incoming entries add up to a
        // cross-fade; higher tracks blend over what lies below them.
        ApplyEntry(skeleton, e, alpha, fromSetup);
    }
}

void AnimationState::ApplyEntry(Skeleton& skeleton, const TrackEntry& entry, float weight, bool fromSetup) {
    const Animation& anim = *entry.animation;
    const float time = entry.AnimationTime();
    const SkeletonData& data = skeleton.Data();
    std::vector<Bone>& bones = skeleton.Bones();
    std::vector<Slot>& slots = skeleton.Slots();
    // Track 0: value += (sample - setup) * weight. Higher tracks: value += (sample - value) * weight.
    auto blend = [&](float& value, float setup, float sampled) {
        // With setup 0, outgoing 10, incoming 20 and alpha 0.25, track 0 gives 7.5 + 5 = 12.5. On
        // a higher track over 0, the outgoing entry gives 7.5 and the incoming one then moves it a
        // quarter of the way to 20, to 10.625.
        value += (sampled - (fromSetup ? setup : value)) * weight;
    };
    float v[4];
    for (const BoneTimeline& t : anim.bones) {
        if (t.keys.times.empty()) continue;
        Bone& bone = bones[t.bone];
        const BoneData& setup = data.bones[t.bone];
        t.keys.Sample(time, v);
        switch (t.property) {
            case BoneProperty::Rotate:
                // The key is an offset from the setup rotation, so track 0 adds it unwrapped and
                // turns beyond 180 degrees survive. Higher tracks blend between two absolute
                // angles and take the short way: from -170 to 170 is -20, not 340.
                if (fromSetup) bone.rotation += v[0] * weight;
                else bone.rotation += WrapDegrees(setup.rotation + v[0] - bone.rotation) * weight;
                break;
            case BoneProperty::Translate:
                blend(bone.x, setup.x, setup.x + v[0]);
                blend(bone.y, setup.y, setup.y + v[1]);
                break;
            case BoneProperty::Scale:
                // Scale keys are factors: a setup scale of 2 and a key of 1.5 sample to 3, which
                // at weight 0.5 on track 0 gives 2.5.
                blend(bone.scaleX, setup.scaleX, setup.scaleX * v[0]);
                blend(bone.scaleY, setup.scaleY, setup.scaleY * v[1]);
                break;
            case BoneProperty::Shear:
                blend(bone.shearX, setup.shearX, setup.shearX + v[0]);
                blend(bone.shearY, setup.shearY, setup.shearY + v[1]);
                break;
        }
    }
    for (const SlotColorTimeline& t : anim.colors) {
        if (t.keys.times.empty()) continue;
        Slot& slot = slots[t.slot];
        const Color setup = data.slots[t.slot].color;
        t.keys.Sample(time, v);
        // Colour keys hold whole colours rather than offsets, so the sample goes in as it is.
        blend(slot.color.r, setup.r, v[0]);
        blend(slot.color.g, setup.g, v[1]);
        blend(slot.color.b, setup.b, v[2]);
        blend(slot.color.a, setup.a, v[3]);
    }
    // At exactly 0.5 both entries of a cross-over pass, and the incoming one wins because it is
    // applied last.
    if (weight >= 0.5f) {  // stepped values follow the stronger entry
        for (const SlotAttachmentTimeline& t : anim.attachments) {
            if (t.times.empty()) continue;
            if (time < t.times.front()) {
                // Before the first key, track 0 puts the setup attachment back, since Apply does
                // not reset attachments; higher tracks leave what is shown.
                if (fromSetup) skeleton.SetAttachment(t.slot, data.slots[t.slot].attachmentName);
                continue;
            }
            // Finds the last key at or before the time: with keys at 0, 0.5 and 1, time 0.5 gives
            // 2 - 1 = 1. The check above keeps the subtraction from going below zero.
            const size_t key =
                static_cast<size_t>(std::upper_bound(t.times.begin(), t.times.end(), time) - t.times.begin()) - 1;
            skeleton.SetAttachment(t.slot, t.names[key]);
        }
        const DrawOrderTimeline& order = anim.drawOrder;
        if (!order.times.empty()) {
            std::vector<size_t>& drawOrder = skeleton.DrawOrder();
            if (time >= order.times.front()) {
                const size_t key = static_cast<size_t>(std::upper_bound(order.times.begin(), order.times.end(), time) -
                                                       order.times.begin()) - 1;
                const std::vector<size_t>& keyed = order.orders[key];
                // An empty order stands for the setup order, in which each place holds its own
                // index.
                for (size_t i = 0; i < drawOrder.size(); ++i) drawOrder[i] = keyed.empty() ? i : keyed[i];
            } else if (fromSetup) {
                for (size_t i = 0; i < drawOrder.size(); ++i) drawOrder[i] = i;
            }
        }
    }
    for (const DeformTimeline& t : anim.deforms) {
        Slot& slot = slots[t.slot];
        // Offsets fit only the mesh they were keyed for, so this runs after the attachment step
        // and skips a slot showing something else.
        if (slot.attachment != t.attachment || t.keys.times.empty()) continue;
        const size_t n = t.keys.stride;
        float* sampled = scratch_.data();
        t.keys.Sample(time, sampled);
        // Apply clears deformFor, so the first deform of a slot in each pass starts from zeros and
        // later entries for the same mesh blend onto it.
        const bool fresh = slot.deformFor != t.attachment || slot.deform.size() != n;
        if (fresh) {
            slot.deform.assign(n, 0.0f);  // grows once per slot and mesh size
            slot.deformFor = t.attachment;
        }
        for (size_t i = 0; i < n; ++i) {
            float& value = slot.deform[i];
            // Deform keys are offsets from the setup vertices, so the setup value here is 0.
            value += (sampled[i] - (fromSetup ? 0.0f : value)) * weight;
        }
    }
}

}  // namespace plotwave::platform::spine
