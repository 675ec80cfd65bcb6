// The DragonBones JSON readers: DragonBonesData::Read and TextureAtlasData::Read, and the transform helpers.
#include "platform/skeleton/dragonbones/DragonBonesData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/Math.h"

namespace plotwave::platform::dragonbones {

// ---- transforms -----------------------------------------------------------------------------------

Matrix2D Matrix2D::operator*(const Matrix2D& l) const {
    // Composes so that a point passes through `l` first and through this matrix second. A point
    // maps to (a*x + c*y + tx, b*x + d*y + ty), which is why l's translation is turned by this
    // matrix before tx and ty are added. Swapping the operands gives a different result.
    return {a * l.a + c * l.b, b * l.a + d * l.b, a * l.c + c * l.d, b * l.c + d * l.d,
            a * l.tx + c * l.ty + tx, b * l.tx + d * l.ty + ty};
}

Matrix2D Matrix2D::Inverse() const {
    // A determinant near zero means the matrix flattens the plane, for example with a scale of 0
    // on one axis, and dividing by it would give infinities. A default-constructed matrix is
    // returned instead, so callers get no sign of the failure.
    const float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return {};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The inverse translation is the negated translation sent through the inverted linear part.
    // With a = d = 2, b = c = 0 and tx = 10, det is 4, ia is 0.5 and the new tx is -5.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Matrix2D Transform2D::ToMatrix() const {
    // The x axis points along rotation and the y axis along rotation + skew, so a skew of 0 leaves
    // a plain rotation with scale.
    const float skewed = rotation + skew;
    return {std::cos(rotation) * scaleX, std::sin(rotation) * scaleX, -std::sin(skewed) * scaleY,
            std::cos(skewed) * scaleY, x, y};
}

// ---- lookups --------------------------------------------------------------------------------------

const std::vector<DisplayData>* SkinData::Displays(std::string_view slot) const {
    // Returns the first entry with this slot name, so a second entry for the same slot in one skin
    // is not reached. The pointer leads into `slots` and holds only while that vector is
    // unchanged. Null means the skin has no entry for the slot, which differs from an entry with
    // an empty display list.
    for (const SkinSlot& s : slots)
        if (s.slot == slot) return &s.displays;
    return nullptr;
}

// Searches only the bones stored so far. ReadArmature relies on this while it is still filling the
// list, both to spot repeated names and to force parents to come first.
int ArmatureData::FindBone(std::string_view wanted) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == wanted) return static_cast<int>(i);
    return -1;
}

int ArmatureData::FindSlot(std::string_view wanted) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == wanted) return static_cast<int>(i);
    return -1;
}

// The pointer leads into `animations`, so adding to or destroying that vector invalidates it.
const AnimationData* ArmatureData::FindAnimation(std::string_view wanted) const {
    for (const AnimationData& a : animations)
        if (a.name == wanted) return &a;
    return nullptr;
}

const ArmatureData* DragonBonesData::FindArmature(std::string_view wanted) const {
    for (const ArmatureData& a : armatures)
        if (a.name == wanted) return &a;
    return nullptr;
}

const SubTextureData* TextureAtlasData::Find(std::string_view wanted) const {
    for (const SubTextureData& s : subTextures)
        if (s.name == wanted) return &s;
    return nullptr;
}

// ---- reading --------------------------------------------------------------------------------------

