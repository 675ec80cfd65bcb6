#pragma once
// The camera component: a CameraView placed by its object. Rendering gathers the world's renderers
// at the moment of the call, so a render on demand (a capture inside a timeline event) sees the
// scene as it stands.

#include "platform/core/Component.h"
#include "platform/render/CameraView.h"
#include "platform/render/PngFile.h"

#include <filesystem>
#include <vector>

namespace plotwave::platform {

class Camera : public Component {
public:
    // Size, depth, culling mask, target and clear settings. Its name and position are the object's,
    // copied in at every use.
    CameraView view;

    int PixelWidth() const { return view.PixelWidth(); }
    int PixelHeight() const { return view.PixelHeight(); }
    Vector3 ScreenToWorldPoint(Vector3 screen);
    Vector3 WorldToScreenPoint(Vector3 world);
    // World to clip space, from where the camera's object stands now.
    Matrix4x4 ViewProjection();

    // Renders the world now into the camera's target.
    void Render();
    // Renders into a temporary texture of the camera's pixel size and saves it as PNG.
    [[nodiscard]] bool SaveScreenshot(const std::filesystem::path& path, std::string* error = nullptr);
    bool Capture(RgbaImage& image, std::string* error = nullptr);

    // Every enabled camera of `world`, in ascending depth (the order they were enabled on ties).
    static std::vector<Camera*> AllCameras(const World& world);
    static void RenderAll(const World& world);
    // The camera set with SetMain while it lives and is enabled, else the first screen camera.
    static Camera* Main(const World& world);
    static void SetMain(Camera* camera);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    const CameraView& Synced();
    std::vector<DrawItem> items_;
};

}  // namespace plotwave::platform
