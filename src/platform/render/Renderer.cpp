#include "platform/render/Renderer.h"

#include "platform/core/World.h"

namespace plotwave::platform {

std::string ObjectPath(const SceneObject& object) {
    std::string path = object.Name();
    for (const SceneObject* p = object.Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
    return path;
}

Bounds Renderer::WorldBounds() const {
    return TransformBounds(Owner().GetTransform().LocalToWorldMatrix(), LocalBounds());
}

void Renderer::FillCommon(DrawItem& item) const {
    item.object = &Owner();
    item.world = Owner().GetTransform().LocalToWorldMatrix();
    item.renderLayer = Owner().Layer();
}

void SpriteRenderer::SetSprite(Sprite sprite) {
    sprite_ = std::move(sprite);
    dirty_ = true;
}

void SpriteRenderer::SetColor(Color color) {
    color_ = color;
    dirty_ = true;
}

void SpriteRenderer::SetPropertyBlock(std::shared_ptr<const PropertySheet> block) {
    block_ = std::move(block);
    dirty_ = true;
}

void SpriteRenderer::Rebuild() {
    sprite_.BuildMesh(*mesh_, color_);
    // A new sheet each time: a pass still holding the old one keeps what it drew with.
    merged_ = block_ ? std::make_shared<PropertySheet>(*block_) : std::make_shared<PropertySheet>();
    static const int mainTex = PropertyToID("_MainTex");
    merged_->SetTexture(mainTex, sprite_.texture ? sprite_.texture : Texture2D::White());
    dirty_ = false;
}

void SpriteRenderer::Collect(std::vector<DrawItem>& out) {
    if (!material_) material_ = std::make_shared<Material>(ShaderCatalogue::Default().Find("Sprites/Default"));
    if (!material_->GetShader() || sprite_.rect.width <= 0 || sprite_.rect.height <= 0) return;
    if (dirty_) Rebuild();
    DrawItem& item = out.emplace_back();
    FillCommon(item);
    item.kind = DrawKind::Sprite;
    item.mesh = mesh_;
    item.material = material_;
    item.block = merged_;
    item.spriteRect = sprite_.rect;
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) materials_.push_back(material);
    else materials_[0] = material;
    material_ = std::move(material);
}

void MeshRenderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    material_ = materials_.empty() ? nullptr : materials_[0];
}

Bounds MeshRenderer::LocalBounds() const {
    auto* filter = GetComponent<MeshFilter>();
    return filter && filter->mesh ? filter->mesh->GetBounds() : Bounds{};
}

void MeshRenderer::Collect(std::vector<DrawItem>& out) {
    auto* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->mesh) return;
    for (size_t i = 0; i < filter->mesh->SubMeshCount() && i < materials_.size(); ++i) {
        SubMesh sub = filter->mesh->GetSubMesh(i);
        if (!materials_[i] || sub.indexCount == 0) continue;
        DrawItem& item = out.emplace_back();
        FillCommon(item);
        item.kind = DrawKind::Mesh;
        item.mesh = filter->mesh;
        item.material = materials_[i];
        item.block = block_;
        item.indexStart = sub.indexStart;
        item.indexCount = sub.indexCount;
    }
}

namespace {
void CollectFrom(const SceneObject& object, std::vector<DrawItem>& out) {
    if (!object.ActiveInHierarchy() || object.IsDestroyPending()) return;
    for (Component* c : object.Components()) {
        auto* renderer = dynamic_cast<Renderer*>(c);
        if (!renderer || !renderer->IsActiveAndEnabled() || renderer->IsDestroyPending()) continue;
        renderer->Collect(out);
    }
    for (const SceneObject* child : object.Children()) CollectFrom(*child, out);
}
}  // namespace

void CollectDraws(const World& world, std::vector<DrawItem>& out) {
    for (const SceneObject* root : world.Roots()) CollectFrom(*root, out);
}

}  // namespace plotwave::platform
