#pragma once
// Keyed values and the curves between keys, shared by the skeletal runtimes (Spine and DragonBones): a timeline
// holds its key times, `stride` values per key and the curve that leads from each key to the next. Sampling never
// reads past the arrays, whatever the time. Also the draw-order keys both formats store as slot offsets.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace plotwave::platform::skeleton {

enum class CurveType : uint8_t { Linear, Stepped, Bezier };

// How a timeline moves from one key to the next.
struct Curve {
    CurveType type = CurveType::Linear;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;  // control points of a Bezier over (0,0)-(1,1), x kept in 0..1
    // The eased fraction for the linear fraction `t` in 0..1.
    float Ease(float t) const;
};

// Keys at `times` (ascending); `values` holds `stride` numbers per key; `curves[i]` leads from key i to key i + 1.
struct CurveTimeline {
    std::vector<float> times;
    std::vector<float> values;
    std::vector<Curve> curves;
    size_t stride = 1;
    // The key index at or before `time` (0 before the first), and the eased fraction towards the next.
    size_t Locate(float time, float& fraction) const;
    // The values at `time` into out[0..stride).
    void Sample(float time, float* out) const;
};

// Draw-order keys: at each time, the slot indices in drawing order (empty: the setup order).
struct DrawOrderTimeline {
    std::vector<float> times;
    std::vector<std::vector<size_t>> orders;
    // The order in force at `time`, or null for the setup order (also before the first key).
    const std::vector<size_t>* At(float time) const;
};

// A draw-order key as both formats store it: the slots that move, in ascending slot order, each with how far it
// moves from its setup place; the other slots keep their relative order around them.
struct SlotOffset {
    long long slot = -1;  // index into the setup order
    double offset = 0;
};

enum class DrawOrderError : uint8_t { None, BadSlot, OutOfList };

// The slot indices in drawing order for `offsets` over `slotCount` slots, into `order` (reusing its storage).
// BadSlot: a slot outside the list or not after the previous one; OutOfList: a slot moved off the list or onto
// another's place.
DrawOrderError DrawOrderFromOffsets(size_t slotCount, std::span<const SlotOffset> offsets, std::vector<size_t>& order);

}  // namespace plotwave::platform::skeleton
