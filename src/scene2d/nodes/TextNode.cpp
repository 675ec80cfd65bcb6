/*
 * Creates one text mesh object per node under the parent's layer object and routes later changes
 * of depth, colour, text and visibility to it. Create checks the description, obtains the layer
 * object, fills in the mesh and gives the new instance a copy of the description. The instance
 * holds the mesh through a Ref and asks for it again in every operation, so a call without a mesh
 * changes nothing.
 */
#include "scene2d/nodes/TextNode.h"

#include "platform/core/World.h"

namespace plotwave::scene2d {

namespace {

std::string_view TextOf(const storage::Text& text) { return text ? std::string_view(*text) : std::string_view(); }

// The local scale that undoes the fit of the scene layer the text draws into: 0.125 / its scale. The scene layer
// object is two levels above the layer object of the same name of the scene object's root container. Without that
// hierarchy, or with a layer fitted at 0, the text keeps scale 1.
platform::Vector3 UnfittedScale(TransformNodeInstance& parent, std::string_view layer) {
    // Create has already called GetLayer, which climbs through the root container, so this lookup
    // only reads what that call made.
    platform::SceneObject* rootLayer = parent.Root()->TryGetLayer(layer);
    platform::SceneObject* rigLayer = rootLayer ? rootLayer->Parent() : nullptr;
    platform::SceneObject* sceneLayer = rigLayer ? rigLayer->Parent() : nullptr;
    if (!sceneLayer) return {1, 1, 1};
    const platform::Vector3 fit = sceneLayer->GetTransform().LocalScale();
    if (fit.x == 0 || fit.y == 0) return {1, 1, 1};
    // The result and the fit multiply to 0.125: a fit of 0.5 gives 0.25, a fit of 0.125 gives 1.
    return {0.125f / fit.x, 0.125f / fit.y, 1};
}

}  // namespace

std::optional<NodeList> TextNode::ExpandChildren(const NodeDescription&, const NodeVariables&) {
    return std::nullopt;
}

void TextNode::RequestResources(resources::IResourceRequests&, const NodeDescription&) {}

NodeInstance* TextNode::Create(resources::IResourceSource&, const std::shared_ptr<NodeDescription>& description,
                               TransformNodeInstance& parent) {
    auto* text = dynamic_cast<const Description*>(description.get());
    // A null description fails the cast as well, so it ends here too.
    if (!text || text->fontSize <= 0) return nullptr;
    platform::SceneObject* layer = parent.GetLayer(TextOf(text->layer));
    if (!layer) return nullptr;

    platform::SceneObject* object = layer->GetWorld().CreateObject(std::string(TextOf(text->id)));
    auto* mesh = object->AddComponent<platform::TextMesh>();
    mesh->SetText(std::string(TextOf(text->text)));
    // The mesh gets twice the stored size: the default 16 becomes 32.
    mesh->SetFontSize(text->fontSize * 2);
    mesh->SetColor({text->r, text->g, text->b, text->a});
    switch (text->alignment) {
        case TextAlignment::Left: mesh->SetAnchor(platform::TextAnchor::MiddleLeft); break;
        case TextAlignment::Center: mesh->SetAnchor(platform::TextAnchor::MiddleCenter); break;
        case TextAlignment::Right: mesh->SetAnchor(platform::TextAnchor::MiddleRight); break;
        default: break;  // another stored value keeps the mesh's own anchor
    }
    object->SetParent(layer);
    object->SetLayer(layer->Layer());
    // Set after the parenting, so this local scale stands whatever SetParent does to it.
    object->GetTransform().SetLocalScale(UnfittedScale(parent, TextOf(text->layer)));
    return parent.NewChild<TextNodeInstance>(text->id, mesh, *text);
}

// NewChild passes the parent to every node type; this one does not keep it.
TextNodeInstance::TextNodeInstance(const storage::Text& id, TransformNodeInstance*, platform::TextMesh* mesh,
                                   TextNode::Description description)
    : NodeInstance(id), mesh_(mesh), description_(std::move(description)) {}

void TextNodeInstance::SetDepth(float z) {
    if (platform::TextMesh* m = mesh_.Get()) {
        platform::Transform& t = m->Owner().GetTransform();
        // Read, change and write back, so x and y stay as they were.
        platform::Vector3 p = t.LocalPosition();
        p.z = z;
        t.SetLocalPosition(p);
    }
}

void TextNodeInstance::SetVisible(bool visible) {
    if (platform::TextMesh* m = mesh_.Get()) m->Owner().SetActive(visible);
}

void TextNodeInstance::SetColor(std::string_view layer, Color color, float saturation) {
    platform::TextMesh* m = mesh_.Get();
    if (!m || layer != TextOf(description_.layer)) return;
    // Each call starts from the stored colour, so repeated tints do not build up. Alpha bypasses
    // the adjustment: a stored 0.5 under a tint of 0.5 ends at 0.25.
    const Color c = Scene2D::AdjustColor({description_.r, description_.g, description_.b, 1}, saturation);
    // The description's alpha stays a factor: a tint fades the text, it never makes it opaque.
    m->SetColor({color.r * c.r, color.g * c.g, color.b * c.b, color.a * description_.a});
}

void TextNodeInstance::SetVariables(const NodeVariables& variables) {
    platform::TextMesh* m = mesh_.Get();
    // Without a variable name the text set by Create stays.
    if (!m || TextOf(description_.variable).empty()) return;
    auto it = variables.find(TextOf(description_.variable));
    m->SetText(it == variables.end() ? std::string() : it->second);
}

bool TextNodeInstance::TryGetBounds(Bounds& bounds) {
    bounds = {};
    platform::TextMesh* m = mesh_.Get();
    // Text hidden through any ancestor object therefore has no box, and HitTest cannot hit it.
    if (!m || !m->Owner().ActiveInHierarchy()) return false;
    bounds = m->WorldBounds();
    return true;
}

bool TextNodeInstance::HitTest(Vector2 point) {
    Bounds box;
    if (!TryGetBounds(box)) return false;
    // The box's own centre z is used, so only x and y decide.
    return box.Contains({point.x, point.y, box.center.z});
}

void TextNodeInstance::Destroy() {
    if (platform::TextMesh* m = mesh_.Get()) {
        m->Owner().SetActive(false);
        m->Owner().Destroy();
    }
    // A second Destroy, or any later call, now finds no mesh and returns early.
    mesh_.Reset();
}

}  // namespace plotwave::scene2d
