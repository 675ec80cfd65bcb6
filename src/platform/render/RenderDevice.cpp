#include "platform/render/RenderDevice.h"

namespace plotwave::platform {

namespace {
RenderDevice* currentDevice = nullptr;
std::vector<DrawItem>& FrameList() {
    static std::vector<DrawItem> draws;
    return draws;
}
}  // namespace

RenderDevice* Graphics::SetDevice(RenderDevice* device) {
    RenderDevice* previous = currentDevice;
    currentDevice = device;
    return previous;
}

RenderDevice* Graphics::Device() {
    return currentDevice;
}

Vec2i Graphics::ScreenSize() {
    return currentDevice ? currentDevice->ScreenSize() : Vec2i{0, 0};
}

void Graphics::DrawMesh(std::shared_ptr<const Mesh> mesh, const Matrix4x4& world, std::shared_ptr<const Material> material,
                        int renderLayer, std::shared_ptr<const PropertySheet> block, uint32_t indexStart,
                        uint32_t indexCount, std::string path) {
    if (!mesh || !material) return;
    DrawItem item;
    item.path = std::move(path);
    item.world = world;
    item.renderLayer = renderLayer;
    item.mesh = std::move(mesh);
    item.material = std::move(material);
    item.block = std::move(block);
    item.indexStart = indexStart;
    item.indexCount = indexCount;
    FrameList().push_back(std::move(item));
}

const std::vector<DrawItem>& Graphics::FrameDraws() {
    return FrameList();
}

void Graphics::EndFrame() {
    FrameList().clear();
}

}  // namespace plotwave::platform