namespace {

constexpr float kFloatMax = std::numeric_limits<float>::max();

// Stands in for absent members, so Member can return a reference and lookups can be chained
// without a null check. It has static lifetime, so the references stay valid.
const JsonValue kNull;

const JsonValue& Member(const JsonValue& o, std::string_view name) {
    const JsonValue* v = o.Find(name);
    return v ? *v : kNull;
}

// A finite number within float range, else the fallback.
float Num(const JsonValue& o, std::string_view name, float fallback) {
    const JsonValue* v = o.Find(name);
    if (!v || !v->IsNumber()) return fallback;
    const double d = v->AsNumber();
    // Checked while still a double, because converting a value beyond float range to float is
    // undefined behaviour.
    if (!std::isfinite(d) || std::fabs(d) > kFloatMax) return fallback;
    return static_cast<float>(d);
}

// A missing member and one of another type both read as an empty string, so callers test for
// empty() and cannot tell the cases apart.
std::string Str(const JsonValue& o, std::string_view name) {
    const JsonValue* v = o.Find(name);
    return v && v->IsString() ? v->AsString() : std::string();
}

const JsonValue::Array& Arr(const JsonValue& o, std::string_view name) { return Member(o, name).AsArray(); }

// Turns the two axis angles of the data into rotation plus skew, the form ToMatrix expects. With
// skY = 10 and skX = 30 degrees, rotation is 10 and skew 20, so the x axis lies at 10 degrees and
// the y axis at 30. Only the position takes the load scale; scX and scY are ratios and stay as
// they are.
Transform2D ReadTransform(const JsonValue& o, float scale) {
    const JsonValue& t = Member(o, "transform");
    Transform2D r;
    r.x = Num(t, "x", 0) * scale;
    r.y = Num(t, "y", 0) * scale;
    const float skX = Num(t, "skX", 0) * kDegToRad, skY = Num(t, "skY", 0) * kDegToRad;
    r.rotation = skY;
    r.skew = skX - skY;
    r.scaleX = Num(t, "scX", 1);
    r.scaleY = Num(t, "scY", 1);
    return r;
}

// "tweenEasing" and "curve" of a frame as a curve to the next key.
Curve ReadTween(const JsonValue& frame) {
    Curve c;
    const JsonValue::Array& points = Arr(frame, "curve");
    // A usable "curve" takes precedence over "tweenEasing". It needs at least two control points
    // as x, y pairs; a list that is shorter or has an odd length is ignored and the easing is
    // tried instead.
    if (points.size() >= 4 && points.size() % 2 == 0) {
        auto at = [&](size_t i) {
            const double v = points[i].AsNumber(0);
            return std::isfinite(v) ? static_cast<float>(std::clamp(v, -10.0, 10.0)) : 0.0f;
        };
        c.type = CurveType::Bezier;
        // The x controls are held within 0..1 so that time never runs backwards along the curve;
        // the y controls may overshoot, up to the limit of 10 either way set in `at`.
        c.cx1 = std::clamp(at(0), 0.0f, 1.0f);
        c.cy1 = at(1);
        // Only the first and last control points are kept. Of eight numbers, those at 0, 1, 6 and
        // 7 are used and the middle two points are dropped.
        c.cx2 = std::clamp(at(points.size() - 2), 0.0f, 1.0f);
        c.cy2 = at(points.size() - 1);
        return c;
    }
    const JsonValue* easing = frame.Find("tweenEasing");
    // Without a numeric easing there is no tween: the key is marked as stepped. This differs from
    // an easing of 0, which keeps the default curve below.
    if (!easing || !easing->IsNumber() || !std::isfinite(easing->AsNumber())) {
        c.type = CurveType::Stepped;
        return c;
    }
    const float v = std::clamp(static_cast<float>(easing->AsNumber()), -1.0f, 2.0f);
    if (v == 0) return c;
    // A quadratic ease as a Bezier: x evenly spaced, y controls moved towards the eased shape.
    c.type = CurveType::Bezier;
    c.cx1 = 1.0f / 3;
    c.cx2 = 2.0f / 3;
    // An easing of 0 would put the controls at 1/3 and 2/3, on the straight line. -1 gives 0 and
    // 1/3, a slow start; 1 gives 2/3 and 1, a slow end; 0.5 gives 0.5 and about 0.83.
    if (v <= 1) {
        c.cy1 = (1 + v) / 3;
        c.cy2 = (2 + v) / 3;
    } else {  // 1..2: towards an ease in and out
        // Continues from the shape at 1 without a jump: w = 0 gives the same 2/3 and 1. At 2, cy1
        // has dropped to 0 while cy2 stays at 1, which is flat at both ends.
        const float w = v - 1;
        c.cy1 = 2.0f / 3 * (1 - w);
        c.cy2 = 1;
    }
    return c;
}

Color ReadColor(const JsonValue& c) {
    // Folds a percentage multiplier and a 0..255 offset into one value clamped to 0..1. A
    // multiplier of 50 with an offset of 51 gives 0.5 + 0.2 = 0.7. Absent members give 100 and 0,
    // so a color that leaves everything out is opaque white.
    auto channel = [&](const char* m, const char* o) {
        return std::clamp(Num(c, m, 100) / 100 + Num(c, o, 0) / 255, 0.0f, 1.0f);
    };
    return {channel("rM", "rO"), channel("gM", "gO"), channel("bM", "bO"), channel("aM", "aO")};
}

// Walks one JSON tree and fills a DragonBonesData. Each step returns false on bad input and its
// callers pass that straight up, so the first problem ends the whole read. The load scale, the
// frame rate of the current armature and the error text are kept here rather than passed through
// each call.
class Reader {
public:
    explicit Reader(float scale) : scale_(scale) {}

