/*
 * Poses a skeleton from its animation and turns each slot into a mesh. AdvanceTime drives it all:
 * it moves the player's clock, ApplyAnimation resets bones and slots to their setup values and
 * lays the timelines over them, Compose builds the bone matrices, and BuildMesh reads those
 * matrices to place vertices. Bones, slots and displays are linked by raw pointers, so the
 * armature holds the owning data sets and atlases for as long as it lives. Matrices stay in the
 * files' y-down space; the sign is flipped only when globals and vertices are written.
 */
#include "platform/skeleton/dragonbones/Armature.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace plotwave::platform::dragonbones {

// ---- bones ----------------------------------------------------------------------------------------

void Bone::Compose() {
    // Works on a copy, so the offset is not added to pose_ again when Compose runs more than once
    // for the same pose.
    Transform2D local = pose_;
    if (offsetMode == OffsetMode::Additive) {
        local.x += offset.x;
        local.y += offset.y;
        local.rotation += offset.rotation;
    }
    const Matrix2D m = local.ToMatrix();
    matrix_ = parent_ ? parent_->matrix_ * m : m;
    global_.x = matrix_.tx;
    global_.y = -matrix_.ty;
    // Negated because the y axis flips: a matrix with a = 0 and b = 1 gives a quarter turn of
    // +pi/2 in the files' space and -pi/2 here.
    global_.rotation = -std::atan2(matrix_.b, matrix_.a);
    // Scales are lengths of the matrix columns and so not negative; a mirrored bone shows its
    // mirroring only in matrix_.
    global_.scaleX = std::sqrt(matrix_.a * matrix_.a + matrix_.b * matrix_.b);
    global_.scaleY = std::sqrt(matrix_.c * matrix_.c + matrix_.d * matrix_.d);
}

void Bone::UpdateGlobalTransform() {
    // Parents first: the chain is walked from the root down (parents are always earlier, so it ends).
    Bone* chain[kMaxBones];
    size_t n = 0;
    // Only this bone and its ancestors are refreshed, from the poses they already have. Children
    // and slot meshes keep their old state until the next AdvanceTime.
    for (Bone* b = this; b && n < kMaxBones; b = b->parent_) chain[n++] = b;
    while (n > 0) chain[--n]->Compose();
}

// ---- slots ----------------------------------------------------------------------------------------

const DisplayData* Slot::CurrentDisplay() const {
    if (displayIndex_ < 0 || static_cast<size_t>(displayIndex_) >= displays_.size()) return nullptr;
    return displays_[static_cast<size_t>(displayIndex_)].display;
}

