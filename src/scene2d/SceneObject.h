#pragma once
// SceneObject: one thing on stage named by the story (a character, a prop, a background): a tree of nodes built
// from one description under a root container that is a child of the camera rig. The scene module makes, steps
// and destroys objects; the object commands place, tint and rebuild them.
//
// The root is not among the rig's children: the object owns it, and the rig reaches every object's layer objects
// through the engine hierarchy ("camera" → the root's layer object). The object must not outlive its rig.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scene2d/CameraRig.h"
#include "scene2d/NodeTypes.h"
#include "scene2d/Scene2D.h"
#include "story/Commands.h"

namespace plotwave::scene2d {

class ObjectImposter;

// The top of a scene object's node tree, "Object<id>", placed under the camera rig. Besides the plain placement
// it carries a stretch and an offset that object transitions lay over it; Reset drops both.
class SceneObjectRoot : public TransformNodeInstance {
public:
    SceneObjectRoot(const storage::Text& id, CameraRig* rig) : TransformNodeInstance(id, rig) {}

    // Offset (x, y, 0) added to the placement of every layer object.
    void SetOffset(float x, float y);
    // Scale x and y of every layer object multiplied by (x, y); the mirror sign is kept.
    void SetStretch(float x, float y);
    Vector2 Stretch() const { return stretch_; }
    Vector3 Offset() const { return offset_; }

    // The container's own reset, with offset (0, 0, 0) and stretch (1, 1).
    void Reset() override;
    // Layer objects made later get the stretch and offset too.
    platform::SceneObject* GetLayer(std::string_view name) override;

protected:
    void ApplyPosition() override;
    void ApplyScale() override;

private:
    Vector3 StretchedScale() const;
    void PlaceLayerObject(platform::SceneObject& object) const;

    Vector2 stretch_{1, 1};
    Vector3 offset_;
};

class SceneObject {
public:
    SceneObject(std::string id, CameraRig& rig);
    // The root frees whatever engine objects it still holds.
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Id() const { return id_; }
    SceneObjectRoot& Root() { return root_; }

    // The root's visibility.
    void SetVisible(bool visible) { root_.SetVisible(visible); }
    bool Visible() const { return root_.Visible(); }
    // The root's depth among the objects (higher order keys get nearer the camera); an imposter standing in for
    // the object moves with it.
    void SetDepth(float z);
    // Steps the root (and so every node) by dt seconds.
    void Update(float dt) { root_.Update(dt); }
    // Destroys the root's content and drops the imposter; the root can be built again afterwards.
    void Destroy();

    NodeVariables variables;                          // the object's own variables, given to its nodes
    std::shared_ptr<NodeDescription> description;     // what the tree is built from; none until added
    int orderKey = 0;                                 // draw order among objects; higher is in front
    Color color;                                      // object tint
    Color startColor;                                 // tint a running colour change starts from
    float saturation = 1;
    float startSaturation = 1;
    ObjectPlacement lastPlacement;  // where the last move left the object: the start of the next animated one
    // The id (normally a state id) a tap on the object jumps to; none while the object is not tappable.
    storage::Text clickTarget;
    // Textured stand-in shown while an object transition runs; none otherwise.
    std::shared_ptr<ObjectImposter> imposter;
    // The current state's SetObjectVars commands for this object, in command order.
    std::vector<std::shared_ptr<story::commands::scene::SetObjectVars>> pendingVariableCommands;
    // Set once a failing step was logged, so a broken object is reported once, not every frame.
    bool stepFailureLogged = false;

private:
    std::string id_;
    SceneObjectRoot root_;
};

}  // namespace plotwave::scene2d
