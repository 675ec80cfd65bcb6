#pragma once
// Experimental: the story module of the commands marked experimental. One so far:
//   TextBoxLeftMargin  sets the local x of the text box (`_textBoxRect`) to `value`, keeping y and z; no stop point
// It applies during replays too, so a resumed story shows the text box where it was.
//
// Registered at the end of the module list (order 0) while enabled.

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "story/EngineModuleComponent.h"

namespace plotwave::story {

class Experimental final : public EngineModuleComponent<Experimental, 0> {
public:
    // The story UI's text box, assigned in the scene; nothing moves while it is empty (or destroyed).
    platform::Ref<platform::SceneObject> _textBoxRect;

    // Takes TextBoxLeftMargin.
    bool Apply(Timeline& timeline, const std::shared_ptr<Command>& command,
               resources::IResourceSource& resources) override;
};

}  // namespace plotwave::story
