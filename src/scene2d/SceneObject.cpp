#include "scene2d/SceneObject.h"

namespace plotwave::scene2d {

SceneObject::SceneObject(std::string id, CameraRig& rig)
    : id_(std::move(id)), root_(storage::Text("Object<" + id_ + ">"), &rig) {}

SceneObject::~SceneObject() = default;

}  // namespace plotwave::scene2d
