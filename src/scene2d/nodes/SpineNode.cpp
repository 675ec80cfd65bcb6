/*
 * Puts a Spine skeleton into a scene layer and drives its pose. The handler requests the skeleton
 * data under a path and atlas key, and Create fetches it with the same key, builds the engine
 * object and sets the starting skin and animation. From then on the instance reaches that object
 * through a reference that it checks at each use, so calls after Destroy do nothing. Animate and
 * PlayTrack share the object's animation state: Animate works on track 0 and remembers its entry,
 * while PlayTrack may replace what that entry was playing.
 */
#include "scene2d/nodes/SpineNode.h"

#include <cmath>

#include "platform/core/Log.h"
#include "scene2d/nodes/SkeletonTint.h"
#include "platform/core/World.h"

namespace plotwave::scene2d {

using platform::Log;
using platform::spine::SkeletonAnimation;
using platform::spine::TrackEntry;
using platform::spine::TrackEntryHandle;

namespace {
// A null text reads as empty. The view borrows the text's characters, so it must not outlive the
// text.
std::string_view TextOf(const storage::Text& text) { return text ? std::string_view(*text) : std::string_view(); }
}  // namespace

// ---- handler --------------------------------------------------------------------------------------

std::optional<NodeList> SpineNode::ExpandChildren(const NodeDescription&, const NodeVariables&) {
    return std::nullopt;
}

void SpineNode::RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) {
    auto* spine = dynamic_cast<const Description*>(&description);
    if (!spine) return;
    requests.SetCapacity<SpineSkeletonLoader>(kSpineSkeletonCapacity);
    // Set before the request is added, because the loader builds its material template from this
    // static shader.
    SpineSkeletonLoader::SharedShader = _shader;
    requests.Add<SpineSkeletonLoader>(TextOf(spine->path), {std::string(TextOf(spine->atlasPath))});
}

NodeInstance* SpineNode::Create(resources::IResourceSource& resources,
                                const std::shared_ptr<NodeDescription>& description, TransformNodeInstance& parent) {
    auto* spine = dynamic_cast<const Description*>(description.get());
    if (!spine) return nullptr;
    platform::SceneObject* layer = parent.GetLayer(TextOf(spine->layer));
    if (!layer) return nullptr;
    // The name and the one-element key list must match those in RequestResources, or the lookup
    // asks for a different resource.
    SpineSkeletonRef data =
        resources.Get<SpineSkeletonRef>(TextOf(spine->path), {std::string(TextOf(spine->atlasPath))});
    if (!data) return nullptr;
    std::vector<std::shared_ptr<platform::Material>> materials;
    // Without an atlas the list stays empty and SetColor has nothing to tint.
    if (data->atlas) materials = data->atlas->Materials();
    SkeletonAnimation* skeleton =
        SkeletonAnimation::NewObject(layer->GetWorld(), data, "spine:" + std::string(TextOf(spine->path)));
    if (!skeleton) return nullptr;
    skeleton->Owner().SetParent(layer);  // keeps the local placement the runtime gave it
    skeleton->Owner().SetLayer(layer->Layer());
    auto* node = parent.NewChild<SpineNodeInstance>(spine->id, skeleton, std::move(materials), *spine);
    if (!TextOf(spine->skin).empty()) node->SetSkin(TextOf(spine->skin));
    // The negative time selects Animate's looping branch; any value from 0 up would freeze a pose
    // instead.
    if (!TextOf(spine->animation).empty()) node->Animate(TextOf(spine->animation), -1);
    return node;
}

// ---- node -----------------------------------------------------------------------------------------

SpineNodeInstance::SpineNodeInstance(const storage::Text& id, TransformNodeInstance*, SkeletonAnimation* skeleton,
                                     std::vector<std::shared_ptr<platform::Material>> materials,
                                     SpineNode::Description description)
    : NodeInstance(id), skeleton_(skeleton), description_(std::move(description)), materials_(std::move(materials)) {}

void SpineNodeInstance::SetDepth(float z) {
    if (SkeletonAnimation* s = skeleton_.Get()) {
        platform::Transform& t = s->Owner().GetTransform();
        platform::Vector3 p = t.LocalPosition();
        p.z = z;
        t.SetLocalPosition(p);
    }
}

void SpineNodeInstance::SetVisible(bool visible) {
    if (SkeletonAnimation* s = skeleton_.Get()) s->Owner().SetActive(visible);
}

// The materials are shared with the loaded skeleton, so a tint is written to those shared
// materials and not to copies owned by this node.
void SpineNodeInstance::SetColor(std::string_view layer, Color color, float saturation) {
    if (layer != TextOf(description_.layer)) return;
    TintSkeletonMaterials(materials_, color, saturation, saturationEnabled_);
}

