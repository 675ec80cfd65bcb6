/*
 * Turns a time into keyed values, and slot offsets into a drawing order. Sample asks Locate for
 * the key at or before the time, Locate passes the linear position between two keys through the
 * earlier key's curve, and Sample blends the two rows of values with the result. DrawOrderTimeline
 * picks a whole stored order instead, without blending.
 */
#include "platform/skeleton/curves/KeyCurve.h"

#include <algorithm>

namespace plotwave::platform::skeleton {

float Curve::Ease(float t) const {
    switch (type) {
        case CurveType::Linear: return t;
        // A fraction of 0 makes Sample copy the earlier key until the next one is reached.
        case CurveType::Stepped: return 0;
        case CurveType::Bezier: break;
    }
    // x(s) is monotonic for control x in 0..1 (clamped when read): bisect s for x(s) = t, then give y(s).
    float lo = 0, hi = 1, s = t;
    // Each round keeps the part of lo..hi that holds the answer; the fixed count bounds the cost
    // of a sample.
    for (int i = 0; i < 12; ++i) {
        const float u = 1 - s;
        const float x = 3 * u * u * s * cx1 + 3 * u * s * s * cx2 + s * s * s;
        if (x < t) lo = s; else hi = s;
        s = (lo + hi) * 0.5f;
    }
    const float u = 1 - s;
    return 3 * u * u * s * cy1 + 3 * u * s * s * cy2 + s * s * s;
}

size_t CurveTimeline::Locate(float time, float& fraction) const {
    fraction = 0;
    if (times.empty() || time <= times.front()) return 0;
    if (time >= times.back()) return times.size() - 1;
    // The returns above leave time strictly between the first and last key, so next is in
    // 1..size-1 and both neighbours exist. With times 0, 1, 3 and time 2, next is 2, key is 1 and
    // linear is 0.5.
    const size_t next = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    const size_t key = next - 1;
    const float span = times[next] - times[key];
    const float linear = span > 0 ? (time - times[key]) / span : 0;
    fraction = curves[key].Ease(linear);
    return key;
}

void CurveTimeline::Sample(float time, float* out) const {
    float fraction = 0;
    const size_t key = Locate(time, fraction);
    const float* a = values.data() + key * stride;
    if (fraction == 0 || key + 1 >= times.size()) {
        for (size_t i = 0; i < stride; ++i) out[i] = a[i];
        return;
    }
    const float* b = a + stride;
    for (size_t i = 0; i < stride; ++i) out[i] = a[i] + (b[i] - a[i]) * fraction;
}

const std::vector<size_t>* DrawOrderTimeline::At(float time) const {
    if (times.empty() || time < times.front()) return nullptr;
    const auto next = std::upper_bound(times.begin(), times.end(), time);
    const std::vector<size_t>& order = orders[static_cast<size_t>(next - times.begin()) - 1];
    return order.empty() ? nullptr : &order;
}

DrawOrderError DrawOrderFromOffsets(size_t slotCount, std::span<const SlotOffset> offsets, std::vector<size_t>& order) {
    constexpr size_t kNone = ~size_t{0};
    order.assign(slotCount, kNone);
    std::vector<size_t> unchanged;
    unchanged.reserve(slotCount);
    size_t original = 0;
    // With 4 slots and slot 0 moved by 2, place 2 gets slot 0, and slots 1, 2, 3 are unchanged;
    // filling the gaps from the back gives 1, 2, 0, 3.
    for (const SlotOffset& o : offsets) {
        if (o.slot < 0 || static_cast<unsigned long long>(o.slot) >= slotCount ||
            static_cast<size_t>(o.slot) < original) {
            return DrawOrderError::BadSlot;
        }
        while (original != static_cast<size_t>(o.slot)) unchanged.push_back(original++);
        const double target = static_cast<double>(original) + o.offset;
        // Written as a negation so that a NaN target is refused too, before the cast to an index.
        if (!(target >= 0) || target >= static_cast<double>(slotCount) || order[static_cast<size_t>(target)] != kNone) {
            return DrawOrderError::OutOfList;
        }
        order[static_cast<size_t>(target)] = original++;
    }
    while (original < slotCount) unchanged.push_back(original++);
    for (size_t i = slotCount; i-- > 0;) {
        if (order[i] != kNone) continue;
        if (unchanged.empty()) return DrawOrderError::OutOfList;
        order[i] = unchanged.back();
        unchanged.pop_back();
    }
    return DrawOrderError::None;
}

}  // namespace plotwave::platform::skeleton
