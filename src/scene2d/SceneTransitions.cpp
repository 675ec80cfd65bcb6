/*
 * Turns each transition command into three timeline entries that share one plan and one pair of
 * captures. Begin captures the scene and shows the overlay, Progress feeds it the eased value, and
 * End hides it and gives the captures back. The captures_ list decides whether a capture may still
 * be released, which lets Restore empty it while scheduled entries hold old pointers.
 */
#include "scene2d/SceneTransitions.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/render/RenderDevice.h"
#include "resources/TextureLoader.h"
#include "scene2d/RenderTextureHelper.h"
#include "scene2d/SceneLayer.h"

namespace plotwave::scene2d {

namespace tr = story::commands::transition;
using story::Command;
using story::EaseType;

namespace {

// Gives null for a null command as well as for another type, so callers need a single test.
template <class T>
const T* As(const std::shared_ptr<Command>& command) {
    return dynamic_cast<const T*>(command.get());
}

// The library shader a command names, or none for the other kinds.
const char* LibraryShaderName(const std::shared_ptr<Command>& command) {
    if (As<tr::PageCurl>(command)) return "GL-Transitions/InvertedPageCurl";
    if (As<tr::WaterDrop>(command)) return "GL-Transitions/WaterDrop";
    if (As<tr::Zoom>(command)) return "GL-Transitions/SimpleZoom";
    return nullptr;
}

}  // namespace

void SceneTransitions::Preload(const story::CommandList& commands, resources::IResourceRequests& requests) {
    for (const std::shared_ptr<Command>& command : commands) {
        const auto* mask = As<tr::Mask>(command);
        // An unset name and an empty one are both skipped, matching the test that Apply makes
        // before it asks for the picture.
        if (mask && mask->maskTexture && !mask->maskTexture->empty())
            requests.Add<resources::TextureLoader>(*mask->maskTexture, {});
    }
}

// Decides everything that depends on resources now and stores it in the plan, so the timeline
// callbacks look up neither picture nor shader. The plan starts as a Blend and changes kind only
// once its picture or shader has been found.
bool SceneTransitions::Apply(story::Timeline& timeline, const std::shared_ptr<Command>& command,
                             resources::IResourceSource& resources) {
    const auto* transition = As<tr::TransitionCommand>(command);
    if (!transition) return false;
    Plan plan;
    if (const auto* fade = As<tr::Fade>(command)) {
        plan.kind = Kind::Fade;
        plan.color = {fade->r, fade->g, fade->b, 1};
    } else if (const auto* mask = As<tr::Mask>(command)) {
        const std::string name = mask->maskTexture.value_or("");
        if (!name.empty()) plan.mask = resources.Get<resources::TextureRef>(name, {});
        // Without a picture the kind stays Blend, and the mask's softness is dropped with it.
        if (plan.mask) {
            plan.kind = Kind::Mask;
            plan.soft = mask->soft;
        }
    } else if (const char* library = LibraryShaderName(command)) {
        plan.shader = FindShader(library);
    } else if (const auto* named = As<tr::Shader>(command)) {
        plan.shader = FindShader(named->name.value_or(""));
    } else if (!As<tr::Blend>(command)) {
        return false;  // the bare base record
    }
    // Only the two shader branches above can set plan.shader, so this cannot override a Fade or a
    // Mask.
    if (plan.shader) plan.kind = Kind::Library;

    // The callbacks can outlive the module, so they hold a reference that they check on each call
    // instead of a bare this.
    platform::Ref<SceneTransitions> self(this);
    // Shared, because each callback copies its captured values: the capture that Begin stores must
    // be the one that Progress and End see.
    auto run = std::make_shared<Run>();
    const float start = transition->startTime;
    timeline.AddEvent(std::nullopt, start, [self, plan, run](float) {
        if (SceneTransitions* module = self.Get()) module->Begin(plan, *run);
    });
    timeline.AddEasedLerp(transition->id, start, transition->time, static_cast<EaseType>(transition->easing),
                          [self, plan, run](float t) {
                              if (SceneTransitions* module = self.Get()) module->Progress(plan, *run, t);
                          });
    // A start of 2 with a time of 0.5 puts this at 2.5. It is added after the interpolation that
    // ends at the same moment.
    timeline.AddEvent(std::nullopt, start + transition->time, [self, plan, run](float) {
        if (SceneTransitions* module = self.Get()) module->End(plan, *run);
    });
    return true;
}

// Leaves the Run objects of scheduled transitions untouched. Their pointers are no longer listed
// afterwards, so ReleaseCapture merely clears them.
void SceneTransitions::Restore(story::Timeline&, const story::CommandList&, resources::IResourceSource&) {
    if (platform::SceneObject* root = _root.Get()) {
        for (platform::SceneObject* child : root->Children()) child->SetActive(false);
    }
    for (const std::shared_ptr<platform::RenderTexture>& capture : captures_) RenderTextureHelper::Release(capture);
    captures_.clear();
}

// --- The three steps ---

SceneTransitionOverlay* SceneTransitions::OverlayOf(Kind kind) const {
    switch (kind) {
        case Kind::Fade: return _fadeTransition.Get();
        case Kind::Mask: return _maskTransition.Get();
        case Kind::Library: return _shaderTransition.Get();
        case Kind::Blend: break;
    }
    // Blend leaves the switch by break, which also gives the function a result for a value outside
    // the enumeration.
    return _blendTransition.Get();
}

void SceneTransitions::Begin(const Plan& plan, Run& run) {
    SceneTransitionOverlay* overlay = OverlayOf(plan.kind);
    if (!overlay) return;
    // Comes first because it sets up the material with the new shader, and so also refreshes what
    // SupportsToPicture reports to Progress.
    if (plan.kind == Kind::Library) overlay->SetShader(plan.shader, "progress");
    ReleaseCapture(run.from);  // a replayed start takes a fresh one
    // Taken before the overlay is shown and before later events of this moment change the scene.
    // It may be null, in which case the overlay starts from black.
    run.from = Capture();
    overlay->SetMainPicture(run.from);
    if (plan.kind == Kind::Fade) overlay->SetVector("Color", plan.color);
    if (plan.kind == Kind::Mask) {
        overlay->SetTexture("Mask", plan.mask);
        overlay->SetFloat("Soft", plan.soft);
    }
    PlaceOverlays();
    overlay->SetShown(true);
}

void SceneTransitions::Progress(const Plan& plan, Run& run, float t) {
    SceneTransitionOverlay* overlay = OverlayOf(plan.kind);
    if (!overlay) return;
    if (plan.kind == Kind::Library && overlay->SupportsToPicture()) {
        // The new capture is taken before the old one is released. The other way round, the pool
        // could hand back the very texture that the overlay's material still uses.
        std::shared_ptr<platform::RenderTexture> to = Capture();
        ReleaseCapture(run.to);
        run.to = std::move(to);
        overlay->SetToPicture(run.to);
    }
    overlay->SetProgress(t);
}

void SceneTransitions::End(const Plan& plan, Run& run) {
    // The pictures are replaced by black before the release, so the material no longer refers to
    // textures that the pool may give to someone else. The captures are released even when the
    // overlay is gone.
    if (SceneTransitionOverlay* overlay = OverlayOf(plan.kind)) {
        overlay->SetShown(false);
        overlay->SetMainPicture(nullptr);
        if (plan.kind == Kind::Library) overlay->SetToPicture(nullptr);
    }
    ReleaseCapture(run.from);
    ReleaseCapture(run.to);
}

// --- Captures ---

std::shared_ptr<platform::RenderTexture> SceneTransitions::Capture() {
    const platform::Vec2i screen = platform::Graphics::ScreenSize();
    std::shared_ptr<platform::RenderTexture> capture = RenderTextureHelper::Get(screen.x, screen.y, true, false, false);
    if (!capture) return nullptr;
    // Listed before rendering, so that Restore can release it from here on, whoever holds the
    // pointer.
    captures_.push_back(capture);
    if (Scene2D* scene = _scene2D.Get()) scene->RenderTo(capture.get());
    return capture;
}

void SceneTransitions::ReleaseCapture(std::shared_ptr<platform::RenderTexture>& capture) {
    if (!capture) return;
    // After a Restore the list is empty, so a pointer left in a Run is not found and is just
    // dropped. Releasing it again would return one texture to the pool twice.
    auto listed = std::find(captures_.begin(), captures_.end(), capture);
    if (listed != captures_.end()) {
        captures_.erase(listed);
        RenderTextureHelper::Release(capture);
    }
    capture.reset();
}

// Repeated at each start, so overlay objects added or cameras changed since the last transition
// are brought into line.
void SceneTransitions::PlaceOverlays() {
    constexpr uint32_t bit = 1u << kOverlayRenderLayer;
    if (platform::SceneObject* root = _root.Get()) SetRenderLayerBelow(*root, kOverlayRenderLayer);
    float sceneDepth = 0;
    if (Scene2D* scene = _scene2D.Get()) {
        for (platform::Camera* camera : {scene->_mainCamera.Get(), scene->_sceneRenderCamera.Get()}) {
            if (!camera) continue;
            // Clears the overlay bit alone; the camera's other layers stay as they were.
            camera->view.cullingMask &= ~bit;
            sceneDepth = std::max(sceneDepth, camera->view.depth);
        }
    }
    if (platform::Camera* camera = _overlayCamera.Get()) {
        camera->view.cullingMask = bit;
        camera->view.clear = platform::ClearMode::Nothing;
        // Scene cameras at 0 and 3 move an overlay camera at 2 to 4, while one at 5 keeps its
        // depth. As sceneDepth starts at 0, the result is above 0 even when the scene cameras are
        // negative.
        if (camera->view.depth <= sceneDepth) camera->view.depth = sceneDepth + 1;
    }
}

}  // namespace plotwave::scene2d