    bool Read(const JsonValue& root, DragonBonesData& out);
    const std::string& Error() const { return error_; }

private:
    // Returns false so that a check can report and leave in one statement. The first message is
    // kept, since it is the one closest to the cause.
    bool Fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
        return false;
    }
    bool ReadArmature(const JsonValue& value, float frameRate, ArmatureData& arm);
    bool ReadDisplay(const JsonValue& value, const ArmatureData& arm, DisplayData& out);
    bool ReadAnimation(const JsonValue& value, const ArmatureData& arm, AnimationData& out);
    // Frames laid end to end from their "duration" (in frames): times in seconds, the tween of each.
    template <class F>
    bool ReadFrames(const JsonValue::Array& frames, size_t stride, CurveTimeline& out, F&& values);

    float scale_;
    // In frames per second. ReadArmature sets it, after checking that it is above zero, before any
    // timeline of that armature is read; the timeline code divides by it.
    float frameRate_ = 24;
    std::string error_;
};

// Shared by the tweened timelines. `values` is called once per frame, in order, with a pointer to
// that frame's `stride` floats, and returns false to stop the read. The rotation reader depends on
// the order because it carries state from key to key.
template <class F>
bool Reader::ReadFrames(const JsonValue::Array& frames, size_t stride, CurveTimeline& out, F&& values) {
    if (frames.size() > kMaxFramesPerTimeline) return Fail("a timeline has too many frames");
    // Dividing the limit instead of multiplying the sizes keeps the check free of overflow. It has
    // to come before the resize below, which multiplies the same two numbers.
    if (stride != 0 && frames.size() > kMaxKeyValues / stride) return Fail("a timeline holds too many values");
    out.stride = stride;
    out.times.reserve(frames.size());
    // Sized once and zero-filled, so the slots handed to `values` do not move during the loop, and
    // a callback that writes only part of its row leaves zeros in the rest. Deform frames count on
    // that.
    out.values.resize(frames.size() * stride);
    float frame = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const JsonValue& f = frames[i];
        if (!f.IsObject()) return Fail("a frame is not an object");
        // A key starts where the durations before it end. Durations of 6, 6 and 0 at 24 frames per
        // second give times of 0, 0.25 and 0.5 seconds; the last duration moves no key.
        out.times.push_back(frame / frameRate_);
        out.curves.push_back(ReadTween(f));
        if (!values(f, &out.values[i * stride])) return false;
        const float duration = Num(f, "duration", 1);
        // Refusing negative durations keeps the key times from ever going down. Zero is accepted,
        // so two keys may share a time.
        if (duration < 0 || duration > 1e7f) return Fail("a frame's duration is out of range");
        frame += duration;
    }
    return true;
}

bool Reader::Read(const JsonValue& root, DragonBonesData& out) {
    if (!root.IsObject()) return Fail("the data is not an object");
    out.version = Str(root, "version");
    // The dot is part of the test: "5.5" passes, while "5", "50" and a missing version are
    // refused.
    if (out.version.size() < 2 || out.version.compare(0, 2, "5.") != 0) {
        return Fail("version '" + out.version + "' is not supported (5.x only)");
    }
    out.name = Str(root, "name");
    const float frameRate = Num(root, "frameRate", 24);
    const JsonValue::Array& armatures = Arr(root, "armature");
    if (armatures.size() > kMaxArmatures) return Fail("too many armatures");
    out.armatures.reserve(armatures.size());
    for (const JsonValue& a : armatures) {
        ArmatureData arm;
        if (!ReadArmature(a, frameRate, arm)) return false;
        // Armatures without a name all read as an empty string, so a second unnamed one is refused
        // here too.
        if (out.FindArmature(arm.name)) return Fail("armature '" + arm.name + "' is given twice");
        // Copies the name before the armature is moved away on the next line. Both lists grow
        // together, so an index means the same armature in each.
        out.armatureNames.push_back(arm.name);
        out.armatures.push_back(std::move(arm));
    }
    return true;
}

