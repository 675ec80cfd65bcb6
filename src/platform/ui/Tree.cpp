/*
 * Walks object trees by recursion and gathers texts by handing that same walk a collecting
 * visitor.
 */
#include "platform/ui/Tree.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace plotwave::platform::ui {

void WalkSubtree(SceneObject& root, const std::function<void(SceneObject&)>& visit, bool includeInactive) {
    // An inactive object ends the walk for its whole branch.
    if (!includeInactive && !root.ActiveInHierarchy()) return;
    visit(root);
    // Read after the visit, so children the visitor adds here are walked too.
    for (SceneObject* child : root.Children()) WalkSubtree(*child, visit, includeInactive);
}

std::vector<Text*> FindTexts(SceneObject& root, bool includeInactive) {
    std::vector<Text*> texts;
    WalkSubtree(
        root,
        [&texts](SceneObject& object) {
            for (Text* text : object.GetComponents<Text>()) texts.push_back(text);
        },
        includeInactive);
    return texts;
}

}  // namespace plotwave::platform::ui
