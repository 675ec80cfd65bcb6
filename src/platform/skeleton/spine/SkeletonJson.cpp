// The Spine JSON reader: SkeletonData::ReadJson and the curve helpers.
#include <algorithm>
#include <cmath>

#include "platform/codec/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/skeleton/spine/SkeletonData.h"

namespace plotwave::platform::spine {

// ---- lookups --------------------------------------------------------------------------------------

const Attachment* Skin::Find(size_t slot, std::string_view key) const {
    // An index past the skin's slot table counts as "no attachment", so callers need no range
    // check of their own. The pointer refers to the entry stored in the skin, not to a copy.
    if (slot >= attachments.size()) return nullptr;
    auto it = attachments[slot].find(key);
    return it == attachments[slot].end() ? nullptr : &it->second;
}

// A linear search whose null result also serves as the duplicate test in ReadSkin. The skin stays
// owned by `skins`, so the caller must not delete it or keep it past the SkeletonData.
const Skin* SkeletonData::FindSkin(std::string_view name) const {
    for (const auto& skin : skins) {
        if (skin->name == name) return skin.get();
    }
    return nullptr;
}

// ReadAnimation doesn't refuse repeated names. When two animations share one, the earlier one is
// returned.
const Animation* SkeletonData::FindAnimation(std::string_view name) const {
    for (const Animation& a : animations) {
        if (a.name == name) return &a;
    }
    return nullptr;
}

// While ReadBones is still running this sees just the bones read so far, and that is how a parent
// given later in the list is detected.
int SkeletonData::FindBone(std::string_view name) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int SkeletonData::FindSlot(std::string_view name) const {
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// ---- reading --------------------------------------------------------------------------------------

class SkeletonJsonReader {
public:
    // The reader fills `data` in place and holds it by reference, so `data` must outlive the
    // reader. When Read fails, `data` is left half filled and should be dropped.
    SkeletonJsonReader(SkeletonData& data, float scale) : data_(data), scale_(scale) {}

    bool Read(const JsonValue& root);
    const std::string& Error() const { return error_; }

private:
    using Object = JsonValue::Object;

    // Returns false so that a check can end with `return Fail(...)`. The first message is kept, so
    // the most specific cause, found deepest in the calls, survives if an outer caller fails as
    // well.
    bool Fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
        return false;
    }
    // The bound is applied while the value is still a double, because converting a double outside
    // float's range is undefined. A value of 1e300 becomes 1e9, which still leaves room to
    // multiply by an ordinary scale.
    static float Clamp(double v) { return static_cast<float>(std::clamp(v, -1e9, 1e9)); }
    // A missing member and one of the wrong type are treated alike: both give the fallback. So
    // "x": "5" reads as the fallback, not as 5, and raises no error.
    static float Num(const JsonValue& o, std::string_view name, float fallback) {
        const JsonValue* v = o.Find(name);
        return v && v->IsNumber() ? Clamp(v->AsNumber()) : fallback;
    }
    static std::string Str(const JsonValue& o, std::string_view name, std::string fallback = {}) {
        const JsonValue* v = o.Find(name);
        return v && v->IsString() ? v->AsString() : fallback;
    }
    static bool Bool(const JsonValue& o, std::string_view name, bool fallback) {
        const JsonValue* v = o.Find(name);
        return v && v->IsBool() ? v->AsBool() : fallback;
    }
    bool ReadColor(const JsonValue& o, std::string_view name, Color& out);
    bool BoneIndex(const JsonValue& o, std::string_view member, size_t& out, std::string_view owner);

    bool ReadBones(const JsonValue& root);
    bool ReadSlots(const JsonValue& root);
    bool ReadIk(const JsonValue& root);
    bool ReadTransformConstraints(const JsonValue& root);
    bool ReadSkins(const JsonValue& root);
    bool ReadSkin(const std::string& name, const JsonValue& attachments);
    bool ReadAttachment(const std::string& name, const JsonValue& value, size_t slot, Skin& skin);
    bool ReadMesh(const JsonValue& value, const AtlasRegion& region, Attachment& a);
    bool ReadAnimation(const std::string& name, const JsonValue& value);
    bool ReadCurve(const JsonValue& key, Curve& curve);
    // Reads the keys of an array into a curve timeline; `fill` stores one key's values.
    template <class Fill>
    bool ReadCurveKeys(const JsonValue& keys, size_t stride, CurveTimeline& out, float& duration, Fill fill);

    SkeletonData& data_;
    // Multiplies lengths and positions as they are read: bone offsets, attachment sizes, mesh
    // vertices, translate keys and deform offsets. Angles, scale factors, shears, mixes and
    // weights are stored without it.
    float scale_;
    // Empty until the first Fail; ReadJson logs it when Read returns false.
    std::string error_;
};

bool SkeletonJsonReader::ReadColor(const JsonValue& o, std::string_view name, Color& out) {
    const JsonValue* v = o.Find(name);
    // A colour is optional. Without one, `out` keeps the value the caller gave it and the call
    // still succeeds.
    if (!v || !v->IsString()) return true;
    const std::string& s = v->AsString();
    // With six digits the loop below fills three channels and alpha stays at 1. The message quotes
    // at most 16 characters, since the string can be of any length here.
    if (s.size() != 8 && s.size() != 6) return Fail("a colour is not rrggbbaa: '" + s.substr(0, 16) + "'");
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < s.size() / 2; ++i) {
        unsigned value = 0;
        for (size_t k = 0; k < 2; ++k) {
            const char c = s[i * 2 + k];
            unsigned digit = 0;
            if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
            else return Fail("a colour is not rrggbbaa: '" + s + "'");
            // Two hex digits make one byte, high digit first: "80" gives 8 * 16 + 0 = 128, and 128
            // / 255 is about 0.502.
            value = value * 16 + digit;
        }
        channels[i] = static_cast<float>(value) / 255.0f;
    }
    // Assigned after the whole string has parsed, so a bad digit leaves `out` as it was.
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

bool SkeletonJsonReader::BoneIndex(const JsonValue& o, std::string_view member, size_t& out, std::string_view owner) {
    const std::string name = Str(o, member);
    // A missing or non-string member gives an empty name. ReadBones refuses nameless bones, so the
    // lookup fails and the member is in effect required.
    const int index = data_.FindBone(name);
    if (index < 0) return Fail(std::string(owner) + " names the unknown bone '" + name + "'");
    out = static_cast<size_t>(index);
    return true;
}

bool SkeletonJsonReader::Read(const JsonValue& root) {
    if (!root.IsObject()) return Fail("the top-level value is not an object");
    if (const JsonValue* skeleton = root.Find("skeleton")) {
        data_.version = Str(*skeleton, "spine");
        // `rfind(x, 0) != 0` means "does not start with x", so "3.8.75" passes and "4.0" is
        // refused. A skeleton that states no version is let through.
        if (!data_.version.empty() && data_.version.rfind("3.7", 0) != 0 && data_.version.rfind("3.8", 0) != 0) {
            return Fail("version " + data_.version.substr(0, 32) + " is not supported (3.7 and 3.8 are)");
        }
    }
    // The order is a dependency chain, and && stops at the first failure. Slots and constraints
    // look up bones, skins look up slots and check weights against the bones, and animations look
    // up bones, slots and the meshes of skins. Moving a step forward would make valid names look
    // unknown.
    return ReadBones(root) && ReadSlots(root) && ReadIk(root) && ReadTransformConstraints(root) &&
           ReadSkins(root) && [&] {
               // Animations are optional, and the lambda lets their loop stand as the last link of
               // the && chain.
               if (const JsonValue* animations = root.Find("animations")) {
                   if (!animations->IsObject()) return Fail("'animations' is not an object");
                   for (const JsonPair& a : animations->AsObject()) {
                       if (!ReadAnimation(a.name, a.value)) return false;
                   }
               }
               return true;
           }();
}

bool SkeletonJsonReader::ReadBones(const JsonValue& root) {
    const JsonValue* bones = root.Find("bones");
    if (!bones || !bones->IsArray() || bones->Size() == 0) return Fail("there are no bones");
    // Checked before the reserve below, so the size of the list can't drive a huge allocation.
    if (bones->Size() > kMaxBones) return Fail("more than " + std::to_string(kMaxBones) + " bones");
    data_.bones.reserve(bones->Size());
    for (const JsonValue& b : bones->AsArray()) {
        BoneData bone;
        bone.name = Str(b, "name");
        if (bone.name.empty()) return Fail("a bone has no name");
        if (data_.FindBone(bone.name) >= 0) return Fail("the bone '" + bone.name + "' is given twice");
        // The parent must already be in the list, so a parent's index is lower than its child's.
        // This rules out cycles and a bone that is its own parent, and lets a single forward pass
        // handle parents before children.
        if (const JsonValue* parent = b.Find("parent"); parent && parent->IsString()) {
            bone.parent = data_.FindBone(parent->AsString());
            if (bone.parent < 0) return Fail("the bone '" + bone.name + "' has an unknown or later parent");
        } else if (!data_.bones.empty()) {
            return Fail("the bone '" + bone.name + "' has no parent; only the first bone is a root");
        }
        bone.length = Num(b, "length", 0) * scale_;
        bone.x = Num(b, "x", 0) * scale_;
        bone.y = Num(b, "y", 0) * scale_;
        bone.rotation = Num(b, "rotation", 0);
        // Scale falls back to 1, the neutral factor; the other numbers of a bone fall back to 0.
        bone.scaleX = Num(b, "scaleX", 1);
        bone.scaleY = Num(b, "scaleY", 1);
        bone.shearX = Num(b, "shearX", 0);
        bone.shearY = Num(b, "shearY", 0);
        // A mode that matches none of the names below, "normal" included, leaves transformMode at
        // the default set by BoneData.
        const std::string mode = Str(b, "transform", "normal");
        if (mode == "onlyTranslation") bone.transformMode = TransformMode::OnlyTranslation;
        else if (mode == "noRotationOrReflection") bone.transformMode = TransformMode::NoRotationOrReflection;
        else if (mode == "noScale") bone.transformMode = TransformMode::NoScale;
        else if (mode == "noScaleOrReflection") bone.transformMode = TransformMode::NoScaleOrReflection;
        data_.bones.push_back(std::move(bone));
    }
    return true;
}

bool SkeletonJsonReader::ReadSlots(const JsonValue& root) {
    const JsonValue* slots = root.Find("slots");
    // A skeleton without slots is accepted. Skins then get empty slot tables, and an entry that
    // names a slot fails.
    if (!slots) return true;
    if (!slots->IsArray()) return Fail("'slots' is not an array");
    if (slots->Size() > kMaxSlots) return Fail("more than " + std::to_string(kMaxSlots) + " slots");
    data_.slots.reserve(slots->Size());
    for (const JsonValue& s : slots->AsArray()) {
        SlotData slot;
        slot.name = Str(s, "name");
        if (slot.name.empty()) return Fail("a slot has no name");
        // Names must be unique because skins and animations refer to slots by name, and FindSlot
        // would never reach a second one.
        if (data_.FindSlot(slot.name) >= 0) return Fail("the slot '" + slot.name + "' is given twice");
        if (!BoneIndex(s, "bone", slot.bone, "the slot '" + slot.name + "'")) return false;
        if (!ReadColor(s, "color", slot.color)) return false;
        // Kept as a name and not checked here, since the skins are read after the slots.
        slot.attachmentName = Str(s, "attachment");
        data_.slots.push_back(std::move(slot));
    }
    return true;
}

bool SkeletonJsonReader::ReadIk(const JsonValue& root) {
    const JsonValue* list = root.Find("ik");
    if (!list) return true;
    if (!list->IsArray()) return Fail("'ik' is not an array");
    for (const JsonValue& c : list->AsArray()) {
        IkConstraintData ik;
        ik.name = Str(c, "name");
        // Num limits the value to ±1e9, which fits a 32-bit int, so the cast can't overflow. A
        // fraction is cut off. The list itself stays in file order; nothing here sorts by `order`.
        ik.order = static_cast<int>(Num(c, "order", 0));
        const JsonValue* bones = c.Find("bones");
        if (!bones || !bones->IsArray() || bones->Size() < 1 || bones->Size() > 2) {
            return Fail("the IK constraint '" + ik.name + "' does not name one or two bones");
        }
        for (const JsonValue& b : bones->AsArray()) {
            const int index = data_.FindBone(b.AsString());
            if (index < 0) return Fail("the IK constraint '" + ik.name + "' names an unknown bone");
            ik.bones.push_back(static_cast<size_t>(index));
        }
        // A two-bone constraint needs a direct parent and child, in that order. With bones [3, 4],
        // bone 4 must have parent 3; a grandchild or the reversed pair is refused.
        if (ik.bones.size() == 2 && data_.bones[ik.bones[1]].parent != static_cast<int>(ik.bones[0])) {
            return Fail("the IK constraint '" + ik.name + "' has a second bone that is not the first one's child");
        }
        if (!BoneIndex(c, "target", ik.target, "the IK constraint '" + ik.name + "'")) return false;
        // The mix is a blend share, so values outside 0..1 are pulled to the nearer end: 1.5
        // becomes 1.
        ik.mix = std::clamp(Num(c, "mix", 1), 0.0f, 1.0f);
        ik.bendPositive = Bool(c, "bendPositive", true);
        data_.ikConstraints.push_back(std::move(ik));
    }
    return true;
}

bool SkeletonJsonReader::ReadTransformConstraints(const JsonValue& root) {
    const JsonValue* list = root.Find("transform");
    if (!list) return true;
    if (!list->IsArray()) return Fail("'transform' is not an array");
    for (const JsonValue& c : list->AsArray()) {
        TransformConstraintData t;
        t.name = Str(c, "name");
        t.order = static_cast<int>(Num(c, "order", 0));
        const JsonValue* bones = c.Find("bones");
        // Unlike an IK constraint, this one may list any number of bones from 1 to kMaxBones, and
        // they need not be related to each other.
        if (!bones || !bones->IsArray() || bones->Size() == 0 || bones->Size() > kMaxBones) {
            return Fail("the transform constraint '" + t.name + "' names no bones");
        }
        for (const JsonValue& b : bones->AsArray()) {
            const int index = data_.FindBone(b.AsString());
            if (index < 0) return Fail("the transform constraint '" + t.name + "' names an unknown bone");
            t.bones.push_back(static_cast<size_t>(index));
        }
        if (!BoneIndex(c, "target", t.target, "the transform constraint '" + t.name + "'")) return false;
        t.offsetRotation = Num(c, "rotation", 0);
        t.offsetX = Num(c, "x", 0) * scale_;
        t.offsetY = Num(c, "y", 0) * scale_;
        // These are offsets, not factors, so a missing scale reads as 0 here, where a bone's own
        // scaleX falls back to 1.
        t.offsetScaleX = Num(c, "scaleX", 0);
        t.offsetScaleY = Num(c, "scaleY", 0);
        t.offsetShearY = Num(c, "shearY", 0);
        // A mix that isn't given counts as full strength.
        t.rotateMix = Num(c, "rotateMix", 1);
        t.translateMix = Num(c, "translateMix", 1);
        t.scaleMix = Num(c, "scaleMix", 1);
        t.shearMix = Num(c, "shearMix", 1);
        data_.transformConstraints.push_back(std::move(t));
    }
    return true;
}

bool SkeletonJsonReader::ReadSkins(const JsonValue& root) {
    const JsonValue* skins = root.Find("skins");
    if (skins && skins->IsArray()) {  // 3.8: a list of {name, attachments}
        for (const JsonValue& s : skins->AsArray()) {
            const JsonValue* attachments = s.Find("attachments");
            // A skin without an "attachments" member is still added under its name, so later
            // lookups of the skin succeed.
            if (!ReadSkin(Str(s, "name"), attachments ? *attachments : JsonValue())) return false;
        }
    } else if (skins && skins->IsObject()) {  // 3.7: name → attachments
        for (const JsonPair& s : skins->AsObject()) {
            if (!ReadSkin(s.name, s.value)) return false;
        }
    } else if (skins) {
        return Fail("'skins' is neither a list nor an object");
    }
    // The default skin first, so it is found at once.
    std::stable_partition(data_.skins.begin(), data_.skins.end(),
                          [](const std::unique_ptr<Skin>& s) { return s->name == "default"; });
    // The partition moves the owning pointers and not the Skin objects, so skin addresses stay the
    // same. The other skins keep their file order. Without a skin called "default" this is null.
    data_.defaultSkin_ = data_.FindSkin("default");
    return true;
}

bool SkeletonJsonReader::ReadSkin(const std::string& name, const JsonValue& attachments) {
    if (name.empty()) return Fail("a skin has no name");
    if (data_.FindSkin(name)) return Fail("the skin '" + name + "' is given twice");
    auto skin = std::make_unique<Skin>();
    skin->name = name;
    // One table per slot, indexed like data_.slots. ReadAttachment indexes it without a check,
    // which holds because the slots are complete by now and the index comes from FindSlot.
    skin->attachments.resize(data_.slots.size());
    // Attachments that are not an object are passed over, which leaves an empty skin and no error.
    if (attachments.IsObject()) {
        for (const JsonPair& slotEntry : attachments.AsObject()) {
            const int slot = data_.FindSlot(slotEntry.name);
            if (slot < 0) return Fail("the skin '" + name + "' names the unknown slot '" + slotEntry.name + "'");
            if (!slotEntry.value.IsObject()) return Fail("the skin '" + name + "' has a slot that is not an object");
            for (const JsonPair& a : slotEntry.value.AsObject()) {
                if (!ReadAttachment(a.name, a.value, static_cast<size_t>(slot), *skin)) return false;
            }
        }
    }
    // Added after its attachments have been read, so a skin that fails never reaches the list.
    data_.skins.push_back(std::move(skin));
    return true;
}

namespace {
// Renderer-space texture coordinates of the point (s, t) of a region's picture (s right, t down, both 0..1).
Vector2 RegionUV(const AtlasRegion& r, float s, float t) {
    // The region is stored turned by a quarter, so s runs along v and t along u. The picture's top
    // left (0, 0) maps to (u, v2), its top right (1, 0) to (u, v) and its bottom left (0, 1) to
    // (u2, v2).
    if (r.rotate) return {r.u + t * (r.u2 - r.u), r.v + (1 - s) * (r.v2 - r.v)};
    return {r.u + s * (r.u2 - r.u), r.v + t * (r.v2 - r.v)};
}
}  // namespace

bool SkeletonJsonReader::ReadAttachment(const std::string& name, const JsonValue& value, size_t slot, Skin& skin) {
    if (!value.IsObject()) return Fail("the attachment '" + name + "' is not an object");
    const std::string type = Str(value, "type", "region");
    // Returning true keeps the skeleton loadable. Skin::Find then gives null for such an
    // attachment, and a deform timeline that names it is refused.
    if (type != "region" && type != "mesh") return true;  // other kinds are read past
    Attachment a;
    a.name = Str(value, "name", name);
    a.kind = type == "mesh" ? AttachmentKind::Mesh : AttachmentKind::Region;
    // Three names can differ: the key, "name" and "path". With key "head", name "head-big" and no
    // path, the atlas region looked up is "head-big", while the attachment is stored under "head".
    const std::string path = Str(value, "path", a.name);
    // Without an atlas the region is null too, so any region or mesh attachment makes the load
    // fail.
    const AtlasRegion* region = data_.atlas ? data_.atlas->FindRegion(path) : nullptr;
    if (!region) return Fail("the attachment '" + name + "' has no region '" + path + "' in the atlas");
    a.page = region->page;
    if (!ReadColor(value, "color", a.color)) return false;
    if (a.kind == AttachmentKind::Region) {
        const float x = Num(value, "x", 0) * scale_, y = Num(value, "y", 0) * scale_;
        const float sx = Num(value, "scaleX", 1), sy = Num(value, "scaleY", 1);
        const float rotation = Num(value, "rotation", 0) * kDegToRad;
        const float width = Num(value, "width", 32) * scale_, height = Num(value, "height", 32) * scale_;
        // A region without a positive original size counts as 1, which avoids a division by zero
        // below.
        const float ow = region->originalWidth > 0 ? static_cast<float>(region->originalWidth) : 1;
        const float oh = region->originalHeight > 0 ? static_cast<float>(region->originalHeight) : 1;
        // Units per atlas pixel. The atlas may hold a trimmed picture, so the quad covers just the
        // kept part. With scale_ and sx at 1, width 100, original width 50, offsetX 5 and region
        // width 40: rsx = 2, x1 = -50 + 10 = -40 and x2 = -40 + 80 = 40.
        const float rsx = width / ow * sx, rsy = height / oh * sy;
        const float x1 = -width / 2 * sx + static_cast<float>(region->offsetX) * rsx;
        const float y1 = -height / 2 * sy + static_cast<float>(region->offsetY) * rsy;
        const float x2 = x1 + static_cast<float>(region->width) * rsx;
        const float y2 = y1 + static_cast<float>(region->height) * rsy;
        const float c = std::cos(rotation), s = std::sin(rotation);
        const float corners[8] = {x1, y1, x1, y2, x2, y2, x2, y1};  // BL, TL, TR, BR
        for (size_t i = 0; i < 4; ++i) {
            // Rotated about the attachment's own centre first and moved by x, y afterwards. The
            // other way round, the position would be rotated too.
            const float px = corners[i * 2], py = corners[i * 2 + 1];
            a.offsets[i * 2] = px * c - py * s + x;
            a.offsets[i * 2 + 1] = px * s + py * c + y;
        }
        // Same corner order as `corners`. The corners have y pointing up while t points down, so
        // the bottom left takes t = 1.
        a.quadUVs[0] = RegionUV(*region, 0, 1);
        a.quadUVs[1] = RegionUV(*region, 0, 0);
        a.quadUVs[2] = RegionUV(*region, 1, 0);
        a.quadUVs[3] = RegionUV(*region, 1, 1);
    } else if (!ReadMesh(value, *region, a)) {
        return false;
    }
    // A repeated key replaces the earlier entry. Deform timelines take pointers to these entries,
    // but only once the skins are finished, so no replacement happens behind them.
    skin.attachments[slot].insert_or_assign(name, std::move(a));
    return true;
}

bool SkeletonJsonReader::ReadMesh(const JsonValue& value, const AtlasRegion& region, Attachment& a) {
    const std::string what = "the mesh '" + a.name + "'";
    const JsonValue* uvs = value.Find("uvs");
    const JsonValue* triangles = value.Find("triangles");
    const JsonValue* vertices = value.Find("vertices");
    if (!uvs || !uvs->IsArray() || !triangles || !triangles->IsArray() || !vertices || !vertices->IsArray()) {
        return Fail(what + " lacks uvs, triangles or vertices");
    }
    // Two numbers make one vertex, so an odd count is refused. The limit also bounds the reserves
    // and loops that follow.
    if (uvs->Size() % 2 != 0 || uvs->Size() / 2 > kMaxMeshVertices) return Fail(what + " has a bad uv count");
    a.vertexCount = uvs->Size() / 2;
    a.uvs.reserve(a.vertexCount);
    const JsonValue::Array& uv = uvs->AsArray();
    for (size_t i = 0; i < a.vertexCount; ++i) {
        const float s = Clamp(uv[i * 2].AsNumber()), t = Clamp(uv[i * 2 + 1].AsNumber());
        // The mesh's coordinates are relative to its own picture. They are mapped here to the
        // atlas page, rotation included, so whoever draws the mesh needs no region.
        a.uvs.push_back(RegionUV(region, s, t));
    }
    if (triangles->Size() % 3 != 0) return Fail(what + " has a triangle list that is not a multiple of 3");
    a.triangles.reserve(triangles->Size());
    for (const JsonValue& t : triangles->AsArray()) {
        const double index = t.AsNumber(-1);
        // Tested as a double before the cast, because a negative or huge value can't be converted
        // to an unsigned integer. Writing it as !(index >= 0) turns away NaN as well.
        if (!(index >= 0) || index >= static_cast<double>(a.vertexCount)) {
            return Fail(what + " has a triangle index past its vertices");
        }
        a.triangles.push_back(static_cast<uint32_t>(index));
    }
    const JsonValue::Array& v = vertices->AsArray();
    // The list's length alone tells the two layouts apart. A plain vertex takes 2 numbers and a
    // weighted one at least 5 (a count plus one bone, x, y, weight), so 4 vertices mean 8 numbers
    // when plain and 20 or more when weighted.
    if (v.size() == a.vertexCount * 2) {
        a.weighted = false;
        a.vertices.reserve(v.size());
        for (const JsonValue& n : v) a.vertices.push_back(Clamp(n.AsNumber()) * scale_);
        return true;
    }
    a.weighted = true;
    size_t i = 0;
    for (size_t vertex = 0; vertex < a.vertexCount; ++vertex) {
        if (i >= v.size()) return Fail(what + " has fewer weighted vertices than uvs");
        // Each weighted vertex is a count followed by that many groups of bone, x, y, weight. The
        // numbers [2, 0, x, y, 0.5, 1, x, y, 0.5] put 2, 0, 1 into a.bones and six floats into
        // a.vertices.
        const double count = v[i++].AsNumber(-1);
        if (!(count >= 1) || count > static_cast<double>(kMaxBones)) {
            return Fail(what + " has a vertex with a bad bone count");
        }
        const size_t n = static_cast<size_t>(count);
        // Checks the whole vertex at once, so the reads in the loop below stay inside the list.
        // `i` is at most v.size(), so the subtraction can't wrap, and n is limited by kMaxBones.
        if (v.size() - i < n * 4) return Fail(what + " has a weighted vertex cut short");
        a.bones.push_back(static_cast<int>(n));
        for (size_t k = 0; k < n; ++k) {
            const double bone = v[i++].AsNumber(-1);
            // Weights refer to bones by index and not by name, so the order of data_.bones must
            // remain the file's order.
            if (!(bone >= 0) || bone >= static_cast<double>(data_.bones.size())) {
                return Fail(what + " has a weight on an unknown bone");
            }
            a.bones.push_back(static_cast<int>(bone));
            a.vertices.push_back(Clamp(v[i++].AsNumber()) * scale_);
            a.vertices.push_back(Clamp(v[i++].AsNumber()) * scale_);
            // The third number of a group is the weight, a share and not a length, so it is not
            // scaled.
            a.vertices.push_back(Clamp(v[i++].AsNumber()));
        }
    }
    // Numbers left over mean that the uvs and the vertices disagree about the vertex count.
    if (i != v.size()) return Fail(what + " has more weighted vertices than uvs");
    return true;
}

bool SkeletonJsonReader::ReadCurve(const JsonValue& key, Curve& curve) {
    const JsonValue* c = key.Find("curve");
    // Clears whatever the caller passed in. These defaults stand for a key without a curve and for
    // a string other than "stepped".
    curve = {};
    if (!c) return true;
    if (c->IsString()) {
        if (c->AsString() == "stepped") curve.type = CurveType::Stepped;
        return true;
    }
    curve.type = CurveType::Bezier;
    if (c->IsArray()) {  // 3.7: [cx1, cy1, cx2, cy2]
        if (c->Size() != 4) return Fail("a curve is not four numbers");
        const JsonValue::Array& p = c->AsArray();
        curve.cx1 = Clamp(p[0].AsNumber());
        curve.cy1 = Clamp(p[1].AsNumber());
        // Missing end values fall back to 1, as in the number form below: a second control point
        // at (1, 1) is the neutral one.
        curve.cx2 = Clamp(p[2].AsNumber(1));
        curve.cy2 = Clamp(p[3].AsNumber(1));
    } else if (c->IsNumber()) {  // 3.8: curve = cx1, c2 = cy1, c3 = cx2, c4 = cy2
        curve.cx1 = Clamp(c->AsNumber());
        curve.cy1 = Num(key, "c2", 0);
        curve.cx2 = Num(key, "c3", 1);
        curve.cy2 = Num(key, "c4", 1);
    } else {
        // A curve that is neither a string, a list nor a number is not an error; the key becomes
        // linear.
        curve.type = CurveType::Linear;
    }
    // With both x values in 0..1 the curve never runs backwards in time, so each moment has a
    // single value. The y values stay free, which lets a curve overshoot its keys.
    curve.cx1 = std::clamp(curve.cx1, 0.0f, 1.0f);
    curve.cx2 = std::clamp(curve.cx2, 0.0f, 1.0f);
    return true;
}

// Works for any timeline whose keys hold a fixed count of floats. Times, values and curves stay
// parallel: key i has times[i], curves[i] and `stride` floats starting at values[i * stride].
// `fill` writes those floats and returns false to stop the read, normally through Fail.
template <class Fill>
bool SkeletonJsonReader::ReadCurveKeys(const JsonValue& keys, size_t stride, CurveTimeline& out, float& duration,
                                       Fill fill) {
    if (!keys.IsArray()) return Fail("a timeline is not a list of keys");
    out.stride = stride;
    out.times.reserve(keys.Size());
    out.values.reserve(keys.Size() * stride);
    out.curves.reserve(keys.Size());
    float last = -1;
    for (const JsonValue& key : keys.AsArray()) {
        const float time = Num(key, "time", 0);
        // Starting from -1 lets a first key at 0 through. Equal times are accepted and steps back
        // are not: 0, 0.5, 0.5 passes, while 0, 0.5, 0.3 fails. A key without a time counts as 0,
        // so it can only stand at the start.
        if (time < last || time < 0) return Fail("a timeline's keys are out of time order");
        last = time;
        out.times.push_back(time);
        const size_t at = out.values.size();
        // The new floats start at 0, so `fill` may leave some unset. The resize can move the
        // buffer, so the pointer given to `fill` is good for that one call.
        out.values.resize(at + stride, 0);
        if (!fill(key, out.values.data() + at)) return false;
        Curve curve;
        if (!ReadCurve(key, curve)) return false;
        out.curves.push_back(curve);
    }
    // The times are in order, so the last is the largest. `duration` is shared by the animation's
    // timelines and is only ever raised.
    if (!out.times.empty()) duration = std::max(duration, out.times.back());
    return true;
}

bool SkeletonJsonReader::ReadAnimation(const std::string& name, const JsonValue& value) {
    if (!value.IsObject()) return Fail("the animation '" + name + "' is not an object");
    Animation anim;
    anim.name = name;
    float duration = 0;
    // A section that is missing or not an object is skipped, but an unknown name inside one fails
    // the load.
    if (const JsonValue* bones = value.Find("bones"); bones && bones->IsObject()) {
        for (const JsonPair& b : bones->AsObject()) {
            const int bone = data_.FindBone(b.name);
            if (bone < 0) return Fail("the animation '" + name + "' names the unknown bone '" + b.name + "'");
            if (!b.value.IsObject()) return Fail("the animation '" + name + "' has a bone entry that is not an object");
            for (const JsonPair& t : b.value.AsObject()) {
                BoneTimeline timeline;
                timeline.bone = static_cast<size_t>(bone);
                bool ok = true;
                if (t.name == "rotate") {
                    timeline.property = BoneProperty::Rotate;
                    ok = ReadCurveKeys(t.value, 1, timeline.keys, duration, [&](const JsonValue& k, float* v) {
                        v[0] = Num(k, "angle", 0);
                        return true;
                    });
                } else if (t.name == "translate" || t.name == "scale" || t.name == "shear") {
                    timeline.property = t.name == "translate" ? BoneProperty::Translate
                                        : t.name == "scale"   ? BoneProperty::Scale
                                                              : BoneProperty::Shear;
                    // Missing components take the property's neutral value. Only a translation is
                    // a length: with scale_ at 0.5 a translate x of 10 becomes 5, while a shear x
                    // of 10 stays 10.
                    const float fallback = timeline.property == BoneProperty::Scale ? 1.0f : 0.0f;
                    const float unit = timeline.property == BoneProperty::Translate ? scale_ : 1.0f;
                    ok = ReadCurveKeys(t.value, 2, timeline.keys, duration, [&](const JsonValue& k, float* v) {
                        v[0] = Num(k, "x", fallback) * unit;
                        v[1] = Num(k, "y", fallback) * unit;
                        return true;
                    });
                } else {
                    // Other timeline kinds are skipped before anything is stored, so no
                    // half-filled timeline gets into the animation.
                    continue;
                }
                if (!ok) return false;
                anim.bones.push_back(std::move(timeline));
            }
        }
    }
    if (const JsonValue* slots = value.Find("slots"); slots && slots->IsObject()) {
        for (const JsonPair& s : slots->AsObject()) {
            const int slot = data_.FindSlot(s.name);
            if (slot < 0) return Fail("the animation '" + name + "' names the unknown slot '" + s.name + "'");
            if (!s.value.IsObject()) return Fail("the animation '" + name + "' has a slot entry that is not an object");
            for (const JsonPair& t : s.value.AsObject()) {
                if (t.name == "attachment") {
                    if (!t.value.IsArray()) return Fail("an attachment timeline is not a list");
                    SlotAttachmentTimeline timeline;
                    timeline.slot = static_cast<size_t>(slot);
                    float last = -1;
                    for (const JsonValue& k : t.value.AsArray()) {
                        // These keys hold names, which can't be blended, so there are no curves
                        // and ReadCurveKeys isn't used. The same time rule is applied by hand.
                        const float time = Num(k, "time", 0);
                        if (time < last || time < 0) return Fail("a timeline's keys are out of time order");
                        last = time;
                        timeline.times.push_back(time);
                        // A key whose name is null or missing is stored as an empty string, which
                        // keeps `names` in step with `times`.
                        timeline.names.push_back(Str(k, "name"));
                    }
                    if (!timeline.times.empty()) duration = std::max(duration, timeline.times.back());
                    anim.attachments.push_back(std::move(timeline));
                } else if (t.name == "color") {
                    SlotColorTimeline timeline;
                    timeline.slot = static_cast<size_t>(slot);
                    const bool ok = ReadCurveKeys(t.value, 4, timeline.keys, duration, [&](const JsonValue& k, float* v) {
                        // A fresh Color per key: a key without a colour gets Color's defaults, not
                        // the previous key's values.
                        Color c;
                        if (!ReadColor(k, "color", c)) return false;
                        v[0] = c.r;
                        v[1] = c.g;
                        v[2] = c.b;
                        v[3] = c.a;
                        return true;
                    });
                    if (!ok) return false;
                    anim.colors.push_back(std::move(timeline));
                }
            }
        }
    }
    if (const JsonValue* deform = value.Find("deform"); deform && deform->IsObject()) {
        for (const JsonPair& skinEntry : deform->AsObject()) {
            const Skin* skin = data_.FindSkin(skinEntry.name);
            if (!skin) return Fail("the animation '" + name + "' deforms the unknown skin '" + skinEntry.name + "'");
            if (!skinEntry.value.IsObject()) return Fail("a deform entry is not an object");
            for (const JsonPair& slotEntry : skinEntry.value.AsObject()) {
                const int slot = data_.FindSlot(slotEntry.name);
                if (slot < 0) return Fail("a deform timeline names the unknown slot '" + slotEntry.name + "'");
                if (!slotEntry.value.IsObject()) return Fail("a deform entry is not an object");
                for (const JsonPair& attachmentEntry : slotEntry.value.AsObject()) {
                    // Searched in the skin named by the entry, with no fallback to the default
                    // skin. The timeline keeps this pointer, which belongs to the skin, so it is
                    // valid as long as the skin and its entry are.
                    const Attachment* mesh = skin->Find(static_cast<size_t>(slot), attachmentEntry.name);
                    if (!mesh || mesh->kind != AttachmentKind::Mesh) {
                        return Fail("a deform timeline names '" + attachmentEntry.name + "', which is not a mesh");
                    }
                    DeformTimeline timeline;
                    timeline.slot = static_cast<size_t>(slot);
                    timeline.attachment = mesh;
                    // Used as the stride, so each key stores a full set of offsets even when the
                    // file lists just a few.
                    const size_t length = mesh->DeformLength();
                    const bool ok = ReadCurveKeys(attachmentEntry.value, length, timeline.keys, duration,
                                                  [&](const JsonValue& k, float* v) {
                        const JsonValue* values = k.Find("vertices");
                        if (!values) return true;  // no offsets: the setup vertices
                        if (!values->IsArray()) return Fail("deform vertices are not a list");
                        const double offset = Num(k, "offset", 0);
                        // A key may cover part of the mesh. With length 8, offset 2 and four
                        // values, v[2] to v[5] are set and the rest stay 0; offset 6 would reach
                        // 10 and is refused. Summing as doubles avoids integer wraparound.
                        if (offset < 0 || offset + static_cast<double>(values->Size()) > static_cast<double>(length)) {
                            return Fail("a deform key of '" + mesh->name + "' runs past its vertices");
                        }
                        size_t at = static_cast<size_t>(offset);
                        for (const JsonValue& n : values->AsArray()) v[at++] = Clamp(n.AsNumber()) * scale_;
                        return true;
                    });
                    if (!ok) return false;
                    anim.deforms.push_back(std::move(timeline));
                }
            }
        }
    }
    const JsonValue* drawOrder = value.Find("drawOrder");
    // Both spellings are accepted; the lower-case one is tried when the other is absent.
    if (!drawOrder) drawOrder = value.Find("draworder");
    if (drawOrder && drawOrder->IsArray()) {
        const size_t slotCount = data_.slots.size();
        float last = -1;
        for (const JsonValue& k : drawOrder->AsArray()) {
            const float time = Num(k, "time", 0);
            if (time < last || time < 0) return Fail("a timeline's keys are out of time order");
            last = time;
            anim.drawOrder.times.push_back(time);
            // Added together with the time and before the `continue` below, so orders[i] always
            // belongs to times[i]. A key without offsets keeps an empty order.
            std::vector<size_t>& order = anim.drawOrder.orders.emplace_back();
            const JsonValue* offsets = k.Find("offsets");
            if (!offsets || !offsets->IsArray()) continue;
            std::vector<skeleton::SlotOffset> moves;
            // An unknown slot goes in as -1 and is not refused at this point; the switch below
            // turns the reported error into a message.
            for (const JsonValue& o : offsets->AsArray()) moves.push_back({data_.FindSlot(Str(o, "slot")), Num(o, "offset", 0)});
            switch (skeleton::DrawOrderFromOffsets(slotCount, moves, order)) {
                case skeleton::DrawOrderError::None: break;
                case skeleton::DrawOrderError::BadSlot: return Fail("a draw-order key names a bad slot");
                case skeleton::DrawOrderError::OutOfList: return Fail("a draw-order key moves a slot out of the list");
            }
        }
        if (!anim.drawOrder.times.empty()) duration = std::max(duration, anim.drawOrder.times.back());
    }
    if (const JsonValue* events = value.Find("events"); events && events->IsArray()) {
        // Events are not stored, but their times still count, so an animation lasts at least until
        // its last event. Each time is compared on its own, so their order doesn't matter.
        for (const JsonValue& e : events->AsArray()) duration = std::max(duration, Num(e, "time", 0));
    }
    // The latest time found in the sections above, or 0 for an animation without keys.
    anim.duration = duration;
    data_.animations.push_back(std::move(anim));
    return true;
}

std::shared_ptr<SkeletonData> SkeletonData::ReadJson(std::string_view text, std::shared_ptr<const SpineAtlas> atlas,
                                                     float scale) {
    // Logs the reason and gives a null pointer, so each refusal below is a single return. Callers
    // must check for null.
    auto refuse = [](const std::string& why) {
        Log::Warning("Spine: skeleton refused: " + why);
        return nullptr;
    };
    // Tested before parsing, so an oversized text costs no parsing work.
    if (text.size() > kMaxSkeletonBytes) return refuse("the text is longer than 16 MiB");
    JsonParsed parsed = ParseJson(text);
    if (!parsed.ok) return refuse(parsed.error);
    try {
        auto data = std::make_shared<SkeletonData>();
        // The skeleton shares ownership of the atlas. It must be set before Read, since
        // ReadAttachment looks up regions through it.
        data->atlas = std::move(atlas);
        SkeletonJsonReader reader(*data, scale);
        // On failure the half-filled data is released with its shared pointer, so a caller gets a
        // complete skeleton or none.
        if (!reader.Read(parsed.value)) return refuse(reader.Error());
        return data;
    } catch (const std::exception& e) {  // allocation failure
        return refuse(std::string("out of memory: ") + e.what());
    }
}

}  // namespace plotwave::platform::spine
