/*
 * Draws one picture, or plain white when no path is given, as a sprite stretched to a given size
 * in a scene layer. Create looks the blend mode up in a table and gives the sprite a material of
 * its own; modes that need two passes get a second sprite as a child of the first. The node then
 * steers both through the first object and a list of their materials gathered on first use.
 * ReplaceShader and Destroy drop that list, since the materials behind it change or go away.
 */
#include "scene2d/nodes/ImageNode.h"

#include <array>
#include <cmath>

#include "platform/core/World.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Sprite.h"
#include "resources/TextureLoader.h"

namespace plotwave::scene2d {

using platform::Material;
using platform::SpriteRenderer;

namespace {

// Absent text reads as empty. The view points into the given text, which must outlive it.
std::string_view TextOf(const storage::Text& text) { return text ? std::string_view(*text) : std::string_view(); }

// The blend table, by mode. Screen shares the multiply keyword with factors of its own.
constexpr std::array<BlendSetup, 14> kBlendTable = {{
    {{"", 5, 10, 0}, std::nullopt},                                            // Normal
    {{"BLEND_DARKEN", 1, 1, 3}, std::nullopt},                                 // Darken
    {{"BLEND_MULTIPLY", 2, 10, 0}, std::nullopt},                              // Multiply
    {{"BLEND_COLOR_BURN", 1, 6, 0}, std::nullopt},                             // ColorBurn
    {{"BLEND_LINEAR_BURN", 1, 1, 0}, std::nullopt},                            // LinearBurn
    {{"BLEND_LIGHTEN", 1, 1, 4}, std::nullopt},                                // Lighten
    {{"BLEND_MULTIPLY", 1, 6, 0}, std::nullopt},                               // Screen
    {{"BLEND_COLOR_DODGE", 2, 0, 0}, std::nullopt},                            // ColorDodge
    {{"", 5, 1, 0}, std::nullopt},                                             // LinearDodge
    {{"BLEND_OVERLAY", 2, 2, 0}, BlendPass{"BLEND_OVERLAY2", 2, 0, 0}},        // Overlay
    {{"BLEND_SOFT_LIGHT", 2, 2, 0}, BlendPass{"BLEND_SOFT_LIGHT2", 2, 0, 0}},  // SoftLight
    {{"BLEND_HARD_LIGHT", 1, 1, 0}, BlendPass{"BLEND_HARD_LIGHT2", 2, 0, 0}},  // HardLight
    {{"BLEND_VIVID_LIGHT", 2, 0, 0}, BlendPass{"BLEND_VIVID_LIGHT2", 1, 6, 0}},  // VividLight
    {{"BLEND_LINEAR_LIGHT", 1, 1, 0}, BlendPass{"BLEND_LINEAR_LIGHT2", 1, 1, 2}},  // LinearLight
}};

// Same order as src, dst and op in ConfigurePass; ReplaceShader copies these same properties from
// the old material to the new one.
constexpr std::array<std::string_view, 3> kBlendInts = {"_SrcBlend", "_DstBlend", "_BlendOp"};

// The alpha of the texel at texel coordinates (u, v) of a picture that keeps no CPU copy: one pixel rendered
// through the device and read back. Nothing without a device that can read back.
std::optional<float> ReadBackAlpha(const std::shared_ptr<platform::Texture2D>& texture, float u, float v) {
    platform::RenderDevice* device = platform::Graphics::Device();
    if (!device) return std::nullopt;
    const float width = static_cast<float>(texture->Width());
    const float height = static_cast<float>(texture->Height());
    std::shared_ptr<platform::RenderTexture> pixel = device->Pool().GetTemporary(1, 1);
    if (!pixel) return std::nullopt;
    // Scale and offset narrow the copy to one texel: for a 200 x 100 picture and texel (50, 25)
    // the scale is (0.005, 0.01) and the offset (0.25, 0.25).
    device->Blit(texture, pixel, {1 / width, 1 / height}, {u / width, v / height});
    std::vector<uint8_t> rgba;
    const bool read = device->ReadPixels(pixel.get(), {0, 0, 1, 1}, rgba);
    // Released before the result is checked, so a failed read also gives the target back to the
    // pool.
    device->Pool().Release(pixel);
    if (!read || rgba.size() < 4) return std::nullopt;
    // The fourth byte is the alpha, brought to 0..1: 51 becomes 0.2.
    return static_cast<float>(rgba[3]) / 255.0f;
}

}  // namespace

// The mode is the row index, so 0 to 13 are valid and the table's order must follow the mode
// numbers. The negative test comes before the cast, which would turn -1 into a huge index.
std::optional<BlendSetup> FindBlendSetup(int32_t mode) {
    if (mode < 0 || mode >= static_cast<int32_t>(kBlendTable.size())) return std::nullopt;
    return kBlendTable[static_cast<size_t>(mode)];
}

// ---- handler --------------------------------------------------------------------------------------

std::optional<NodeList> ImageNode::ExpandChildren(const NodeDescription&, const NodeVariables&) {
    return std::nullopt;
}

void ImageNode::RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) {
    // Set before the early return, so the capacity applies even when this node has no picture to
    // request.
    requests.SetCapacity<resources::TextureLoader>(kImageTextureCapacity);
    auto* image = dynamic_cast<const Description*>(&description);
    // An empty path requests nothing because Create then uses the built-in white texture.
    if (!image || TextOf(image->path).empty()) return;
    requests.Add<resources::TextureLoader>(TextOf(image->path), {});
}

