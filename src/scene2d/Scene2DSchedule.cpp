// Scene2D's scheduling table (Apply) and the camera commands' steps. Every step holds the module by handle and
// does nothing once it is gone; every step that names an object looks it up when it runs.

#include <algorithm>
#include <numbers>

#include "platform/core/Random.h"
#include "scene2d/CameraRig.h"
#include "scene2d/Scene2D.h"
#include "scene2d/SceneLayer.h"
#include "scene2d/SceneObject.h"
#include "scene2d/nodes/ParticlesNode.h"
#include "scene2d/nodes/VideoNode.h"

namespace plotwave::scene2d {

namespace cmd = story::commands::scene;
using story::Command;
using story::EaseType;
using story::Timeline;

namespace {

// Commands at or under this duration happen at once.
constexpr float kInstant = 0.001f;

// Apply uses this to decide on a closing event; these kinds move the root itself and have no
// imposter to take down.
bool IsMovementTransition(cmd::ObjectTransitionType type) {
    using T = cmd::ObjectTransitionType;
    return type == T::Flip || type == T::PopBottom || type == T::PopLeft || type == T::PopRight;
}

template <class T>
bool Is(const std::shared_ptr<Command>& command) {
    // True for derived types too, and false for a null command.
    return dynamic_cast<const T*>(command.get()) != nullptr;
}

}  // namespace

// Returns true once the command is on the timeline and false when it is not one of this module's
// commands or the scene has no descriptions to work with.
bool Scene2D::Apply(Timeline& timeline, const std::shared_ptr<Command>& command,
                    resources::IResourceSource& resources) {
    // Kept for SetObjectVariable, which rebuilds nodes outside any command. It is a plain pointer,
    // so the source has to live as long as it may be used.
    currentResources_ = &resources;
    if (!layerDescriptions_ || !descriptions_ || !command) return false;
    const float start = command->startTime;

    if (auto move = std::dynamic_pointer_cast<cmd::MoveCamera>(command)) {
        const bool towardObject = Is<cmd::MoveCameraID>(command);
        // A move toward an object gets order 16, above the 0 of object moves and the 1 of object
        // follows, whose results its target depends on.
        ScheduleCameraMove(timeline, command, move->time, move->easing, towardObject ? 16 : 0);
        return true;
    }
    if (auto follow = std::dynamic_pointer_cast<cmd::CameraFollow>(command)) {
        platform::Ref<Scene2D> self(this);
        timeline.AddLerp(follow->id, start, follow->time, [self, follow](float) {
            Scene2D* scene = self.Get();
            if (!scene) return;
            // The progress value is ignored: the view is set straight onto the target at each
            // step, with no blending.
            const CameraView view = scene->ResolveTarget(follow->targetID, follow->anchor);
            scene->SetCamera(view);
            // Keeps the stored view current, so a camera move scheduled after the follow blends
            // from where the camera really is.
            scene->cameraState_ = view;
        }, 16);
        return true;
    }
    if (auto shake = std::dynamic_pointer_cast<cmd::ShakeCamera>(command)) {
        platform::Ref<Scene2D> self(this);
        timeline.AddLerp(shake->id, start, shake->time, [self, shake](float t) {
            Scene2D* scene = self.Get();
            if (!scene || !scene->rig_) return;
            platform::Random& random = platform::Random::Shared();
            // New random amounts are drawn at each step. With amountX 10 and t = 0.75 the shift
            // lies within 2.5 either way, and at t = 1 it is zero, so the shake ends at rest.
            const float ax = random.Range(-shake->amountX, shake->amountX);
            const float ay = random.Range(-shake->amountY, shake->amountY);
            scene->rig_->Shake(shake->layers, (1 - t) * ax, (1 - t) * ay);  // dies out linearly
        }, 17);
        return true;
    }
    if (auto color = std::dynamic_pointer_cast<cmd::CameraColor>(command)) {
        ScheduleCameraColor(timeline, color);
        return true;
    }
    if (auto transition = std::dynamic_pointer_cast<cmd::ObjectTransition>(command)) {
        platform::Ref<Scene2D> self(this);
        // The shader kinds' material is chosen now, so a missing shader is looked up once, when applied.
        std::shared_ptr<const platform::Material> material = ObjectTransitionMaterial(transition->type);
        // Makes one callback per phase. They share the material, which stays alive as long as any
        // of them is on the timeline.
        auto step = [self, transition, material](StepPhase phase) {
            return [self, transition, material, phase](float t) {
                if (Scene2D* scene = self.Get()) scene->TransitionStep(phase, *transition, t, material.get());
            };
        };
        if (transition->time < kInstant) {
            timeline.AddEvent(transition->id, start, step(StepPhase::Instant));
            return true;
        }
        timeline.AddEvent(transition->id, start, step(StepPhase::Start));
        timeline.AddLerp(transition->id, start, transition->time, step(StepPhase::Progress), 0);
        // A movement kind going in needs no close: its last progress step, at t = 1, already
        // leaves full stretch or zero offset. The shader kinds do need it, since their close
        // destroys the imposter and shows or hides the real object.
        if (!IsMovementTransition(transition->type) || transition->outTransition) {
            timeline.AddEvent(transition->id, start + transition->time, step(StepPhase::Close));
        }
        return true;
    }
    if (auto particles = std::dynamic_pointer_cast<cmd::Particles>(command)) {
        platform::Ref<Scene2D> self(this);
        timeline.AddEvent(particles->id, start,
                          [self, particles, objectId = "particle_" + Command::NewId(), source = &resources](float) {
                              if (Scene2D* scene = self.Get()) scene->ParticlesStep(*particles, objectId, *source);
                          });
        return true;
    }
    if (auto video = std::dynamic_pointer_cast<cmd::Video>(command)) {
        platform::Ref<Scene2D> self(this);
        timeline.AddEvent(video->id, start,
                          [self, video, objectId = "video_" + Command::NewId(), source = &resources](float) {
                              if (Scene2D* scene = self.Get()) scene->VideoStep(*video, objectId, *source);
                          });
        return true;
    }
    // Testing MoveObject covers its variants as well, because the check accepts derived types.
    if (Is<cmd::AddObject>(command) || Is<cmd::SetObjectVars>(command) || Is<cmd::RemoveObject>(command) ||
        Is<cmd::FlipObject>(command) || Is<cmd::PushObjectFront>(command) ||
        Is<cmd::SetObjectClickable>(command) || Is<cmd::MoveObject>(command) ||
        Is<cmd::FollowObject>(command) || Is<cmd::AnimateObject>(command) || Is<cmd::SetObjectColor>(command)) {
        ScheduleObjectCommand(timeline, command, resources);
        return true;
    }
    return false;
}

void Scene2D::ScheduleObjectCommand(Timeline& timeline, const std::shared_ptr<Command>& command,
                                    resources::IResourceSource& resources) {
    platform::Ref<Scene2D> self(this);
    // The callbacks share ownership of the command but hold the resource source by plain pointer,
    // so the source must still exist when the timeline runs them.
    auto step = [self, command, source = &resources](StepPhase phase) {
        return [self, command, source, phase](float t) {
            if (Scene2D* scene = self.Get()) scene->ObjectStep(phase, *command, t, *source);
        };
    };
    const float start = command->startTime;
    if (auto add = std::dynamic_pointer_cast<cmd::AddObject>(command)) {
        // The condition goes to the timeline with the event instead of being tested here, at
        // scheduling time.
        timeline.AddConditionalEvent(add->id, add->condition.value_or(""), start, step(StepPhase::Instant));
    } else if (auto move = std::dynamic_pointer_cast<cmd::MoveObject>(command)) {
        // A length of exactly 0.001 still counts as instant; anything longer gets a lerp and a
        // close.
        if (move->time <= kInstant) {
            timeline.AddEvent(move->id, start, step(StepPhase::Instant));
        } else {
            timeline.AddEasedLerp(move->id, start, move->time, static_cast<EaseType>(move->easing),
                                  step(StepPhase::Progress), 0);
            // The close comes at the end of the lerp, for instance at 2.5 for a move starting at 2
            // and lasting 0.5. It stores the final placement, without which the next move would
            // start from this one's beginning.
            timeline.AddEvent(std::nullopt, start + move->time, step(StepPhase::Close));
        }
    } else if (auto follow = std::dynamic_pointer_cast<cmd::FollowObject>(command)) {
        // Needs no close, because each follow step stores its own placement. Order 1 sets it above
        // the object moves, which use 0.
        timeline.AddLerp(follow->id, start, follow->time, step(StepPhase::Progress), 1);
    } else if (auto animate = std::dynamic_pointer_cast<cmd::AnimateObject>(command)) {
        if (animate->time <= kInstant) {
            timeline.AddEvent(animate->id, start, step(StepPhase::Instant));
        } else {
            // Animation steps keep no start value on the scene object, so there is nothing for a
            // close to record.
            timeline.AddLerp(animate->id, start, animate->time, step(StepPhase::Progress), 0);
        }
    } else if (auto color = std::dynamic_pointer_cast<cmd::SetObjectColor>(command)) {
        if (color->time <= kInstant) {
            timeline.AddEvent(color->id, start, step(StepPhase::Instant));
        } else {
            // Colour fades take the plain lerp, without the easing that moves have.
            timeline.AddLerp(color->id, start, color->time, step(StepPhase::Progress), 0);
            timeline.AddEvent(std::nullopt, start + color->time, step(StepPhase::Close));
        }
    } else {
        // What remains takes effect in one step: setting variables, removing, flipping, pushing to
        // the front and making clickable.
        timeline.AddEvent(command->id, start, step(StepPhase::Instant));
    }
}

// --- Camera commands ---

void Scene2D::ScheduleCameraMove(Timeline& timeline, const std::shared_ptr<Command>& command, float time,
                                 int32_t easing, int32_t order) {
    platform::Ref<Scene2D> self(this);
    const float start = command->startTime;
    if (time <= kInstant) {
        timeline.AddEvent(command->id, start, [self, command](float) {
            Scene2D* scene = self.Get();
            if (!scene) return;
            // Resolved when the event runs, not when it is scheduled, so an object target counts
            // with the position it has by then.
            const CameraView view = scene->ResolveCamera(*command);
            scene->SetCamera(view);
            scene->cameraState_ = view;
        });
        return;
    }
    // The target is resolved again at every step, so a moving target is followed to where it ends.
    timeline.AddEasedLerp(command->id, start, time, static_cast<EaseType>(easing), [self, command](float t) {
        // The stored view serves as the fixed starting point here and is left unchanged during the
        // lerp. Writing it at each step would shift the start and make the blend compound.
        if (Scene2D* scene = self.Get()) scene->CameraLerp(scene->cameraState_, scene->ResolveCamera(*command), t);
    }, order);
    // Stores the end view as the starting point of the next camera move. It carries no ID of its
    // own; the command's ID stays with the lerp.
    timeline.AddEvent(std::nullopt, start + time, [self, command](float) {
        if (Scene2D* scene = self.Get()) scene->cameraState_ = scene->ResolveCamera(*command);
    });
}

void Scene2D::ScheduleCameraColor(Timeline& timeline, const std::shared_ptr<cmd::CameraColor>& command) {
    platform::Ref<Scene2D> self(this);
    const float start = command->startTime;
    // The named layers the scene has; others are passed over.
    auto forLayers = [](Scene2D& scene, const cmd::CameraColor& c, auto&& action) {
        for (std::unique_ptr<SceneLayer>& layer : scene.layers_) {
            if (std::find(c.layers.begin(), c.layers.end(), layer->Name()) != c.layers.end()) action(*layer);
        }
    };
    if (command->time <= kInstant) {
        timeline.AddEvent(command->id, start, [self, command, forLayers](float) {
            Scene2D* scene = self.Get();
            if (!scene) return;
            forLayers(*scene, *command, [&](SceneLayer& layer) {
                // Current and start values change together, so a later fade begins from this
                // colour and not from an older one.
                layer.color = layer.startColor = Color{command->r, command->g, command->b, 1};
                layer.saturation = layer.startSaturation = command->saturation;
                scene->ApplyTint(layer);
            });
        });
        return;
    }
    timeline.AddLerp(command->id, start, command->time, [self, command, forLayers](float progress) {
        Scene2D* scene = self.Get();
        if (!scene) return;
        const float t = std::clamp(progress, 0.0f, 1.0f);
        const Color goal{command->r, command->g, command->b, 1};
        forLayers(*scene, *command, [&](SceneLayer& layer) {
            const Color from = layer.startColor;
            // The start colour stays put until the close, so each step depends on t alone.
            // Saturation works the same way: from 1 to 0, t = 0.25 gives 0.75.
            layer.color = {from.r + (goal.r - from.r) * t, from.g + (goal.g - from.g) * t,
                           from.b + (goal.b - from.b) * t, from.a + (goal.a - from.a) * t};
            layer.saturation = layer.startSaturation + (command->saturation - layer.startSaturation) * t;
            scene->ApplyTint(layer);
        });
    }, 0);
    timeline.AddEvent(std::nullopt, start + command->time, [self, command, forLayers](float) {
        Scene2D* scene = self.Get();
        if (!scene) return;
        forLayers(*scene, *command, [&](SceneLayer& layer) {
            // Moves the start values to the goal once the fade is over; without this the next fade
            // would jump back to the old colour first.
            layer.startColor = Color{command->r, command->g, command->b, 1};
            layer.startSaturation = command->saturation;
        });
    });
}

// --- Steps of the particles and video commands ---

void Scene2D::ParticlesStep(const cmd::Particles& command, const std::string& objectId,
                            resources::IResourceSource& resources) {
    // An object with this ID means the event has run already. The rig is needed to construct the
    // scene object below.
    if (FindObject(objectId) || !rig_) return;
    auto bundle = resources.Get<std::shared_ptr<particles::ParticleBundle>>(command.path.value_or(""),
                                                                           {command.atlasPath.value_or("")});
    // Tested before anything is added, so a missing bundle leaves the object list as it was.
    if (!bundle) return;
    if (!objects_) objects_.emplace();
    objects_->push_back(std::make_unique<SceneObject>(objectId, *rig_));
    // The list holds pointers, so this reference stays valid even if the list grows later.
    SceneObject& object = *objects_->back();
    const std::string layerName = command.layer.value_or("");
    platform::SceneObject* layer = object.Root().GetLayer(layerName);
    if (!layer) return;  // the empty object stays until the next state's Restore
    std::unique_ptr<particles::ParticleEffect> effect = bundle->Spawn(command.emitter.value_or(""), *layer);
    if (!effect) return;
    effect->SetX(command.x);
    effect->SetY(command.y);
    effect->SetScale(command.scale);
    // For example, 90 degrees becomes about 1.571 radians.
    effect->SetRotation(command.rotation * std::numbers::pi_v<float> / 180);  // degrees in the command
    // Hands the effect over to the node, so everything that is set through the local pointer has
    // to come before this.
    object.Root().NewChild<ParticlesNodeInstance>(storage::Text(objectId), std::move(effect), layerName);
    // The count includes the object just added: as the third object it gets key 3. Higher keys are
    // tried first when a drag picks its object.
    object.orderKey = static_cast<int>(objects_->size());
    UpdateDrawOrder();
    // The new node has not been tinted yet, so the tint of each layer is applied again to reach
    // it.
    for (std::unique_ptr<SceneLayer>& sceneLayer : layers_) ApplyTint(*sceneLayer);
}

void Scene2D::VideoStep(const cmd::Video& command, const std::string& objectId, resources::IResourceSource& resources) {
    // Same guard as for particles: a repeated event must not add a second video under one ID.
    if (FindObject(objectId) || !rig_) return;
    if (!objects_) objects_.emplace();
    objects_->push_back(std::make_unique<SceneObject>(objectId, *rig_));
    SceneObject& object = *objects_->back();
    // Unlike the bundle check for particles, this one comes after the object is added, since the
    // layer is asked for through the object's own root.
    if (!object.Root().GetLayer(command.layer.value_or(""))) return;  // the empty object stays until Restore
    // Centred across the scene and as tall as it; the width follows from the video's shape.
    auto description = std::make_shared<VideoNode::Description>();
    description->path = command.path;
    description->layer = command.layer;
    description->loop = false;
    description->x = static_cast<float>(SceneWidth() / 2);
    description->y = 0;
    description->w = 0;
    description->h = static_cast<float>(SceneHeight());
    // The video has no variables, so the build gets an empty set. Unlike the particle node, it is
    // made from a description through the same path as ordinary objects.
    BuildNode(resources, description, object.Root(), NodeVariables{});
    // The leaves exist only after the build, so their depths are set here and not earlier.
    UpdateZORder(object.Root(), _objectZSpacing);
    object.orderKey = static_cast<int>(objects_->size());
    UpdateDrawOrder();
    for (std::unique_ptr<SceneLayer>& sceneLayer : layers_) ApplyTint(*sceneLayer);
}

}  // namespace plotwave::scene2d
