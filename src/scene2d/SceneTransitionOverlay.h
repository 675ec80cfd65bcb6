#pragma once
// SceneTransitionOverlay: the full-screen quad of one kind of scene transition. It shows the capture of the scene
// taken at the transition's start over the live scene; its shader reveals the live scene by the progress value.
// The quad spans clip space ((−1, −1) to (1, 1)), so it covers the screen whatever camera draws it; the overlay
// objects sit on a render layer of their own that only the overlay camera draws (see SceneTransitions).
//
// Every property setter sets the overlay up first (mesh and renderer once, the material from `_shader`).
// Property names are a contract with the overlay shaders: "_MainTex" and "ratio" (the picture transitioned from),
// "_k" or the name SetShader gives (progress), "_ToTexture" (the picture transitioned to), and the named setters'
// "_" + name (vectors and floats) and "_" + name + "Tex" (textures).

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"

namespace plotwave::scene2d {

class SceneTransitionOverlay : public platform::Component {
public:
    std::shared_ptr<platform::Shader> _shader;  // replaced at run time by SetShader for shader-library transitions

    // Builds the quad with its mesh filter and renderer when missing, then makes the material from `_shader`
    // (or gives the existing material `_shader`), and notes whether the shader takes "_ToTexture".
    void SetUp();
    // The progress property becomes `progressName`; a different shader replaces `_shader` and sets up again.
    void SetShader(std::shared_ptr<platform::Shader> shader, std::string_view progressName);
    // "_MainTex" = the picture and "ratio" = its width / height; black for none.
    void SetMainPicture(const std::shared_ptr<platform::RenderTexture>& picture);
    // "_ToTexture" = the picture; black for none.
    void SetToPicture(const std::shared_ptr<platform::RenderTexture>& picture);
    // "_" + name + "Tex".
    void SetTexture(std::string_view name, std::shared_ptr<platform::Texture> texture);
    // "_" + name.
    void SetVector(std::string_view name, platform::Vector4 value);
    void SetFloat(std::string_view name, float value);
    // The progress property = value clamped to [0, 1].
    void SetProgress(float value);
    // Activates or deactivates the overlay's object.
    void SetShown(bool shown);

    const std::shared_ptr<platform::Material>& Material() const { return material_; }
    bool SupportsToPicture() const { return supportsToPicture_; }
    const std::string& ProgressProperty() const { return platform::PropertyName(progressProperty_); }

protected:
    // The progress property becomes "_k"; set up at once when a shader is set.
    void OnCreated() override;

private:
    int progressProperty_ = platform::PropertyToID("_k");
    platform::Ref<platform::MeshRenderer> renderer_;
    bool supportsToPicture_ = true;
    std::shared_ptr<platform::Material> material_;
    const platform::Shader* probed_ = nullptr;  // the shader whose texture names were last read
    bool probedOnce_ = false;
};

}  // namespace plotwave::scene2d