void Slot::BuildMesh() {
    SlotMesh& m = mesh_;
    // Clearing keeps the capacity, so rebuilding a mesh of the same size needs no new memory. The
    // version goes up even if the slot ends up empty, so a reader can tell that earlier geometry
    // is gone.
    m.positions.clear();
    m.uvs.clear();
    m.colors.clear();
    m.indices.clear();
    m.material = nullptr;
    m.bounds = {};
    ++m.version;
    if (displayIndex_ < 0 || static_cast<size_t>(displayIndex_) >= displays_.size()) return;
    const Entry& e = displays_[static_cast<size_t>(displayIndex_)];
    if (!e.display || !e.region || !e.atlas || e.display->kind == DisplayKind::Other) return;
    const DisplayData& d = *e.display;
    const SubTextureData& r = *e.region;
    const float aw = e.atlas->width, ah = e.atlas->height;
    // Converts atlas pixels to the files' units: at an atlas scale of 0.5 the unit is 2, and a
    // region 100 pixels wide is drawn 200 wide.
    const float unit = e.atlas->scale > 0 ? 1 / e.atlas->scale : 1;
    // Texture coordinates of a point (s, t) in 0..1 over the region as displayed (t down); v = 0 at the bottom.
    auto uv = [&](float s, float t) -> Vector2 {
        if (aw < 1 || ah < 1) return {0, 0};
        float px, py;
        if (r.rotated) {  // turned clockwise in the picture: the displayed left edge is the stored top edge
            // Width and height are those of the displayed picture, so the stored block is height
            // across and width down. With x 10, y 20, width 30 and height 40, the displayed top
            // left (0, 0) is read at (50, 20) and the top right (1, 0) at (50, 50).
            px = r.x + (1 - t) * r.height;
            py = r.y + s * r.width;
        } else {
            px = r.x + s * r.width;
            py = r.y + t * r.height;
        }
        return {px / aw, 1 - py / ah};
    };
    const Matrix2D& bone = bone_->GlobalMatrix();
    auto emit = [&](Vector2 file, Vector2 texture) {
        const Vector3 p{file.x, -file.y, 0};
        // The first point replaces the cleared bounds, so the box encloses the vertices alone and
        // not the origin as well.
        if (m.positions.empty()) m.bounds = {p, {}};
        else m.bounds.Encapsulate(p);
        m.positions.push_back(p);
        m.uvs.push_back(texture);
        m.colors.push_back(color);
    };
    if (d.kind == DisplayKind::Image) {
        const Matrix2D place = bone * d.transform.ToMatrix();
        const float fw = (r.frameWidth > 0 ? r.frameWidth : r.width) * unit;
        const float fh = (r.frameHeight > 0 ? r.frameHeight : r.height) * unit;
        // The pivot is a fraction of the full frame, while the quad covers only the stored region
        // within it. With unit 1, pivot 0.5, frame width 100, frameX -10 and width 60, left is -50
        // + 10 = -40 and the right edge is 20.
        const float left = -d.pivotX * fw - r.frameX * unit, top = -d.pivotY * fh - r.frameY * unit;
        const float w = r.width * unit, h = r.height * unit;
        emit(place.Apply({left, top + h}), uv(0, 1));
        emit(place.Apply({left, top}), uv(0, 0));
        emit(place.Apply({left + w, top}), uv(1, 0));
        emit(place.Apply({left + w, top + h}), uv(1, 1));
        // The corners were emitted as bottom left, top left, top right, bottom right, so both
        // triangles share the diagonal 0-2 and wind the same way.
        m.indices.insert(m.indices.end(), {0, 2, 1, 2, 0, 3});
    } else {
        // Offsets count only for the very display they were sampled for, and only at the full
        // length; otherwise the mesh is drawn undeformed. This also keeps the reads of deform_
        // below within its size.
        const bool deformed = deformFor_ == &d && deform_.size() == d.DeformLength();
        if (!d.weighted) {
            const Matrix2D place = bone * d.transform.ToMatrix();
            for (size_t v = 0; v < d.vertexCount; ++v) {
                Vector2 p{d.vertices[v * 2], d.vertices[v * 2 + 1]};
                if (deformed) {
                    p.x += deform_[v * 2];
                    p.y += deform_[v * 2 + 1];
                }
                emit(place.Apply(p), uv(d.uvs[v * 2], d.uvs[v * 2 + 1]));
            }
        } else {
            const std::vector<Bone>& bones = armature_->Bones();
            // Three cursors run through packed arrays: b over a bone count followed by that many
            // bone indices, w over x, y, weight triples, f over offset pairs. A vertex on 2 bones
            // takes 3 entries of bones, 6 numbers of vertices and 4 of deform_, so every cursor
            // must advance even for an undeformed mesh.
            size_t b = 0, w = 0, f = 0;
            for (size_t v = 0; v < d.vertexCount; ++v) {
                const int count = d.bones[b++];
                Vector2 sum{0, 0};
                for (int i = 0; i < count; ++i, w += 3, f += 2) {
                    // The index was checked against bones_ in SetSlotDisplays. Each point is local
                    // to its bone, so the display's own transform is not applied here.
                    const Matrix2D& bm = bones[static_cast<size_t>(d.bones[b++])].GlobalMatrix();
                    Vector2 p{d.vertices[w], d.vertices[w + 1]};
                    if (deformed) {
                        p.x += deform_[f];
                        p.y += deform_[f + 1];
                    }
                    const Vector2 q = bm.Apply(p);
                    sum.x += q.x * d.vertices[w + 2];
                    sum.y += q.y * d.vertices[w + 2];
                }
                emit(sum, uv(d.uvs[v * 2], d.uvs[v * 2 + 1]));
            }
        }
        m.indices.insert(m.indices.end(), d.triangles.begin(), d.triangles.end());
    }
    // Set last, so that each early return above leaves the material null and the slot draws
    // nothing.
    m.material = e.atlas->texture;
}