// The order of the sections matters: slots look up bones, skins look up slots, meshes need the
// bone count, and animations need all of these plus the default skin. Each section is therefore
// complete before the next one starts.
bool Reader::ReadArmature(const JsonValue& value, float frameRate, ArmatureData& arm) {
    if (!value.IsObject()) return Fail("an armature is not an object");
    arm.name = Str(value, "name");
    arm.frameRate = Num(value, "frameRate", frameRate);
    if (!(arm.frameRate > 0) || arm.frameRate > kMaxFrameRate) return Fail("armature '" + arm.name + "': bad frame rate");
    frameRate_ = arm.frameRate;

    const JsonValue::Array& bones = Arr(value, "bone");
    if (bones.size() > kMaxBones) return Fail("too many bones");
    for (const JsonValue& b : bones) {
        BoneData bone;
        bone.name = Str(b, "name");
        if (bone.name.empty() || arm.FindBone(bone.name) >= 0) return Fail("a bone has no name or a repeated one");
        const std::string parent = Str(b, "parent");
        if (!parent.empty()) {
            // Only earlier bones can be found, so a parent's index is always below its child's.
            // That rules out cycles and self-parenting, and lets a single forward pass over the
            // bones meet parents first.
            bone.parent = arm.FindBone(parent);
            if (bone.parent < 0) return Fail("bone '" + bone.name + "' names an unknown or later parent");
        }
        bone.length = Num(b, "length", 0) * scale_;
        bone.transform = ReadTransform(b, scale_);
        arm.bones.push_back(std::move(bone));
    }

    const JsonValue::Array& slots = Arr(value, "slot");
    if (slots.size() > kMaxSlots) return Fail("too many slots");
    for (const JsonValue& s : slots) {
        SlotData slot;
        slot.name = Str(s, "name");
        if (slot.name.empty() || arm.FindSlot(slot.name) >= 0) return Fail("a slot has no name or a repeated one");
        // A slot must have a parent. A missing one reads as an empty name, which no bone can have,
        // and so fails here.
        const int bone = arm.FindBone(Str(s, "parent"));
        if (bone < 0) return Fail("slot '" + slot.name + "' names an unknown bone");
        slot.bone = static_cast<size_t>(bone);
        // Clamped as a float before the cast, since converting an out-of-range float to int is
        // undefined. -1 is the lowest index let through.
        slot.displayIndex = static_cast<int>(std::clamp(Num(s, "displayIndex", 0), -1.0f, 65535.0f));
        slot.color = ReadColor(Member(s, "color"));
        arm.slots.push_back(std::move(slot));
    }

    const JsonValue::Array& skins = Arr(value, "skin");
    for (const JsonValue& k : skins) {
        SkinData skin;
        skin.name = Str(k, "name");
        for (const JsonValue& s : Arr(k, "slot")) {
            SkinSlot entry;
            entry.slot = Str(s, "name");
            if (arm.FindSlot(entry.slot) < 0) return Fail("skin '" + skin.name + "' names an unknown slot");
            const JsonValue::Array& displays = Arr(s, "display");
            if (displays.size() > kMaxDisplaysPerSlot) return Fail("a slot has too many displays");
            for (const JsonValue& d : displays) {
                DisplayData display;
                if (!ReadDisplay(d, arm, display)) return false;
                entry.displays.push_back(std::move(display));
            }
            skin.slots.push_back(std::move(entry));
        }
        // The first skin that is unnamed or called "default" wins. The size is taken before the
        // push, so it is the index this skin is about to get.
        if (arm.defaultSkin < 0 && (skin.name.empty() || skin.name == "default")) {
            arm.defaultSkin = static_cast<int>(arm.skins.size());
        }
        arm.skins.push_back(std::move(skin));
    }
    // With no such skin the first one serves, and with no skins at all the index stays negative.
    // This has to be settled before the animations are read, because their deforms are resolved
    // through the default skin.
    if (arm.defaultSkin < 0 && !arm.skins.empty()) arm.defaultSkin = 0;

    for (const JsonValue& a : Arr(value, "animation")) {
        AnimationData anim;
        if (!ReadAnimation(a, arm, anim)) return false;
        arm.animations.push_back(std::move(anim));
    }
    return true;
}