// The three blend values are written in every case; only the keyword is optional, as in modes
// whose table row has an empty one.
void ImageNode::ConfigurePass(Material& material, const BlendPass& pass) {
    if (!pass.keyword.empty()) material.EnableKeyword(pass.keyword);
    material.SetInt(kBlendInts[0], pass.src);
    material.SetInt(kBlendInts[1], pass.dst);
    material.SetInt(kBlendInts[2], pass.op);
}

NodeInstance* ImageNode::Create(resources::IResourceSource& resources,
                                const std::shared_ptr<NodeDescription>& description, TransformNodeInstance& parent) {
    auto* image = dynamic_cast<const Description*>(description.get());
    if (!image) return nullptr;
    platform::SceneObject* layer = parent.GetLayer(TextOf(image->layer));
    // Checked before any object is created, like the texture below, so a failed Create leaves
    // nothing behind in the world.
    if (!layer) return nullptr;
    resources::TextureRef texture = TextOf(image->path).empty()
                                        ? platform::Texture2D::White()
                                        : resources.Get<resources::TextureRef>(TextOf(image->path), {});
    if (!texture) return nullptr;
    if (!texture->IsBuiltIn()) texture->SetWrap(platform::WrapMode::Clamp);  // the shared white one stays as is

    const std::optional<BlendSetup> blend = FindBlendSetup(static_cast<int32_t>(image->blendMode));
    const Color tint{image->r, image->g, image->b, image->a};
    // Each call makes a new material: the two passes need different keywords and blend values, and
    // SetColor later writes into the materials of this node alone. A mode outside the table passes
    // null, and the material keeps the shader's own blend settings.
    auto makeMaterial = [&](const BlendPass* pass) {
        auto material = std::make_shared<Material>(_shader);
        material->SetMainColor({image->r, image->g, image->b, 1});  // the vertex colour brings the alpha
        if (pass) ConfigurePass(*material, *pass);
        return material;
    };
    // Origin (0, 0) and one pixel per unit make the sprite's local units equal to texels; the
    // scale below and HitTest both depend on this.
    const platform::Sprite sprite = platform::Sprite::Whole(texture, {0, 0}, 1);

    const std::string id(TextOf(image->id));
    platform::SceneObject* object = layer->GetWorld().CreateObject(id);
    auto* renderer = object->AddComponent<SpriteRenderer>();
    renderer->SetSprite(sprite);
    renderer->SetColor(tint);
    renderer->SetMaterial(makeMaterial(blend ? &blend->main : nullptr));
    object->SetParent(layer);
    object->SetLayer(layer->Layer());

    platform::Transform& transform = object->GetTransform();
    const platform::Vector2 size = sprite.Size();
    // A 200 x 50 picture shown at 100 x 100 gets the scale (0.5, 2, 1). A zero-sized side gets
    // scale 0, which avoids a division by zero.
    transform.SetLocalScale({size.x != 0 ? image->w / size.x : 0, size.y != 0 ? image->h / size.y : 0, 1});
    transform.SetLocalPosition({image->x, image->y, 0});

    // As a child, the second pass follows the first sprite's position, scale and visibility, so
    // SetDepth and SetVisible need to touch only the parent. It has no scale of its own, and its
    // offset along z keeps the two passes at different depths.
    if (blend && blend->second) {
        platform::SceneObject* extra = layer->GetWorld().CreateObject(id + "_add_blend");
        auto* second = extra->AddComponent<SpriteRenderer>();
        second->SetSprite(sprite);
        second->SetColor(tint);
        second->SetMaterial(makeMaterial(&*blend->second));
        extra->SetParent(object);
        extra->SetLayer(layer->Layer());
        extra->GetTransform().SetLocalPosition({0, 0, -_blendZOffset});
    }
    return parent.NewChild<ImageNodeInstance>(image->id, object, *image);
}