// ---- animation player -----------------------------------------------------------------------------

float AnimationState::CurrentTime() const {
    const float duration = data_ ? data_->duration : 0;
    if (duration <= 0) return 0;
    // Without this case a finished play would jump back to its start: at duration 2 with 3 plays,
    // time_ ends at 6 and fmod gives 0 instead of 2.
    if (IsCompleted()) return duration;
    return std::fmod(time_, duration);
}

void AnimationState::SetCurrentTime(float time) {
    const float duration = data_ ? data_->duration : 0;
    // A time that is not finite becomes 0. Plays already completed are forgotten, since the result
    // lies within the first one.
    time_ = std::isfinite(time) ? std::clamp(time, 0.0f, duration) : 0.0f;
    ++epoch_;
}

bool AnimationState::IsCompleted() const {
    if (!data_ || playTimes_ == 0) return false;
    return time_ >= data_->duration * static_cast<float>(playTimes_);
}

bool AnimationPlayer::HasAnimation(std::string_view name) const {
    return data_ && data_->FindAnimation(name) != nullptr;
}

AnimationState* AnimationPlayer::Play(std::string_view name, int playTimes) {
    const AnimationData* animation = data_ ? data_->FindAnimation(name) : nullptr;
    if (!animation) return nullptr;
    state_.data_ = animation;
    // A negative count takes the data's own; 0 is passed on and means endless.
    state_.playTimes_ = playTimes < 0 ? animation->playTimes : playTimes;
    state_.time_ = 0;
    state_.playing_ = true;
    // Lets ApplyAnimation notice a restart even when the same animation is played again and data_
    // does not change.
    ++state_.epoch_;
    return &state_;
}

// data_ stays set, so ApplyAnimation goes on posing the armature at the held time.
void AnimationPlayer::Stop() { state_.playing_ = false; }

// ---- armature -------------------------------------------------------------------------------------

Armature::Armature(std::shared_ptr<const DragonBonesData> data, const ArmatureData& armature,
                   std::vector<std::shared_ptr<TextureAtlasData>> atlases, const SkinData* skin)
    : data_(std::move(data)), armature_(&armature), atlases_(std::move(atlases)) {
    // Sized once, before any address is taken: parent_ and bone_ point into this vector, so
    // growing or reordering it later would leave them dangling.
    bones_.resize(armature.bones.size());
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        b.data_ = &armature.bones[i];
        b.parent_ = b.data_->parent >= 0 ? &bones_[static_cast<size_t>(b.data_->parent)] : nullptr;
        b.pose_ = b.data_->transform;
    }
    slots_.resize(armature.slots.size());
    drawOrder_.reserve(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        s.data_ = &armature.slots[i];
        s.bone_ = &bones_[s.data_->bone];
        s.armature_ = this;
        s.displayIndex_ = s.data_->displayIndex;
        s.color = s.data_->color;
        if (skin) SetSlotDisplays(s, skin->Displays(s.Name()), atlases_);
        drawOrder_.push_back(i);
    }
    player_.data_ = &armature;
    // No animation is chosen yet, so this composes the setup pose and builds the first meshes.
    AdvanceTime(0);
}

Bone* Armature::GetBone(std::string_view name) {
    const int i = armature_->FindBone(name);
    return i < 0 ? nullptr : &bones_[static_cast<size_t>(i)];
}

Slot* Armature::GetSlot(std::string_view name) {
    const int i = armature_->FindSlot(name);
    return i < 0 ? nullptr : &slots_[static_cast<size_t>(i)];
}

