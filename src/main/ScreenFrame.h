#pragma once
// One frame of the app's screen: the world's cameras and the UI canvases over them, in the order a player sees
// them. Every camera renders in ascending depth, each followed by the canvases that draw through it (camera and
// world-space canvases, by sorting order); the overlay canvases come last, by sorting order.

namespace plotwave::platform {
class RenderDevice;
class World;
}  // namespace plotwave::platform

namespace plotwave::launcher {

void DrawScreenFrame(const platform::World& world, platform::RenderDevice& device);

}  // namespace plotwave::launcher
