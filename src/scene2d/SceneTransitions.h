#pragma once
// SceneTransitions: the story module of full-screen transitions between scenes, apart from the Scene2D module.
// Every transition works alike: at the command's start the scene of that moment is rendered into a capture, an
// overlay shows the capture over the live scene, and the eased progress lets the overlay's shader reveal the live
// scene; at the end the overlay hides and the capture goes back to the pool. Scene changes scheduled after the
// start event (later events of the same time included) happen under the overlay.
//
//   command                          overlay             shader                              progress
//   Fade (r, g, b)                   _fadeTransition     its own; "_Color" = (r, g, b, 1)    "_k"
//   Blend                            _blendTransition    its own                             "_k"
//   Mask (maskTexture, soft)         _maskTransition     its own; "_MaskTex", "_Soft"        "_k"
//   PageCurl, WaterDrop, Zoom,       _shaderTransition   "GL-Transitions/InvertedPageCurl",  "progress"
//     Shader (name)                                        "…/WaterDrop", "…/SimpleZoom", name
//
// A Mask whose picture did not load, and a shader-library kind whose shader is not in the catalogue, play as a
// Blend. A library shader that takes "_ToTexture" gets a fresh capture of the live scene at every step.
//
// Each command schedules, in order: a start event at its start (no id), an eased progress interpolation under the
// command's id, and an end event at start + time (no id). Two overlapping transitions of one kind share their
// overlay, and the earlier one's end hides it.
//
// Captures: the captures list is the record of which captures are still out. A capture is released only while it
// is in the list, so a Restore (which releases them all) followed by a replayed step never releases one twice.
//
// Overlays and captures: the overlay objects under `_root` are put on kOverlayRenderLayer, which only
// `_overlayCamera` draws (after the scene cameras, without clearing); the scene's cameras leave that layer out, so
// no capture contains an overlay.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "scene2d/Scene2D.h"
#include "scene2d/SceneTransitionOverlay.h"
#include "scene2d/ShaderCache.h"
#include "story/EngineModuleComponent.h"

namespace plotwave::scene2d {

class SceneTransitions final : public story::EngineModuleComponent<SceneTransitions, 0> {
public:
    // The render layer of the overlay objects.
    static constexpr int kOverlayRenderLayer = 30;

    platform::Ref<Scene2D> _scene2D;              // renders the captures
    platform::Ref<platform::SceneObject> _root;   // parent of the overlay objects
    platform::Ref<SceneTransitionOverlay> _fadeTransition;
    platform::Ref<SceneTransitionOverlay> _maskTransition;
    platform::Ref<SceneTransitionOverlay> _blendTransition;   // also the fall-back of Mask and the library kinds
    platform::Ref<SceneTransitionOverlay> _shaderTransition;  // Shader, PageCurl, WaterDrop, Zoom
    platform::Ref<platform::Camera> _overlayCamera;           // draws the overlays over the scene

    // A TextureLoader for the picture of every Mask command (none for an empty name).
    void Preload(const story::CommandList& commands, resources::IResourceRequests& requests) override;
    // Schedules the seven transition commands (table above) and returns true; false for anything else.
    bool Apply(story::Timeline& timeline, const std::shared_ptr<story::Command>& command,
               resources::IResourceSource& resources) override;
    // Hides every overlay (each direct child of `_root`) and releases every capture still out.
    void Restore(story::Timeline& timeline, const story::CommandList& commands,
                 resources::IResourceSource& resources) override;

    // The captures taken and not yet released.
    const std::vector<std::shared_ptr<platform::RenderTexture>>& Captures() const { return captures_; }
    // The catalogue's shader of that name, looked up once per name (absences are remembered too).
    std::shared_ptr<platform::Shader> FindShader(std::string_view name) { return shaderCache_.Find(name); }
    ShaderCache& Shaders() { return shaderCache_; }

private:
    enum class Kind { Fade, Blend, Mask, Library };
    // What a scheduled transition shows, fixed when it is applied.
    struct Plan {
        Kind kind = Kind::Blend;
        platform::Vector4 color;                  // Fade
        std::shared_ptr<platform::Texture> mask;  // Mask
        float soft = 0;                           // Mask
        std::shared_ptr<platform::Shader> shader; // Library
    };
    // The captures one scheduled transition holds.
    struct Run {
        std::shared_ptr<platform::RenderTexture> from;
        std::shared_ptr<platform::RenderTexture> to;
    };

    SceneTransitionOverlay* OverlayOf(Kind kind) const;
    void Begin(const Plan& plan, Run& run);
    void Progress(const Plan& plan, Run& run, float t);
    void End(const Plan& plan, Run& run);
    // A screen-sized 16-bit capture of the scene (listed); null without a device.
    std::shared_ptr<platform::RenderTexture> Capture();
    // Releases the capture when it is still listed; the reference is cleared either way.
    void ReleaseCapture(std::shared_ptr<platform::RenderTexture>& capture);
    // Keeps the overlays on their own render layer, drawn only by the overlay camera.
    void PlaceOverlays();

    ShaderCache shaderCache_;
    std::vector<std::shared_ptr<platform::RenderTexture>> captures_;
};

}  // namespace plotwave::scene2d
