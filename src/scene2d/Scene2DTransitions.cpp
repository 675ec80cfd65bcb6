// Scene2D's object transitions: the movement kinds (Flip and the pops) act on the object's root; the shader kinds
// (fades, blur, wipes) put an imposter in the object's place and drive its material's "_k".

#include <cmath>
#include <numbers>

#include "scene2d/ObjectImposter.h"
#include "scene2d/Scene2D.h"
#include "scene2d/SceneObject.h"

namespace plotwave::scene2d {

namespace cmd = story::commands::scene;
using Type = cmd::ObjectTransitionType;

namespace {

enum class Family { Movement, Shader, Unknown };

Family FamilyOf(Type type) {
    switch (type) {
        case Type::Flip:
        case Type::PopBottom:
        case Type::PopLeft:
        case Type::PopRight: return Family::Movement;
        case Type::FadeIn:
        case Type::FadeOut:
        case Type::Fade:
        case Type::Blur:
        case Type::WipeBottom:
        case Type::WipeLeft:
        case Type::WipeRight: return Family::Shader;
    }
    return Family::Unknown;  // a stored value outside the table
}

}  // namespace

std::shared_ptr<const platform::Material> Scene2D::ObjectTransitionMaterial(Type type) {
    if (FamilyOf(type) != Family::Shader) return nullptr;
    auto fade = [this] { return std::make_shared<platform::Material>(_objectFadeShader); };
    const char* name = type == Type::Blur ? "ObjectTransition/Blur"
                       : (type == Type::WipeBottom || type == Type::WipeLeft || type == Type::WipeRight)
                           ? "ObjectTransition/Wipe"
                           : nullptr;
    if (!name) return fade();
    std::shared_ptr<platform::Shader> shader = shaderCache_.Find(name);
    if (!shader) return fade();
    auto material = std::make_shared<platform::Material>(shader);
    material->name = name;
    if (type == Type::WipeBottom) material->SetVector("_direction", {0, 1, 0, 0});
    if (type == Type::WipeLeft) material->SetVector("_direction", {1, 0, 0, 0});
    if (type == Type::WipeRight) material->SetVector("_direction", {-1, 0, 0, 0});
    return material;
}

void Scene2D::PopObject(SceneObject& object, float dx, float dy, float bx, float by) {
    Bounds box;
    if (!object.Root().TryGetBounds(box)) box = {};
    const platform::Camera* camera = _mainCamera.Get();
    const float ortho = camera ? camera->view.orthographicSize : 0;
    // Scene units per world unit; without a view the box adds nothing (no division by zero).
    const float k = ortho != 0 ? static_cast<float>(SceneHeight()) / (2 * ortho) : 0;
    const Vector3 size = box.Size();
    object.Root().SetOffset(dx * (bx + k * size.x), dy * (by + k * size.y));
}

void Scene2D::TransitionStep(StepPhase phase, const cmd::ObjectTransition& command, float t,
                             const platform::Material* material) {
    SceneObject* object = FindObject(command.objectID.value_or(""));
    if (!object) return;
    const bool out = command.outTransition;
    const Family family = FamilyOf(command.type);
    // The instant form, and every step of a type outside the table: shown when in, hidden when out.
    if (phase == StepPhase::Instant || family == Family::Unknown) {
        object->SetVisible(!out);
        return;
    }
    const float p = out ? 1 - t : t;
    SceneObjectRoot& root = object->Root();

    if (family == Family::Movement) {
        if (phase == StepPhase::Start || phase == StepPhase::Close) {
            root.SetVisible(true);  // the close of an out-transition leaves it moved away or flat, but shown
            return;
        }
        const float w = static_cast<float>(SceneWidth());
        switch (command.type) {
            case Type::Flip:
                root.SetStretch(std::sin(std::abs(p) * std::numbers::pi_v<float> / 2), root.Stretch().y);
                break;
            case Type::PopBottom: PopObject(*object, 0, p - 1, 0, 0); break;
            case Type::PopLeft: PopObject(*object, p - 1, 0, root.X(), 0); break;
            case Type::PopRight: PopObject(*object, 1 - p, 0, w - root.X(), 0); break;
            default: break;
        }
        return;
    }

    switch (phase) {
        case StepPhase::Start:
            // One imposter slot per object: a second transition replaces the first one's imposter.
            if (object->imposter) object->imposter->Destroy();
            object->imposter.reset();
            root.SetVisible(true);
            if (material) {
                object->imposter = std::make_shared<ObjectImposter>(object->Id(), *object, *material,
                                                                    _imposterRenderCamera.Get(), false);
                object->imposter->SetDepth(root.Depth());
            }
            root.SetVisible(false);
            break;
        case StepPhase::Progress:
            if (object->imposter) object->imposter->SetProgress(p);
            break;
        case StepPhase::Close:
            if (object->imposter) {
                object->imposter->Destroy();
                object->imposter.reset();
                if (!out) root.SetVisible(true);
            }
            // Whatever ended the imposter first, an out-transition leaves its object hidden.
            if (out) root.SetVisible(false);
            break;
        case StepPhase::Instant: break;
    }
}

}  // namespace plotwave::scene2d