// Images and unhandled kinds return as soon as their common fields are read; only meshes go on to
// the geometry. Mesh vertices end up either as plain x, y pairs or, when weighted, as x, y, weight
// triples with a matching list of bones.
bool Reader::ReadDisplay(const JsonValue& value, const ArmatureData& arm, DisplayData& out) {
    if (!value.IsObject()) return Fail("a display is not an object");
    out.name = Str(value, "name");
    out.path = Str(value, "path");
    // The path defaults to the display's own name, so it is empty only when both are.
    if (out.path.empty()) out.path = out.name;
    out.transform = ReadTransform(value, scale_);
    const JsonValue& pivot = Member(value, "pivot");
    out.pivotX = Num(pivot, "x", 0.5f);
    out.pivotY = Num(pivot, "y", 0.5f);
    const std::string type = Str(value, "type");
    if (type.empty() || type == "image") {
        out.kind = DisplayKind::Image;
        return true;
    }
    if (type != "mesh") {
        // Kept as a placeholder rather than refused or dropped, so the displays after it keep
        // their positions and display indices still point at the right ones.
        out.kind = DisplayKind::Other;
        return true;
    }
    out.kind = DisplayKind::Mesh;
    const JsonValue::Array& vertices = Arr(value, "vertices");
    const JsonValue::Array& uvs = Arr(value, "uvs");
    const JsonValue::Array& triangles = Arr(value, "triangles");
    if (vertices.size() % 2 != 0 || vertices.size() / 2 > kMaxMeshVertices) return Fail("a mesh has bad vertices");
    out.vertexCount = vertices.size() / 2;
    if (uvs.size() != vertices.size()) return Fail("mesh '" + out.name + "' has as many uvs as vertices");
    if (triangles.size() % 3 != 0) return Fail("mesh '" + out.name + "' has a broken triangle list");
    // The flag is sticky: after one bad value `ok` stays false and later calls return 0. Loops can
    // therefore run to the end and test it once afterwards.
    auto number = [](const JsonValue& v, bool& ok) {
        const double d = v.AsNumber(std::numeric_limits<double>::quiet_NaN());
        if (!v.IsNumber() || !std::isfinite(d) || std::fabs(d) > kFloatMax) ok = false;
        return ok ? static_cast<float>(d) : 0.0f;
    };
    bool ok = true;
    out.uvs.reserve(uvs.size());
    for (const JsonValue& u : uvs) out.uvs.push_back(number(u, ok));
    out.triangles.reserve(triangles.size());
    for (const JsonValue& t : triangles) {
        const float index = number(t, ok);
        // The index must be whole and within range before the cast to uint32_t. With 4 vertices, 3
        // passes while 4, 2.5 and -1 are refused.
        if (!ok || index < 0 || index >= static_cast<float>(out.vertexCount) || index != std::floor(index)) {
            return Fail("mesh '" + out.name + "' has a triangle index outside its vertices");
        }
        out.triangles.push_back(static_cast<uint32_t>(index));
    }
    std::vector<float> raw;
    raw.reserve(vertices.size());
    // Positions take the load scale here, while the uvs above do not, since they are texture
    // coordinates rather than lengths.
    for (const JsonValue& v : vertices) raw.push_back(number(v, ok) * scale_);
    if (!ok) return Fail("mesh '" + out.name + "' has a value that is not a number");

    const JsonValue::Array& weights = Arr(value, "weights");
    if (weights.empty()) {
        out.vertices = std::move(raw);
        return true;
    }
    // Weighted: vertices are given in the slot's setup space ("slotPose"); each influence keeps the vertex in
    // its bone's setup space (the inverse of that bone's "bonePose").
    out.weighted = true;
    // Reads six numbers starting at `at` as a matrix. Only the translation is scaled, to match the
    // vertices, which are already scaled; scaling the linear part too would apply the factor
    // twice.
    auto pose = [&](const JsonValue::Array& a, size_t at, Matrix2D& m) {
        if (at + 6 > a.size()) return false;
        float v[6];
        for (size_t i = 0; i < 6; ++i) v[i] = number(a[at + i], ok);
        m = {v[0], v[1], v[2], v[3], v[4] * scale_, v[5] * scale_};
        return ok;
    };
    Matrix2D slotPose;
    const JsonValue::Array& slotPoseValues = Arr(value, "slotPose");
    if (!slotPoseValues.empty() && !pose(slotPoseValues, 0, slotPose)) return Fail("mesh '" + out.name + "': bad slotPose");
    // One matrix per bone of the armature, indexed like arm.bones. Bones that "bonePose" does not
    // list keep the default-constructed matrix.
    std::vector<Matrix2D> bonePoses(arm.bones.size());
    const JsonValue::Array& bonePoseValues = Arr(value, "bonePose");
    // Each record holds seven numbers: a bone index and its six matrix values. A trailing piece
    // shorter than that is ignored.
    for (size_t at = 0; at + 7 <= bonePoseValues.size(); at += 7) {
        const float bone = number(bonePoseValues[at], ok);
        Matrix2D m;
        if (!ok || bone < 0 || bone >= static_cast<float>(arm.bones.size()) || !pose(bonePoseValues, at + 1, m)) {
            return Fail("mesh '" + out.name + "': bad bonePose");
        }
        // Inverted once here, so that each influence below costs only one point transform.
        bonePoses[static_cast<size_t>(bone)] = m.Inverse();
    }
    size_t at = 0;
    // Each vertex has a count followed by that many bone, weight pairs. The record 2, 0, 0.7, 3,
    // 0.3 appends 2, 0, 3 to out.bones and two x, y, weight triples to out.vertices. Since records
    // vary in length, `at` is the only way to find the next one.
    for (size_t v = 0; v < out.vertexCount; ++v) {
        if (at >= weights.size()) return Fail("mesh '" + out.name + "': weights end early");
        const float count = number(weights[at++], ok);
        // Checks that the whole record fits before any of it is read, so the inner loop can
        // advance `at` without testing the end again.
        if (!ok || count < 1 || count > 64 || at + static_cast<size_t>(count) * 2 > weights.size()) {
            return Fail("mesh '" + out.name + "': bad weight count");
        }
        const Vector2 p = slotPose.Apply({raw[v * 2], raw[v * 2 + 1]});
        out.bones.push_back(static_cast<int>(count));
        for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
            const float bone = number(weights[at++], ok);
            const float weight = number(weights[at++], ok);
            if (!ok || bone < 0 || bone >= static_cast<float>(arm.bones.size()) || bone != std::floor(bone)) {
                return Fail("mesh '" + out.name + "': a weight names an unknown bone");
            }
            const size_t b = static_cast<size_t>(bone);
            // The same setup point is stored once per influence, each time in that bone's own
            // space, so its coordinates differ from bone to bone.
            const Vector2 local = bonePoses[b].Apply(p);
            out.bones.push_back(static_cast<int>(b));
            out.vertices.insert(out.vertices.end(), {local.x, local.y, weight});
        }
    }
    return true;
}

