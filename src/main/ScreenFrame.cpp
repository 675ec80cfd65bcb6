/*
 * Gathers the world's active, enabled canvases once, sorts them, and goes through that list for
 * each camera and once more at the end. The last pass skips what a live camera has already drawn.
 */
#include "main/ScreenFrame.h"

#include <algorithm>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"

namespace plotwave::launcher {

void DrawScreenFrame(const platform::World& world, platform::RenderDevice& device) {
    std::vector<platform::ui::Canvas*> canvases;
    for (platform::ui::Canvas* canvas : platform::ui::Canvas::All())
        if (&canvas->GetWorld() == &world && canvas->IsActiveAndEnabled()) canvases.push_back(canvas);
    // The stable sort keeps canvases of equal sorting order in the sequence All() gave them, so
    // their overlap does not depend on the sort.
    std::stable_sort(canvases.begin(), canvases.end(), [](const platform::ui::Canvas* a, const platform::ui::Canvas* b) {
        return a->SortingOrder() < b->SortingOrder();
    });
    const std::vector<platform::Camera*> cameras = platform::Camera::AllCameras(world);
    for (platform::Camera* camera : cameras) {
        camera->Render();
        for (platform::ui::Canvas* canvas : canvases)
            if (canvas->DrawingCamera() == camera) canvas->Draw(device);
    }
    for (platform::ui::Canvas* canvas : canvases) {
        const platform::Camera* camera = canvas->DrawingCamera();
        // A canvas whose camera is not among the live ones draws like an overlay.
        if (!camera || std::find(cameras.begin(), cameras.end(), camera) == cameras.end()) canvas->Draw(device);
    }
}

}  // namespace plotwave::launcher