// ---- node -----------------------------------------------------------------------------------------

ImageNodeInstance::ImageNodeInstance(const storage::Text& id, TransformNodeInstance*, platform::SceneObject* sprite,
                                     ImageNode::Description description)
    : NodeInstance(id), sprite_(sprite), description_(std::move(description)) {}

void ImageNodeInstance::SetDepth(float z) {
    if (platform::SceneObject* o = sprite_.Get()) {
        platform::Transform& t = o->GetTransform();
        // Reads the position back so that only z changes and the x and y set by Create stay.
        platform::Vector3 p = t.LocalPosition();
        p.z = z;
        t.SetLocalPosition(p);
    }
}

void ImageNodeInstance::SetVisible(bool visible) {
    if (platform::SceneObject* o = sprite_.Get()) o->SetActive(visible);
}

void ImageNodeInstance::SetColor(std::string_view layer, Color color, float saturation) {
    if (layer != TextOf(description_.layer)) return;
    // Starts from the description's colour each time, not from the material's current one, so
    // repeated calls do not compound. If the adjusted red is 0.5 and the layer's red is 0.8, the
    // material gets 0.4.
    const Color base = Scene2D::AdjustColor({description_.r, description_.g, description_.b, 1}, saturation);
    const auto& materials = GetMaterials();
    // The keyword is turned on once and stays on; a later return to saturation 1 reaches the
    // shader through "_Saturation" alone.
    if (std::fabs(saturation - 1) > 0.001f && !saturationEnabled_) {
        for (const auto& m : materials) m->EnableKeyword("SATURATION");
        saturationEnabled_ = true;
    }
    for (const auto& m : materials) {
        // The alpha of `color` is ignored; the material keeps the one it has.
        const float alpha = m->GetMainColor().a;
        m->SetMainColor({color.r * base.r, color.g * base.g, color.b * base.b, alpha});
        m->SetFloat("_Saturation", saturation);
    }
}

bool ImageNodeInstance::TryGetBounds(Bounds& bounds) {
    // Cleared first, so a caller that gets false is left with an empty box and not an old one.
    bounds = {};
    platform::SceneObject* o = sprite_.Get();
    if (!o || !o->ActiveInHierarchy()) return false;
    auto* renderer = o->GetComponent<SpriteRenderer>();
    if (!renderer) return false;
    bounds = renderer->WorldBounds();
    return true;
}