void Armature::SetSlotDisplays(Slot& slot, const std::vector<DisplayData>* displays,
                               const std::vector<std::shared_ptr<TextureAtlasData>>& atlases) {
    slot.displays_.clear();
    if (!displays) return;
    slot.displays_.reserve(displays->size());
    for (const DisplayData& d : *displays) {
        Slot::Entry e;
        // Points into the skin's own list, so the data set that owns the skin must outlive this
        // entry; the constructor and ReplaceSkin hold on to it.
        e.display = &d;
        // A weighted mesh can only follow bones of this armature's size.
        // (A skin of another data set may list meshes weighted on bones this armature lacks: they draw nothing.)
        if (d.kind == DisplayKind::Mesh && d.weighted) {
            size_t at = 0;
            for (size_t v = 0; v < d.vertexCount && e.display; ++v) {
                const int count = d.bones[at++];
                for (int i = 0; i < count; ++i) {
                    const int b = d.bones[at++];
                    // Only the display pointer is dropped. The entry itself is still added, so
                    // display indices keep matching positions in the skin's list.
                    if (b < 0 || static_cast<size_t>(b) >= bones_.size()) e.display = nullptr;
                }
            }
        }
        // The first atlas that has the path wins, so their order matters. If none has it, region
        // stays null and BuildMesh leaves the slot empty.
        for (const auto& atlas : atlases) {
            if (const SubTextureData* region = atlas ? atlas->Find(d.path) : nullptr) {
                e.region = region;
                e.atlas = atlas.get();
                break;
            }
        }
        slot.displays_.push_back(e);
    }
}

void Armature::ReplaceSkin(std::shared_ptr<const DragonBonesData> owner, const SkinData& skin,
                           const std::vector<std::shared_ptr<TextureAtlasData>>& atlases, bool isOverride,
                           const std::vector<std::string>& exclude) {
    // Earlier owners and atlases are kept as well, because slots that this skin does not touch may
    // still point into them.
    if (owner && std::find(skinOwners_.begin(), skinOwners_.end(), owner) == skinOwners_.end()) {
        skinOwners_.push_back(std::move(owner));
    }
    for (const auto& atlas : atlases) {
        if (std::find(atlases_.begin(), atlases_.end(), atlas) == atlases_.end()) atlases_.push_back(atlas);
    }
    for (Slot& slot : slots_) {
        if (std::find(exclude.begin(), exclude.end(), slot.Name()) != exclude.end()) continue;
        const std::vector<DisplayData>* displays = skin.Displays(slot.Name());
        // With isOverride set, a slot the skin does not list goes on with null displays, which
        // empties its list.
        if (!displays && !isOverride) continue;
        SetSlotDisplays(slot, displays, atlases);
        slot.deformFor_ = nullptr;
    }
}

void Armature::AttachObjects(SceneObject& object) {
    for (size_t index : drawOrder_) {
        Slot& slot = slots_[index];
        // Objects are created once, going through the slots from back to front; a later call finds
        // them present and only updates their layer.
        if (!slot.object_) slot.object_ = object.GetWorld().CreateObject(slot.Name(), &object);
        slot.object_->SetLayer(object.Layer());
    }
}

void Armature::ApplyDrawOrder(const std::vector<size_t>* order) {
    bool changed = false;
    for (size_t i = 0; i < drawOrder_.size(); ++i) {
        // An order of the wrong length is treated like no order, which also keeps (*order)[i]
        // within range.
        const size_t want = order && order->size() == drawOrder_.size() ? (*order)[i] : i;
        if (drawOrder_[i] != want) {
            drawOrder_[i] = want;
            changed = true;
        }
    }
    // Sibling indices are touched only after a real change, as this runs on every advance.
    if (!changed) return;
    for (size_t i = 0; i < drawOrder_.size(); ++i) {
        if (SceneObject* o = slots_[drawOrder_[i]].object_) o->SetSiblingIndex(i);
    }
}

