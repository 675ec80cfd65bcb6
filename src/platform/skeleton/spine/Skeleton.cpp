/*
 * Turns a skeleton's local bone poses into world matrices, adjusts them with IK and transform
 * constraints, and flattens the visible attachments into one triangle mesh. Local values pass
 * through UpdateBone into the world fields of bones_, which the constraints then change and
 * BuildMesh reads. One pass in index order is enough because a parent has a lower index than its
 * children. After a pose edit, UpdateWorldTransform has to run before BuildMesh, or the mesh shows
 * the earlier world transforms.
 */
#include "platform/skeleton/spine/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Math.h"

namespace plotwave::platform::spine {
namespace {

// fmod leaves a value within one turn of zero, so a single correction brings it to -pi..pi. Angle
// differences pass through here so that a mix takes the short way round: 340 degrees becomes -20,
// and half of that is -10, not 170.
float WrapRadians(float r) {
    constexpr float kPi = 3.14159265358979323846f;
    r = std::fmod(r, 2 * kPi);
    if (r > kPi) r -= 2 * kPi;
    if (r < -kPi) r += 2 * kPi;
    return r;
}

}  // namespace

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    // These run parallel to the data's vectors, so a bone or slot index fits both. dirty_ is
    // scratch space for UpdateDescendants, sized once so that updates need not allocate.
    bones_.resize(data_->bones.size());
    slots_.resize(data_->slots.size());
    dirty_.resize(data_->bones.size());
    drawOrder_.reserve(data_->slots.size());
    for (size_t i = 0; i < data_->ikConstraints.size(); ++i) {
        constraints_.push_back({true, i, data_->ikConstraints[i].order});
    }
    for (size_t i = 0; i < data_->transformConstraints.size(); ++i) {
        constraints_.push_back({false, i, data_->transformConstraints[i].order});
    }
    // Both kinds share one order. On a tie the stable sort keeps insertion order, so IK runs
    // before transform constraints.
    std::stable_sort(constraints_.begin(), constraints_.end(),
                     [](const ConstraintRef& p, const ConstraintRef& q) { return p.order < q.order; });
    SetToSetupPose();
    UpdateWorldTransform();
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

// Resets the local values alone; the world fields keep the previous pose until
// UpdateWorldTransform runs.
void Skeleton::SetBonesToSetupPose() {
    for (size_t i = 0; i < bones_.size(); ++i) {
        const BoneData& d = data_->bones[i];
        Bone& b = bones_[i];
        b.x = d.x;
        b.y = d.y;
        b.rotation = d.rotation;
        b.scaleX = d.scaleX;
        b.scaleY = d.scaleY;
        b.shearX = d.shearX;
        b.shearY = d.shearY;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    drawOrder_.clear();
    for (size_t i = 0; i < slots_.size(); ++i) {
        const SlotData& d = data_->slots[i];
        Slot& s = slots_[i];
        s.color = d.color;
        SetAttachment(i, d.attachmentName);
        // Clearing the owner is enough to drop the deform, as BuildMesh checks it; the buffer
        // keeps its capacity.
        s.deformFor = nullptr;
        drawOrder_.push_back(i);
    }
}

// The fallback works per slot and name, so a skin need hold just the attachments it changes.
const Attachment* Skeleton::FindAttachment(size_t slot, std::string_view name) const {
    if (skin_) {
        if (const Attachment* a = skin_->Find(slot, name)) return a;
    }
    const Skin* fallback = data_->DefaultSkin();
    return fallback ? fallback->Find(slot, name) : nullptr;
}

void Skeleton::SetAttachment(size_t slot, std::string_view name) {
    Slot& s = slots_[slot];
    s.attachmentName = name;
    s.attachment = name.empty() ? nullptr : FindAttachment(slot, name);
}

bool Skeleton::SetSkin(std::string_view name, std::string* error) {
    const Skin* skin = nullptr;
    if (!name.empty()) {
        skin = data_->FindSkin(name);
        if (!skin) {
            if (error) *error = "Skin not found: " + std::string(name);
            return false;
        }
    }
    // Has to change before the loop, because SetAttachment resolves each stored key through skin_.
    skin_ = skin;
    for (size_t i = 0; i < slots_.size(); ++i) SetAttachment(i, slots_[i].attachmentName);
    return true;
}

// ---- world transforms -----------------------------------------------------------------------------

void Skeleton::UpdateBone(size_t index) {
    // The parent's world fields have to be current, as they are read here and not refreshed. The
    // local x axis is (la, lc) and the y axis (lb, ld): rotation 90 with scale 2, 1 gives (0, 2)
    // and (-1, 0).
    const BoneData& data = data_->bones[index];
    Bone& bone = bones_[index];
    const float rx = (bone.rotation + bone.shearX) * kDegToRad;
    const float ry = (bone.rotation + 90 + bone.shearY) * kDegToRad;
    float la = std::cos(rx) * bone.scaleX, lb = std::cos(ry) * bone.scaleY;
    float lc = std::sin(rx) * bone.scaleX, ld = std::sin(ry) * bone.scaleY;
    if (data.parent < 0) {
        bone.a = la;
        bone.b = lb;
        bone.c = lc;
        bone.d = ld;
        bone.worldX = bone.x;
        bone.worldY = bone.y;
        return;
    }
    const Bone& p = bones_[static_cast<size_t>(data.parent)];
    float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
    // The position goes through the full parent matrix in each mode; the mode affects the axes
    // alone.
    bone.worldX = pa * bone.x + pb * bone.y + p.worldX;
    bone.worldY = pc * bone.x + pd * bone.y + p.worldY;
    switch (data.transformMode) {
        case TransformMode::Normal: break;
        case TransformMode::OnlyTranslation:
            bone.a = la;
            bone.b = lb;
            bone.c = lc;
            bone.d = ld;
            return;
        case TransformMode::NoRotationOrReflection: {
            // The parent's scale and shear without its rotation.
            float s = pa * pa + pc * pc;
            float prx = 0;
            if (s > 0.0001f) {
                // Rebuilds the parent's y axis at a right angle to its x axis; the absolute value
                // removes a reflection. pb holds the negated x part, hence the minus signs below.
                // A parent turned 90 degrees with scale 2, 3 has pa 0, pc 2 and s = 6 / 4 = 1.5,
                // so pb is 3 and pd 0. With prx 90, a child at rotation 0 ends with a = 3 and d =
                // 2: upright, yet still stretched.
                s = std::fabs(pa * pd - pb * pc) / s;
                pb = pc * s;
                pd = pa * s;
                prx = std::atan2(pc, pa) * kRadToDeg;
            } else {
                // A parent x axis of almost no length would make the division blow up, so it is
                // dropped and the angle comes from the y axis.
                pa = 0;
                pc = 0;
                prx = 90 - std::atan2(pd, pb) * kRadToDeg;
            }
            const float rx2 = (bone.rotation + bone.shearX - prx) * kDegToRad;
            const float ry2 = (bone.rotation + bone.shearY - prx + 90) * kDegToRad;
            la = std::cos(rx2) * bone.scaleX;
            lb = std::cos(ry2) * bone.scaleY;
            lc = std::sin(rx2) * bone.scaleX;
            ld = std::sin(ry2) * bone.scaleY;
            bone.a = pa * la - pb * lc;
            bone.b = pa * lb - pb * ld;
            bone.c = pc * la + pd * lc;
            bone.d = pc * lb + pd * ld;
            return;
        }
        case TransformMode::NoScale:
        case TransformMode::NoScaleOrReflection: {
            // The parent's rotation without its scale.
            const float cosine = std::cos(bone.rotation * kDegToRad), sine = std::sin(bone.rotation * kDegToRad);
            float za = pa * cosine + pb * sine, zc = pc * cosine + pd * sine;
            float s = std::sqrt(za * za + zc * zc);
            if (s > 0.00001f) s = 1 / s;
            za *= s;
            zc *= s;
            // Now about 1, or about 0 for a collapsed direction; it becomes the y axis length. A
            // mirrored parent has a negative determinant, which flips that axis in NoScale, while
            // NoScaleOrReflection ignores it.
            s = std::sqrt(za * za + zc * zc);
            if (data.transformMode == TransformMode::NoScale && pa * pd - pb * pc < 0) s = -s;
            const float r = 3.14159265358979323846f / 2 + std::atan2(zc, za);
            const float zb = std::cos(r) * s, zd = std::sin(r) * s;
            la = std::cos(bone.shearX * kDegToRad) * bone.scaleX;
            lb = std::cos((90 + bone.shearY) * kDegToRad) * bone.scaleY;
            lc = std::sin(bone.shearX * kDegToRad) * bone.scaleX;
            ld = std::sin((90 + bone.shearY) * kDegToRad) * bone.scaleY;
            bone.a = za * la + zb * lc;
            bone.b = za * lb + zb * ld;
            bone.c = zc * la + zd * lc;
            bone.d = zc * lb + zd * ld;
            return;
        }
    }
    bone.a = pa * la + pb * lc;
    bone.b = pa * lb + pb * ld;
    bone.c = pc * la + pd * lc;
    bone.d = pc * lb + pd * ld;
}

// Leaves the bone itself alone, so a world matrix just written by ApplyTransform survives. One
// forward pass finds the subtree: with parents -1, 0, 1, 0 and index 1, bone 2 is updated and bone
// 3 is not.
void Skeleton::UpdateDescendants(size_t index) {
    std::fill(dirty_.begin(), dirty_.end(), static_cast<unsigned char>(0));
    dirty_[index] = 1;
    for (size_t i = index + 1; i < bones_.size(); ++i) {
        const int parent = data_->bones[i].parent;
        if (parent >= 0 && dirty_[static_cast<size_t>(parent)]) {
            dirty_[i] = 1;
            UpdateBone(i);
        }
    }
}

// Starting from the local poses discards the world changes that transform constraints made last
// time. Each constraint sees the results of those before it, so their order affects the pose.
void Skeleton::UpdateWorldTransform() {
    for (size_t i = 0; i < bones_.size(); ++i) UpdateBone(i);
    for (const ConstraintRef& c : constraints_) {
        if (c.ik) ApplyIk(data_->ikConstraints[c.index]);
        else ApplyTransform(data_->transformConstraints[c.index]);
    }
}

void Skeleton::ApplyIk(const IkConstraintData& ik) {
    if (ik.mix <= 0) return;
    const Bone& target = bones_[ik.target];
    // Turns bone `index` by a world angle (radians); a reflected parent space turns the other way.
    auto turn = [&](size_t index, float worldDelta) {
        const int parent = data_->bones[index].parent;
        float sign = 1;
        if (parent >= 0) {
            const Bone& p = bones_[static_cast<size_t>(parent)];
            if (p.a * p.d - p.b * p.c < 0) sign = -1;
        }
        // The turn goes into the local rotation and stays there until the local pose is written
        // again. Wrapping comes before the mix, so a partial mix covers part of the shorter turn.
        bones_[index].rotation += WrapRadians(worldDelta) * kRadToDeg * sign * ik.mix;
        UpdateBone(index);
        UpdateDescendants(index);
    };
    const size_t first = ik.bones[0];
    if (ik.bones.size() == 1) {
        const Bone& b = bones_[first];
        // A single bone aims its x axis at the target. From 170 to -170 degrees the raw difference
        // is -340, which turn wraps to 20.
        const float current = std::atan2(b.c, b.a);
        const float wanted = std::atan2(target.worldY - b.worldY, target.worldX - b.worldX);
        turn(first, wanted - current);
        return;
    }
    const size_t second = ik.bones[1];
    const float length = data_->bones[second].length;
    {
        const Bone& p = bones_[first];
        const Bone& c = bones_[second];
        // Lengths are measured in world space so that scale counts: l1 from joint to joint, l2
        // from the child's joint to its tip.
        const float l1 = std::hypot(c.worldX - p.worldX, c.worldY - p.worldY);
        const float tipX = c.a * length + c.worldX, tipY = c.c * length + c.worldY;
        const float l2 = std::hypot(tipX - c.worldX, tipY - c.worldY);
        const float dx = target.worldX - p.worldX, dy = target.worldY - p.worldY;
        float dist = std::hypot(dx, dy);
        if (l1 > 0.0001f && dist > 0.0001f) {
            // Clamping to reachable distances keeps the triangle solvable: with lengths 3 and 4, a
            // target 10 away counts as 7 and the limb straightens. The law of cosines gives the
            // first bone's angle off the target line: at distance 5, (9 + 25 - 16) / 30 = 0.6,
            // about 53 degrees. The second clamp keeps rounding from pushing acos out of its
            // range.
            dist = std::clamp(dist, std::fabs(l1 - l2), l1 + l2);
            const float cosA = std::clamp((l1 * l1 + dist * dist - l2 * l2) / (2 * l1 * dist), -1.0f, 1.0f);
            const float bend = ik.bendPositive ? -1.0f : 1.0f;
            const float wanted = std::atan2(dy, dx) + bend * std::acos(cosA);
            // Taken along the line between the joints, since the child need not sit on the
            // parent's x axis.
            const float current = std::atan2(c.worldY - p.worldY, c.worldX - p.worldX);
            turn(first, wanted - current);
        }
    }
    // The first turn has moved the child through UpdateDescendants, so its position and axis are
    // read anew. A child of zero length has no tip to aim and is left as it is.
    const Bone& c = bones_[second];
    const float tipX = c.a * length + c.worldX, tipY = c.c * length + c.worldY;
    const float current = std::atan2(tipY - c.worldY, tipX - c.worldX);
    const float wanted = std::atan2(target.worldY - c.worldY, target.worldX - c.worldX);
    if (length > 0) turn(second, wanted - current);
}

void Skeleton::ApplyTransform(const TransformConstraintData& t) {
    const Bone& target = bones_[t.target];
    const float ta = target.a, tb = target.b, tc = target.c, td = target.d;
    for (size_t index : t.bones) {
        if (index == t.target) continue;
        Bone& bone = bones_[index];
        if (t.rotateMix != 0) {
            // This edits the world matrix and leaves the local pose alone, unlike ApplyIk. Turning
            // both axes equally keeps scale and shear: a bone at 10 degrees, a target at 90 and
            // mix 0.5 without offset give a turn of 40.
            const float r = WrapRadians(std::atan2(tc, ta) - std::atan2(bone.c, bone.a) + t.offsetRotation * kDegToRad) *
                            t.rotateMix;
            const float cosine = std::cos(r), sine = std::sin(r);
            const float a = bone.a, b = bone.b, c = bone.c, d = bone.d;
            bone.a = cosine * a - sine * c;
            bone.b = cosine * b - sine * d;
            bone.c = sine * a + cosine * c;
            bone.d = sine * b + cosine * d;
        }
        if (t.translateMix != 0) {
            // The offset is in the target's own space, so it turns and scales with the target.
            const float x = ta * t.offsetX + tb * t.offsetY + target.worldX;
            const float y = tc * t.offsetX + td * t.offsetY + target.worldY;
            bone.worldX += (x - bone.worldX) * t.translateMix;
            bone.worldY += (y - bone.worldY) * t.translateMix;
        }
        if (t.scaleMix > 0) {
            // Each axis is stretched along its own direction: length 2 against the target's 3 at
            // mix 0.5 gives k = 2.5 / 2 = 1.25. An axis near zero length is skipped to avoid
            // dividing by it.
            float s = std::sqrt(bone.a * bone.a + bone.c * bone.c);
            if (s > 0.00001f) {
                const float ts = std::sqrt(ta * ta + tc * tc);
                const float k = (s + (ts - s + t.offsetScaleX) * t.scaleMix) / s;
                bone.a *= k;
                bone.c *= k;
            }
            s = std::sqrt(bone.b * bone.b + bone.d * bone.d);
            if (s > 0.00001f) {
                const float ts = std::sqrt(tb * tb + td * td);
                const float k = (s + (ts - s + t.offsetScaleY) * t.scaleMix) / s;
                bone.b *= k;
                bone.d *= k;
            }
        }
        if (t.shearMix > 0) {
            // Compares the angle between the bone's axes with the target's. The x axis stays and
            // the y axis turns at constant length: axes 60 degrees apart against 90, at mix 1
            // without offset, turn it by 30.
            const float by = std::atan2(bone.d, bone.b);
            const float r = WrapRadians(std::atan2(td, tb) - std::atan2(tc, ta) - (by - std::atan2(bone.c, bone.a)));
            const float angle = by + (r + t.offsetShearY * kDegToRad) * t.shearMix;
            const float s = std::sqrt(bone.b * bone.b + bone.d * bone.d);
            bone.b = std::cos(angle) * s;
            bone.d = std::sin(angle) * s;
        }
        // Descendants are rebuilt from their local poses under the new matrix, which overwrites
        // world changes an earlier step made to them.
        UpdateDescendants(index);
    }
}

// ---- mesh -----------------------------------------------------------------------------------------

void Skeleton::BuildMesh(SkeletonMesh& out) const {
    out.positions.clear();
    out.uvs.clear();
    out.colors.clear();
    out.indices.clear();
    out.runs.clear();
    // Inverted limits, so the first vertex sets both ends.
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -minX, maxY = -minX;
    auto emit = [&](float x, float y, Vector2 uv, Color c) {
        out.positions.push_back({x, y, 0});
        out.uvs.push_back(uv);
        out.colors.push_back(c);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    for (size_t slotIndex : drawOrder_) {
        const Slot& slot = slots_[slotIndex];
        const Attachment* a = slot.attachment;
        if (!a) continue;
        const Bone& bone = bones_[data_->slots[slotIndex].bone];
        const Color tint = color * slot.color * a->color;
        // Skipped before emitting, so a fully transparent slot does not widen the bounds.
        if (tint.a <= 0) continue;
        // Attachment indices count from their own first vertex, and base shifts them into the
        // shared buffer: a region starting at vertex 4 emits 4, 5, 6, 6, 7, 4.
        const uint32_t base = static_cast<uint32_t>(out.positions.size());
        const uint32_t indexStart = static_cast<uint32_t>(out.indices.size());
        if (a->kind == AttachmentKind::Region) {
            for (size_t i = 0; i < 4; ++i) {
                const float x = a->offsets[i * 2], y = a->offsets[i * 2 + 1];
                emit(bone.a * x + bone.b * y + bone.worldX, bone.c * x + bone.d * y + bone.worldY, a->quadUVs[i], tint);
            }
            for (uint32_t k : {0u, 1u, 2u, 2u, 3u, 0u}) out.indices.push_back(base + k);
        } else {
            // Offsets left from another attachment, or of the wrong length, are ignored and the
            // setup vertices are used.
            const bool deformed = slot.deformFor == a && slot.deform.size() == a->DeformLength();
            const float* deform = deformed ? slot.deform.data() : nullptr;
            if (!a->weighted) {
                for (size_t v = 0; v < a->vertexCount; ++v) {
                    float x = a->vertices[v * 2], y = a->vertices[v * 2 + 1];
                    if (deform) {
                        x += deform[v * 2];
                        y += deform[v * 2 + 1];
                    }
                    emit(bone.a * x + bone.b * y + bone.worldX, bone.c * x + bone.d * y + bone.worldY, a->uvs[v], tint);
                }
            } else {
                // Three cursors walk the packed data: b over counts and bone indices, w over x, y,
                // weight triples, f over deform pairs. A vertex with two influences moves them by
                // 3, 6 and 4.
                size_t b = 0, w = 0, f = 0;
                for (size_t v = 0; v < a->vertexCount; ++v) {
                    const size_t n = static_cast<size_t>(a->bones[b++]);
                    float wx = 0, wy = 0;
                    for (size_t k = 0; k < n; ++k, w += 3, f += 2) {
                        const Bone& influence = bones_[static_cast<size_t>(a->bones[b++])];
                        float x = a->vertices[w], y = a->vertices[w + 1];
                        const float weight = a->vertices[w + 2];
                        if (deform) {
                            x += deform[f];
                            y += deform[f + 1];
                        }
                        wx += (influence.a * x + influence.b * y + influence.worldX) * weight;
                        wy += (influence.c * x + influence.d * y + influence.worldY) * weight;
                    }
                    emit(wx, wy, a->uvs[v], tint);
                }
            }
            for (uint32_t index : a->triangles) out.indices.push_back(base + index);
        }
        const uint32_t count = static_cast<uint32_t>(out.indices.size()) - indexStart;
        // Merges with the last run alone, since joining an earlier one would break the draw order:
        // pages 0, 0, 1, 0 give three runs.
        if (!out.runs.empty() && out.runs.back().page == a->page) {
            out.runs.back().indexCount += count;
        } else {
            out.runs.push_back({a->page, indexStart, count});
        }
    }
    out.bounds = out.positions.empty() ? Bounds{}
                                       : Bounds::FromMinMax({minX, minY, 0}, {maxX, maxY, 0});
    ++out.version;
}

}  // namespace plotwave::platform::spine