bool ImageNodeInstance::HitTest(Vector2 point) {
    platform::SceneObject* o = sprite_.Get();
    if (!o || !o->ActiveInHierarchy()) return false;  // hidden variants wait for a prune and take no taps
    auto* renderer = o->GetComponent<SpriteRenderer>();
    if (!renderer) return false;
    // Testing in local space takes the object's scale and its parents' transforms into account. In
    // a picture drawn at half size, 30 units from its left edge become 60 texels.
    const platform::Vector3 local = o->GetTransform().InverseTransformPoint({point.x, point.y, 0});
    const Bounds box = renderer->GetSprite().LocalBounds();
    const platform::Vector3 min = box.Min(), max = box.Max();
    if (local.x < min.x || local.x > max.x || local.y < min.y || local.y > max.y) return false;
    const std::shared_ptr<platform::Texture>& picture = renderer->GetSprite().texture;
    auto texture = std::dynamic_pointer_cast<platform::Texture2D>(picture);
    if (!texture || texture->IsBuiltIn()) return true;  // the plain white picture is solid everywhere
    const float u = local.x - min.x, v = local.y - min.y;  // texels: 1 pixel per unit
    // A readable, uncompressed CPU copy answers directly; other pictures need the slower trip
    // through the device.
    if (texture->HasCpuCopy() && !platform::IsCompressedFormat(texture->Format())) {
        // The box test includes the far edge, where floor(u) equals the width; the clamp brings
        // that back to the last column.
        const int tx = std::min(static_cast<int>(std::floor(u)), texture->Width() - 1);
        const int ty = std::min(static_cast<int>(std::floor(v)), texture->Height() - 1);
        const std::optional<Color> texel = texture->GetPixel(tx, ty);
        return texel && texel->a > 0;
    }
    const std::optional<float> alpha = ReadBackAlpha(texture, u, v);
    // Without a device that can read back there is no alpha, and the point counts as a miss.
    return alpha && *alpha > 0;
}

std::optional<std::vector<std::string>> ImageNodeInstance::GetLayers() {
    if (!description_.layer) return std::nullopt;
    return std::vector<std::string>{*description_.layer};
}

void ImageNodeInstance::Destroy() {
    // The second pass is destroyed along with the sprite. Once the reference is reset, later calls
    // such as SetDepth or HitTest find no object and change or report nothing.
    if (platform::SceneObject* o = sprite_.Get()) {
        o->SetActive(false);
        for (platform::SceneObject* child : o->Children()) child->Destroy();
        o->Destroy();
    }
    sprite_.Reset();
    materials_.reset();
}

const std::vector<std::shared_ptr<Material>>& ImageNodeInstance::GetMaterials() {
    // The sprite's own material comes first, then those of its children. An empty result is kept
    // as well, so the list is not gathered again until it is reset.
    if (!materials_) {
        materials_.emplace();
        if (platform::SceneObject* o = sprite_.Get()) {
            if (auto* own = o->GetComponent<SpriteRenderer>(); own && own->GetMaterial())
                materials_->push_back(own->GetMaterial());
            for (platform::SceneObject* child : o->Children()) {
                if (auto* r = child->GetComponent<SpriteRenderer>(); r && r->GetMaterial())
                    materials_->push_back(r->GetMaterial());
            }
        }
    }
    return *materials_;
}

void ImageNodeInstance::ReplaceShader(const std::shared_ptr<platform::Shader>& shader) {
    // The cached list still holds the old materials; without this reset SetColor would go on
    // writing to materials that are no longer drawn.
    materials_.reset();
    platform::SceneObject* o = sprite_.Get();
    if (!o) return;
    auto replace = [&](platform::SceneObject& holder) {
        auto* renderer = holder.GetComponent<SpriteRenderer>();
        if (!renderer || !renderer->GetMaterial()) return;
        // Refers to the material the renderer still holds, so everything must be copied from it
        // before SetMaterial replaces it.
        const Material& old = *renderer->GetMaterial();
        auto material = std::make_shared<Material>(shader);
        // Carries over the blend keyword and also "SATURATION" if it was on, which keeps
        // saturationEnabled_ true to the new material.
        for (const std::string& keyword : old.Keywords()) material->EnableKeyword(keyword);
        for (std::string_view name : kBlendInts) material->SetInt(name, old.GetInt(name));
        renderer->SetMaterial(std::move(material));
    };
    replace(*o);
    for (platform::SceneObject* child : o->Children()) replace(*child);
}

}  // namespace plotwave::scene2d