void Armature::ApplyAnimation() {
    // Timeline values are relative to the setup pose. Without this reset a translation of 5 would
    // add another 5 on every advance.
    for (Bone& b : bones_) b.pose_ = b.data_->transform;
    for (Slot& s : slots_) {
        s.color = s.data_->color;
        s.deformFor_ = nullptr;
    }
    AnimationState* state = player_.State();
    if (!state) {
        ApplyDrawOrder(nullptr);
        return;
    }
    const AnimationData& anim = state->Data();
    const float time = state->CurrentTime();
    float v[4];
    for (const BoneTimelineData& t : anim.bones) {
        Transform2D& p = bones_[t.bone].pose_;
        if (!t.translate.times.empty()) {
            t.translate.Sample(time, v);
            p.x += v[0];
            p.y += v[1];
        }
        if (!t.rotate.times.empty()) {
            t.rotate.Sample(time, v);
            p.rotation += v[0];
            p.skew += v[1];
        }
        if (!t.scale.times.empty()) {
            t.scale.Sample(time, v);
            p.scaleX *= v[0];
            p.scaleY *= v[1];
        }
    }
    // Display keys apply when the key changes (or the state restarted or jumped), so a display set from outside
    // stays until the animation reaches its next key.
    const bool restarted = appliedAnimation_ != &anim || appliedEpoch_ != state->epoch_;
    // Every key found below is at least 0, so -1 differs from all of them and forces each display
    // to be applied once. The list is also resized here to match the new animation's slot
    // timelines.
    if (restarted) displayKeys_.assign(anim.slots.size(), -1);
    appliedAnimation_ = &anim;
    appliedEpoch_ = state->epoch_;
    for (size_t i = 0; i < anim.slots.size(); ++i) {
        const SlotTimelineData& t = anim.slots[i];
        Slot& slot = slots_[t.slot];
        if (!t.displayTimes.empty()) {
            const auto next = std::upper_bound(t.displayTimes.begin(), t.displayTimes.end(), time);
            // A time before the first key uses that first key. With keys at 0, 0.5 and 1 and time
            // 0.7, next is at position 2 and key is 1.
            const int key = next == t.displayTimes.begin() ? 0 : static_cast<int>(next - t.displayTimes.begin()) - 1;
            if (key != displayKeys_[i]) {
                displayKeys_[i] = key;
                slot.SetDisplayIndex(t.displayIndices[static_cast<size_t>(key)]);
            }
        }
        if (!t.color.times.empty()) {
            t.color.Sample(time, v);
            slot.color = {v[0], v[1], v[2], v[3]};
        }
    }
    const SkinData* skin = armature_->DefaultSkin();
    for (const DeformTimelineData& t : anim.deforms) {
        const std::vector<DisplayData>* displays = skin ? skin->Displays(armature_->slots[t.slot].name) : nullptr;
        if (!displays || t.display >= displays->size()) continue;
        Slot& slot = slots_[t.slot];
        const DisplayData* target = &(*displays)[t.display];
        // Compared by address with the default skin's display, so a slot showing a display from
        // another skin is not deformed. Display keys must be applied before this point, or the
        // test would see the previous display.
        if (slot.CurrentDisplay() != target) continue;
        // Sample writes stride numbers, so the buffer has to be that long first.
        slot.deform_.resize(t.keys.stride);
        t.keys.Sample(time, slot.deform_.data());
        slot.deformFor_ = target;
    }
    const std::vector<size_t>* order = anim.zOrder.At(time);
    ApplyDrawOrder(order);
}

void Armature::AdvanceTime(float dt) {
    // A stopped player or an unusable dt leaves the clock alone, but everything below still runs,
    // so new offsets and a jump in time show up even with dt 0.
    if (AnimationState* state = player_.State(); state && state->playing_ && dt > 0 && std::isfinite(dt)) {
        const float end = state->TotalTime() * static_cast<float>(state->playTimes_);
        state->time_ += dt;
        // Held exactly at the end, which is what IsCompleted tests for.
        if (state->playTimes_ != 0 && state->time_ > end) state->time_ = end;
        // A loop keeps its time small so float steps stay fine however long it plays.
        if (state->playTimes_ == 0 && state->TotalTime() > 0) state->time_ = std::fmod(state->time_, state->TotalTime());
    }
    ApplyAnimation();
    // One pass is enough because parents come before their children in bones_. Meshes wait until
    // all bones are done, since a weighted mesh can read bones other than its slot's own.
    for (Bone& b : bones_) b.Compose();
    for (Slot& s : slots_) s.BuildMesh();
}

}  // namespace plotwave::platform::dragonbones