// Names in the file are resolved to indices into the armature, and an unknown bone, slot or mesh
// refuses the data. Times go from frames to seconds using the armature's frame rate.
bool Reader::ReadAnimation(const JsonValue& value, const ArmatureData& arm, AnimationData& out) {
    if (!value.IsObject()) return Fail("an animation is not an object");
    out.name = Str(value, "name");
    const float duration = Num(value, "duration", 0);
    if (duration < 0 || duration > 1e7f) return Fail("animation '" + out.name + "' has a bad duration");
    out.duration = duration / frameRate_;
    out.playTimes = static_cast<int>(std::clamp(Num(value, "playTimes", 1), 0.0f, 1e6f));

    for (const JsonValue& b : Arr(value, "bone")) {
        BoneTimelineData t;
        const int bone = arm.FindBone(Str(b, "name"));
        if (bone < 0) return Fail("animation '" + out.name + "' names an unknown bone");
        t.bone = static_cast<size_t>(bone);
        // Builds the callback for a two-value timeline. Translations default to 0 and take the
        // load scale; scales default to 1 and use a factor of 1, as they are ratios.
        auto xy = [this](float fallback, float factor) {
            return [fallback, factor](const JsonValue& f, float* v) {
                v[0] = Num(f, "x", fallback) * factor;
                v[1] = Num(f, "y", fallback) * factor;
                return true;
            };
        };
        if (!ReadFrames(Arr(b, "translateFrame"), 2, t.translate, xy(0, scale_))) return false;
        if (!ReadFrames(Arr(b, "scaleFrame"), 2, t.scale, xy(1, 1))) return false;
        // Rotations are unwound into a continuous sequence: the shortest way to the next key, plus the turns
        // "clockwise" asks for (positive: clockwise, negative: counter-clockwise).
        float previous = 0;
        int clockwise = 0;
        bool first = true;
        auto rotate = [&](const JsonValue& f, float* v) {
            float r = Num(f, "rotate", 0) * kDegToRad;
            if (!first) {
                constexpr float kTwoPi = 6.28318530717958647692f;
                // remainder() gives the shortest signed turn, between -pi and pi. `previous` is
                // the unwound angle, so turns add up: 170 followed by -170 degrees gives a delta
                // of 20 and a stored angle of 190, not a swing back of 340.
                float delta = std::remainder(r - previous, kTwoPi);
                if (clockwise > 0 && delta < 0) delta += kTwoPi;
                if (clockwise < 0 && delta > 0) delta -= kTwoPi;
                // The sign correction above already covers the first turn in the wanted direction,
                // so one is taken off the count. From 170 to -170 degrees, a count of 1 ends at
                // 190, 2 at 550 and -1 at -170.
                delta += static_cast<float>(clockwise > 0 ? clockwise - 1 : clockwise < 0 ? clockwise + 1 : 0) * kTwoPi;
                r = previous + delta;
            }
            first = false;
            previous = r;
            // Stored after use because a frame's "clockwise" governs the stretch from that frame
            // to the next. Reading it earlier would apply it one key too soon.
            clockwise = static_cast<int>(std::clamp(Num(f, "clockwise", 0), -100.0f, 100.0f));
            v[0] = r;
            v[1] = Num(f, "skew", 0) * kDegToRad;
            return true;
        };
        if (!ReadFrames(Arr(b, "rotateFrame"), 2, t.rotate, rotate)) return false;
        out.bones.push_back(std::move(t));
    }

    for (const JsonValue& s : Arr(value, "slot")) {
        SlotTimelineData t;
        const int slot = arm.FindSlot(Str(s, "name"));
        if (slot < 0) return Fail("animation '" + out.name + "' names an unknown slot");
        t.slot = static_cast<size_t>(slot);
        // Display changes carry no tween and no float values, so they do not go through
        // ReadFrames, but their times build up in the same way and under the same limits.
        float frame = 0;
        const JsonValue::Array& displayFrames = Arr(s, "displayFrame");
        if (displayFrames.size() > kMaxFramesPerTimeline) return Fail("a timeline has too many frames");
        for (const JsonValue& f : displayFrames) {
            t.displayTimes.push_back(frame / frameRate_);
            t.displayIndices.push_back(static_cast<int>(std::clamp(Num(f, "value", 0), -1.0f, 65535.0f)));
            const float d = Num(f, "duration", 1);
            if (d < 0 || d > 1e7f) return Fail("a frame's duration is out of range");
            frame += d;
        }
        auto color = [](const JsonValue& f, float* v) {
            const Color c = ReadColor(Member(f, "value"));
            v[0] = c.r;
            v[1] = c.g;
            v[2] = c.b;
            v[3] = c.a;
            return true;
        };
        // Four values per key: red, green, blue and alpha, as ReadColor yields them.
        if (!ReadFrames(Arr(s, "colorFrame"), 4, t.color, color)) return false;
        out.slots.push_back(std::move(t));
    }

    // Deforms are matched against the default skin alone, so a mesh found only in another skin
    // counts as unknown.
    const SkinData* skin = arm.DefaultSkin();
    // Both keys are read with the same layout, and entries from either are added to the same list.
    for (const char* key : {"ffd", "deform"}) {
        for (const JsonValue& d : Arr(value, key)) {
            DeformTimelineData t;
            const std::string slotName = Str(d, "slot");
            const int slot = arm.FindSlot(slotName);
            const std::vector<DisplayData>* displays = skin ? skin->Displays(slotName) : nullptr;
            if (slot < 0 || !displays) return Fail("animation '" + out.name + "' deforms an unknown slot");
            const std::string mesh = Str(d, "name");
            // Matches by display name, not path, and takes the first hit. The position found is
            // stored as the display index, which ties the timeline to that one display of the
            // slot.
            size_t index = 0;
            while (index < displays->size() && (*displays)[index].name != mesh) ++index;
            if (index == displays->size() || (*displays)[index].kind != DisplayKind::Mesh) {
                return Fail("animation '" + out.name + "' deforms an unknown mesh");
            }
            t.slot = static_cast<size_t>(slot);
            t.display = index;
            const size_t length = (*displays)[index].DeformLength();
            // A frame gives only a run of values beginning at "offset"; the rest of the row keeps
            // the zeros from ReadFrames. An offset of 4 with three values fills entries 4 to 6 and
            // needs a length of at least 7.
            auto offsets = [this, length](const JsonValue& f, float* v) {
                const float offset = Num(f, "offset", 0);
                const JsonValue::Array& vertices = Arr(f, "vertices");
                // The sum is made in double and checked before the offset is cast, so a huge
                // offset can neither wrap around nor lead to a write outside the row.
                if (offset < 0 || offset != std::floor(offset) ||
                    static_cast<double>(offset) + static_cast<double>(vertices.size()) > static_cast<double>(length)) {
                    return Fail("a deform frame runs past its mesh");
                }
                for (size_t i = 0; i < vertices.size(); ++i) {
                    const double n = vertices[i].AsNumber(0);
                    v[static_cast<size_t>(offset) + i] =
                        std::isfinite(n) && std::fabs(n) <= kFloatMax ? static_cast<float>(n) * scale_ : 0.0f;
                }
                return true;
            };
            // A mesh without deform values has nothing to animate. Skipping it also keeps a stride
            // of 0 out of ReadFrames, which would otherwise take the address of an element in an
            // empty vector.
            if (length == 0) continue;
            if (!ReadFrames(Arr(d, "frame"), length, t.keys, offsets)) return false;
            out.deforms.push_back(std::move(t));
        }
    }

    // Draw order keys: pairs of (slot index, offset) for the slots that move, in ascending slot order.
    const JsonValue::Array& zFrames = Arr(Member(value, "zOrder"), "frame");
    if (zFrames.size() > kMaxFramesPerTimeline) return Fail("a timeline has too many frames");
    const size_t slotCount = arm.slots.size();
    float frame = 0;
    for (const JsonValue& f : zFrames) {
        out.zOrder.times.push_back(frame / frameRate_);
        // Added together with the time, so times and orders stay parallel. The reference lasts
        // only for this pass, as the next emplace_back may move the vectors.
        std::vector<size_t>& order = out.zOrder.orders.emplace_back();
        const JsonValue::Array& pairs = Arr(f, "zOrder");
        const float d = Num(f, "duration", 1);
        if (d < 0 || d > 1e7f) return Fail("a frame's duration is out of range");
        // Advanced before the early `continue` below; otherwise the key after an empty frame would
        // get the same time as that frame.
        frame += d;
        // A frame without moves is still a key: its time is stored with an empty order.
        if (pairs.empty()) continue;
        if (pairs.size() % 2 != 0 || pairs.size() / 2 > slotCount) return Fail("a draw-order frame is malformed");
        std::vector<skeleton::SlotOffset> moves;
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
            const double slot = pairs[i].AsNumber(-1), offset = pairs[i + 1].AsNumber(0);
            // The comparison with floor() also rejects NaN, which is unequal to everything. An
            // infinite slot passes here and becomes -1 below.
            if (slot != std::floor(slot) || !std::isfinite(offset) || offset != std::floor(offset)) {
                return Fail("a draw-order frame names a bad slot");
            }
            // Slots outside 0..1e9 become -1 before the cast, as converting a double that does not
            // fit to long long is undefined.
            moves.push_back({slot >= 0 && slot < 1e9 ? static_cast<long long>(slot) : -1, offset});
        }
        switch (skeleton::DrawOrderFromOffsets(slotCount, moves, order)) {
            case skeleton::DrawOrderError::None: break;
            case skeleton::DrawOrderError::BadSlot: return Fail("a draw-order frame names a bad slot");
            case skeleton::DrawOrderError::OutOfList: return Fail("a draw-order frame moves a slot out of the list");
        }
    }
    return error_.empty();
}

}  // namespace

