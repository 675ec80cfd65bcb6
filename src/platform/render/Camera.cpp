#include "platform/render/Camera.h"

#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"

#include <algorithm>

namespace plotwave::platform {

namespace {
std::vector<Ref<Camera>>& Registry() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}
Ref<Camera>& MainCamera() {
    static Ref<Camera> main;
    return main;
}
}  // namespace

void Camera::OnEnable() {
    auto& cameras = Registry();
    std::erase_if(cameras, [](const Ref<Camera>& c) { return !c; });
    if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) cameras.emplace_back(this);
}

void Camera::OnDisable() {
    std::erase_if(Registry(), [this](const Ref<Camera>& c) { return !c || c.Get() == this; });
}

const CameraView& Camera::Synced() {
    view.name = Owner().Name();
    view.position = Owner().GetTransform().Position();
    return view;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) {
    return Synced().ScreenToWorldPoint(screen);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) {
    return Synced().WorldToScreenPoint(world);
}

Matrix4x4 Camera::ViewProjection() { return Synced().ViewProjection(); }

void Camera::Render() {
    items_.clear();
    CollectDraws(GetWorld(), items_);
    Synced().Render(items_);
}

bool Camera::Capture(RgbaImage& image, std::string* error) {
    items_.clear();
    CollectDraws(GetWorld(), items_);
    return Screenshot::CaptureCamera(Synced(), items_, image, error);
}

bool Camera::SaveScreenshot(const std::filesystem::path& path, std::string* error) {
    RgbaImage image;
    return Capture(image, error) && WritePng(path, image, error);
}

std::vector<Camera*> Camera::AllCameras(const World& world) {
    std::vector<Camera*> cameras;
    for (const Ref<Camera>& c : Registry())
        if (Camera* camera = c.Get(); camera && &camera->GetWorld() == &world && camera->IsActiveAndEnabled() &&
                                      !camera->IsDestroyPending())
            cameras.push_back(camera);
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->view.depth < b->view.depth; });
    return cameras;
}

void Camera::RenderAll(const World& world) {
    for (Camera* camera : AllCameras(world)) camera->Render();
}

Camera* Camera::Main(const World& world) {
    Camera* chosen = MainCamera().Get();
    if (chosen && &chosen->GetWorld() == &world && chosen->IsActiveAndEnabled()) return chosen;
    for (Camera* camera : AllCameras(world))
        if (!camera->view.targetTexture) return camera;
    return nullptr;
}

void Camera::SetMain(Camera* camera) {
    MainCamera() = Ref<Camera>(camera);
}

}  // namespace plotwave::platform
