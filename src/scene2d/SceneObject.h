#pragma once
// SceneObject: one thing on stage named by the story (a character, a prop, a background): a tree of nodes built
// from one description under a root container that is a child of the camera rig. The scene module makes, steps
// and destroys objects; the object commands place, tint and rebuild them.
//
// The root is not among the rig's children: the object owns it, and the rig reaches every object's layer objects
// through the engine hierarchy ("camera" → the root's layer object). The object must not outlive its rig.

#include <memory>
#include <string>
#include <vector>

#include "scene2d/CameraRig.h"
#include "scene2d/NodeTypes.h"
#include "story/Commands.h"

namespace plotwave::scene2d {

// The top of a scene object's node tree, "Object<id>", placed under the camera rig.
class SceneObjectRoot : public TransformNodeInstance {
public:
    SceneObjectRoot(const storage::Text& id, CameraRig* rig) : TransformNodeInstance(id, rig) {}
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
    // The root's depth among the objects; higher order keys get nearer the camera.
    void SetDepth(float z) { root_.SetDepth(z); }
    // Steps the root (and so every node) by dt seconds.
    void Update(float dt) { root_.Update(dt); }
    // Destroys the root's content; the root can be built again afterwards.
    void Destroy() { root_.Destroy(); }

    NodeVariables variables;                          // the object's own variables, given to its nodes
    std::shared_ptr<NodeDescription> description;     // what the tree is built from; none until added
    int orderKey = 0;                                 // draw order among objects; higher is in front
    Color color;                                      // object tint
    Color startColor;                                 // tint a running colour change starts from
    float saturation = 1;
    float startSaturation = 1;
    // The current state's SetObjectVars commands for this object, in command order.
    std::vector<std::shared_ptr<story::commands::scene::SetObjectVars>> pendingVariableCommands;
    // Set once a failing step was logged, so a broken object is reported once, not every frame.
    bool stepFailureLogged = false;

private:
    std::string id_;
    SceneObjectRoot root_;
};

}  // namespace plotwave::scene2d