// An unusable scale counts as 1 rather than failing the load. The caller receives either complete
// data or null: on failure the half-filled object is released with its shared_ptr, and the reason
// goes to the log.
std::shared_ptr<DragonBonesData> DragonBonesData::Read(const JsonValue& map, float scale) {
    if (!std::isfinite(scale) || scale <= 0) scale = 1;
    // The containers grow with the input, so running out of memory is reported as a refusal like
    // the others. Other exception types are not caught and pass through to the caller.
    try {
        auto data = std::make_shared<DragonBonesData>();
        Reader reader(scale);
        if (!reader.Read(map, *data)) {
            Log::Warning("DragonBones: skeleton data refused: " + reader.Error());
            return nullptr;
        }
        return data;
    } catch (const std::bad_alloc&) {
        Log::Warning("DragonBones: skeleton data refused: out of memory");
        return nullptr;
    }
}

std::shared_ptr<TextureAtlasData> TextureAtlasData::Read(const JsonValue& map, float scale) {
    // Logs the reason and yields a null pointer, so each check can refuse and leave in one
    // statement.
    auto refuse = [](const std::string& why) {
        Log::Warning("DragonBones: texture atlas refused: " + why);
        return nullptr;
    };
    if (!map.IsObject()) return refuse("the data is not an object");
    auto atlas = std::make_shared<TextureAtlasData>();
    atlas->name = Str(map, "name");
    atlas->imagePath = Str(map, "imagePath");
    atlas->width = std::max(0.0f, Num(map, "width", 0));
    atlas->height = std::max(0.0f, Num(map, "height", 0));
    const float own = Num(map, "scale", 1);
    // Combines the atlas's own scale with the load scale by division; either one falls back to 1
    // when it is not positive. An own scale of 0.5 with a load scale of 2 gives 0.25. The
    // sub-texture numbers below stay as written in the file.
    atlas->scale = (own > 0 ? own : 1) / (std::isfinite(scale) && scale > 0 ? scale : 1);
    const JsonValue::Array& subs = Arr(map, "SubTexture");
    if (subs.size() > kMaxSubTextures) return refuse("too many sub-textures");
    atlas->subTextures.reserve(subs.size());
    for (const JsonValue& s : subs) {
        if (!s.IsObject()) return refuse("a sub-texture is not an object");
        SubTextureData sub;
        sub.name = Str(s, "name");
        sub.x = Num(s, "x", 0);
        sub.y = Num(s, "y", 0);
        sub.width = Num(s, "width", 0);
        sub.height = Num(s, "height", 0);
        sub.frameX = Num(s, "frameX", 0);
        sub.frameY = Num(s, "frameY", 0);
        sub.frameWidth = Num(s, "frameWidth", 0);
        sub.frameHeight = Num(s, "frameHeight", 0);
        sub.rotated = Member(s, "rotated").AsBool(false);
        // frameX and frameY are left out on purpose of this test: they may be negative, while
        // places, sizes and frame sizes may not.
        if (sub.x < 0 || sub.y < 0 || sub.width < 0 || sub.height < 0 || sub.frameWidth < 0 || sub.frameHeight < 0) {
            return refuse("sub-texture '" + sub.name + "' has a negative size or place");
        }
        atlas->subTextures.push_back(std::move(sub));
    }
    return atlas;
}

}  // namespace plotwave::platform::dragonbones
