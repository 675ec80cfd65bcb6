/*
 * Draws a screen-covering quad whose material is fed by the setters. Mesh, renderer and material
 * are made lazily: the property setters go through SetUp first, so they can be called in any order
 * and before the overlay is shown. The progress property is kept as an id, which SetShader can
 * redirect to another name.
 */
#include "scene2d/SceneTransitionOverlay.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "scene2d/QuadMesh.h"

namespace plotwave::scene2d {

void SceneTransitionOverlay::OnCreated() {
    progressProperty_ = platform::PropertyToID("_k");
    if (_shader) SetUp();
}

// Safe to repeat: each part is made when missing and otherwise kept, so a call with nothing
// changed costs a few comparisons.
void SceneTransitionOverlay::SetUp() {
    platform::MeshRenderer* renderer = renderer_.Get();
    if (!renderer) {
        auto* filter = Owner().GetComponent<platform::MeshFilter>();
        if (!filter) filter = Owner().AddComponent<platform::MeshFilter>();
        filter->mesh = QuadMesh::Build(2, 2, {0.5f, 0.5f});  // clip space: (−1, −1) to (1, 1)
        renderer = Owner().AddComponent<platform::MeshRenderer>();
        renderer_ = platform::Ref<platform::MeshRenderer>(renderer);
    }
    if (!material_) {
        material_ = std::make_shared<platform::Material>(_shader);
        renderer->SetMaterial(material_);
    } else if (material_->GetShader() != _shader) {
        // The material object stays the same, so the renderer needs no new assignment.
        material_->SetShader(_shader);
    }
    // Read once per shader: the setters run this on every progress step.
    const platform::Shader* shader = material_->GetShader().get();
    // The flag covers a null shader on the first call: it equals the initial probed_, and the
    // pointer comparison alone would skip the read.
    if (!probedOnce_ || shader != probed_) {
        probedOnce_ = true;
        probed_ = shader;
        const std::vector<std::string> names = material_->TexturePropertyNames();
        supportsToPicture_ = std::find(names.begin(), names.end(), "_ToTexture") != names.end();
    }
}

void SceneTransitionOverlay::SetShader(std::shared_ptr<platform::Shader> shader, std::string_view progressName) {
    // Set before the early return, so the same shader with another progress name still takes the
    // new name.
    progressProperty_ = platform::PropertyToID(progressName);
    if (shader == _shader) return;
    _shader = std::move(shader);
    SetUp();
}

void SceneTransitionOverlay::SetMainPicture(const std::shared_ptr<platform::RenderTexture>& picture) {
    SetUp();
    if (!picture) {
        material_->SetTexture("_MainTex", platform::Texture2D::Black());
        return;
    }
    material_->SetTexture("_MainTex", picture);
    // Cast before dividing: 1920 by 1080 gives about 1.78, where integer division would give 1.
    material_->SetFloat("ratio", static_cast<float>(picture->Width()) / static_cast<float>(picture->Height()));
}

void SceneTransitionOverlay::SetToPicture(const std::shared_ptr<platform::RenderTexture>& picture) {
    SetUp();
    if (picture) material_->SetTexture("_ToTexture", picture);
    else material_->SetTexture("_ToTexture", platform::Texture2D::Black());
}

void SceneTransitionOverlay::SetTexture(std::string_view name, std::shared_ptr<platform::Texture> texture) {
    SetUp();
    // The name "Mask" becomes "_MaskTex".
    material_->SetTexture("_" + std::string(name) + "Tex", std::move(texture));
}

void SceneTransitionOverlay::SetVector(std::string_view name, platform::Vector4 value) {
    SetUp();
    material_->SetVector("_" + std::string(name), value);
}

void SceneTransitionOverlay::SetFloat(std::string_view name, float value) {
    SetUp();
    material_->SetFloat("_" + std::string(name), value);
}

void SceneTransitionOverlay::SetProgress(float value) {
    SetUp();
    // An easing that overshoots to 1.1 is written as 1.
    material_->SetFloat(progressProperty_, std::clamp(value, 0.0f, 1.0f));
}

void SceneTransitionOverlay::SetShown(bool shown) { Owner().SetActive(shown); }

}  // namespace plotwave::scene2d