void SpineNodeInstance::Animate(std::string_view name, float t) {
    SkeletonAnimation* s = skeleton_.Get();
    if (!s) return;
    platform::spine::AnimationState& state = s->State();
    // Clearing the tracks ends the remembered entry as well, so the handle is dropped with them.
    if (name.empty()) {
        state.ClearTracks();
        currentEntry_ = {};
        return;
    }
    const platform::spine::Animation* animation = s->Data().FindAnimation(name);
    if (!animation) return;
    if (t < 0) {
        currentEntry_ = state.SetAnimation(0, *animation, true);
        return;
    }
    TrackEntry* entry = state.Get(currentEntry_);
    // Reused only while it is still track 0's current entry: PlayTrack may have replaced it since.
    const bool reuse = entry && state.GetCurrent(0) == currentEntry_ && entry->animation == animation && !entry->loop;
    if (!reuse) {
        currentEntry_ = state.SetAnimation(0, *animation, false);
        entry = state.Get(currentEntry_);
        if (!entry) return;
        // Stops the entry from advancing by itself between calls; its time then comes only from
        // the assignment below, as long as PlayTrack does not change the entry.
        entry->timeScale = 0;
    }
    // t is a fraction of the length: for a 2 second animation, t = 0.25 sets the time to 0.5
    // seconds. The zero step after it poses the skeleton without moving time on.
    entry->trackTime = animation->duration * t;
    s->Step(0);
}

void SpineNodeInstance::PlayTrack(std::string_view name, int track, float, float speed, float mix, bool loop) {
    SkeletonAnimation* s = skeleton_.Get();
    if (!s || name.empty()) return;
    const platform::spine::Animation* animation = s->Data().FindAnimation(name);
    if (!animation) return;
    platform::spine::AnimationState& state = s->State();
    // Checked before the cast below, which would turn -1 into a huge index.
    if (track < 0) {
        Log::Info("Unable to set spine animation: Track " + std::to_string(track) + " is not a track");
        return;
    }
    const size_t index = static_cast<size_t>(track);
    if (loop) {
        // The match is by animation alone, so a one-shot entry of the same animation is turned
        // into a looping one here and keeps its time. Without this branch each repeated request
        // would start the animation again from the beginning.
        if (TrackEntry* playing = state.Get(state.GetCurrent(index)); playing && playing->animation == animation) {
            playing->mixDuration = mix;
            playing->timeScale = speed;
            playing->loop = true;
            ForceApply();
            return;
        }
    }
    std::string error;
    // The text overload is used so that a failure comes back with a message to log.
    TrackEntryHandle handle = state.SetAnimation(index, name, loop, &error);
    TrackEntry* entry = state.Get(handle);
    if (!entry) {
        Log::Info("Unable to set spine animation: " + error);
        return;
    }
    entry->mixDuration = mix;
    entry->timeScale = speed;
    ForceApply();
}

void SpineNodeInstance::SetSkin(std::string_view name) {
    SkeletonAnimation* s = skeleton_.Get();
    if (!s) return;
    std::string error;
    if (!s->GetSkeleton().SetSkin(name, &error)) {
        Log::Info("Unable to set spine skin " + std::string(name) + " " + error);
    }
    // Runs after a failed change too, so the pose and mesh are refreshed either way.
    ForceApply();
}

void SpineNodeInstance::ForceApply() {
    SkeletonAnimation* s = skeleton_.Get();
    if (!s) return;
    // The order matters: the reset comes first so that slot changes made by the tracks survive it,
    // and the mesh is built last so that it shows the final pose. The small step also moves
    // running tracks on by 1 ms at each call.
    s->GetSkeleton().SetSlotsToSetupPose();
    s->State().Apply(s->GetSkeleton());
    s->Step(0.001f);
    s->UpdateMesh();
}

bool SpineNodeInstance::TryGetBounds(Bounds& bounds) {
    // Cleared first, so a caller that gets false is left with an empty box and not an old one.
    bounds = {};
    SkeletonAnimation* s = skeleton_.Get();
    if (!s || !s->Owner().ActiveInHierarchy()) return false;
    auto* renderer = s->Owner().GetComponent<platform::spine::SkeletonRenderer>();
    if (!renderer) return false;
    bounds = renderer->WorldBounds();
    return true;
}

bool SpineNodeInstance::HitTest(Vector2 point) {
    Bounds box;
    if (!TryGetBounds(box)) return false;
    // The box's own centre depth is used for z, so only x and y decide the hit. An inactive
    // skeleton has no box and is never hit.
    return box.Contains({point.x, point.y, box.center.z});
}

std::optional<std::vector<std::string>> SpineNodeInstance::GetLayers() {
    // A null layer gives no list at all, while a layer that is set but empty gives a list holding
    // one empty name.
    if (!description_.layer) return std::nullopt;
    return std::vector<std::string>{*description_.layer};
}

void SpineNodeInstance::Destroy() {
    if (SkeletonAnimation* s = skeleton_.Get()) {
        s->Owner().SetActive(false);
        s->Owner().Destroy();
    }
    // With the reference cleared, the other methods take their null branch, and a second Destroy
    // finds nothing to destroy.
    skeleton_.Reset();
}

}  // namespace plotwave::scene2d
