#pragma once
// ImageNode: a picture on a scene layer. The handler requests the texture from the state's resource cache
// (TextureLoader) and builds an ImageNodeInstance: one sprite object under the node's layer object, stretched to
// w × h with its bottom-left corner at (x, y), tinted and composited with one of fourteen blend modes. The modes
// from Overlay on draw in two passes: a child sprite "<id>_add_blend" just in front carries the second material.
//
// Index: BlendMode · ImageNode (handler, Description, ConfigureBlend) · ImageNodeInstance (colour, pixel hit
// test, materials, shader replacement)
//
// Ownership: the node owns its sprite object (and the blend child) and their materials; the texture is shared
// with the resource cache.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "scene2d/nodes/TransformNode.h"
#include "storage/RecordCodec.h"

namespace plotwave::scene2d {

// Texture loaders of each state's cache kept beyond the states that requested them.
inline constexpr int kImageTextureCapacity = 3;

// Stored as an integer.
enum class BlendMode : int32_t {
    Normal = 0,
    Darken = 1,
    Multiply = 2,
    ColorBurn = 3,
    LinearBurn = 4,
    Lighten = 5,
    Screen = 6,
    ColorDodge = 7,
    LinearDodge = 8,
    Overlay = 9,
    SoftLight = 10,
    HardLight = 11,
    VividLight = 12,
    LinearLight = 13,
};
PLOTWAVE_ENUM(BlendMode, "BlendMode", {"Normal", 0}, {"Darken", 1}, {"Multiply", 2}, {"ColorBurn", 3},
              {"LinearBurn", 4}, {"Lighten", 5}, {"Screen", 6}, {"ColorDodge", 7}, {"LinearDodge", 8},
              {"Overlay", 9}, {"SoftLight", 10}, {"HardLight", 11}, {"VividLight", 12}, {"LinearLight", 13})

// One material's part of a blend mode: its keyword (empty: none) and GPU blend factors and op.
struct BlendPass {
    std::string_view keyword;
    int src = 5;
    int dst = 10;
    int op = 0;
};

// A blend mode's passes: the main one always, the second from Overlay on. Nothing for a value outside 0..13,
// which draws with the shader's default blending.
struct BlendSetup {
    BlendPass main;
    std::optional<BlendPass> second;
};
std::optional<BlendSetup> FindBlendSetup(int32_t mode);

class ImageNode : public NodeHandler<ImageNode> {
public:
    struct Description : NodeDescription {
        storage::Text path;   // resource name of the picture; empty: a plain white picture
        storage::Text layer;  // the scene layer it draws into
        float x = 0;          // local x of the bottom-left corner
        float y = 0;          // local y of the bottom-left corner
        float w = 0;          // drawn width in scene units
        float h = 0;          // drawn height in scene units
        BlendMode blendMode = BlendMode::Normal;
        float r = 1;  // tint colour
        float g = 1;
        float b = 1;
        float a = 1;

        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Player.Scene2D.ImageNode+Description",
                        PLOTWAVE_FIELD(path), PLOTWAVE_FIELD(layer), PLOTWAVE_FIELD(x), PLOTWAVE_FIELD(y),
                        PLOTWAVE_FIELD(w), PLOTWAVE_FIELD(h), PLOTWAVE_FIELD(blendMode), PLOTWAVE_FIELD(r),
                        PLOTWAVE_FIELD(g), PLOTWAVE_FIELD(b), PLOTWAVE_FIELD(a))
    };

    // The shader of every image material.
    std::shared_ptr<platform::Shader> _shader;
    // How far the second blend sprite sits in front of the picture.
    float _blendZOffset = 0.001f;

    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    // Capacity 3 for texture loaders, then the picture under `path` (none for an empty path).
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    // Nothing without the layer object or the loaded picture.
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;

    // Gives `material` the pass's keyword and the ints "_SrcBlend", "_DstBlend" and "_BlendOp".
    static void ConfigurePass(platform::Material& material, const BlendPass& pass);
};

class ImageNodeInstance : public NodeInstance {
public:
    ImageNodeInstance(const storage::Text& id, TransformNodeInstance* parent, platform::SceneObject* sprite,
                      ImageNode::Description description);

    void SetDepth(float z) override;
    void SetVisible(bool visible) override;
    // For its own layer only: every material's colour becomes the colour times the description's adjusted
    // r, g, b (keeping the material's alpha) and "_Saturation" the saturation; "SATURATION" is switched on the
    // first time the saturation differs from 1 by more than 0.001 and stays on.
    void SetColor(std::string_view layer, Color color, float saturation) override;
    // The sprite's world box while its object is active in the hierarchy.
    bool TryGetBounds(Bounds& bounds) override;
    // Inside the sprite and over a texel whose alpha is above 0; always inside a plain white picture. False
    // while the sprite object is not active in the hierarchy.
    bool HitTest(Vector2 point) override;
    std::optional<std::vector<std::string>> GetLayers() override;
    void Destroy() override;

    // The sprite's material, then those of its direct children with a sprite renderer; built once and kept.
    const std::vector<std::shared_ptr<platform::Material>>& GetMaterials();
    // New materials of `shader` for the sprite and its sprite children, keeping each old material's keywords and
    // blend ints; the materials list is rebuilt on next use.
    void ReplaceShader(const std::shared_ptr<platform::Shader>& shader);

    platform::SceneObject* SpriteObject() const { return sprite_.Get(); }
    bool SaturationEnabled() const { return saturationEnabled_; }

private:
    platform::Ref<platform::SceneObject> sprite_;
    ImageNode::Description description_;
    std::optional<std::vector<std::shared_ptr<platform::Material>>> materials_;
    bool saturationEnabled_ = false;
};

}  // namespace plotwave::scene2d
