#include "story/Experimental.h"

#include "story/Commands.h"

namespace plotwave::story {

bool Experimental::Apply(Timeline& timeline, const std::shared_ptr<Command>& command, resources::IResourceSource&) {
    auto margin = std::dynamic_pointer_cast<commands::experimental::TextBoxLeftMargin>(command);
    if (!margin) return false;
    // The event holds a handle: the timeline may outlive this component.
    timeline.AddEvent(margin->id, margin->startTime, [self = platform::Ref<Experimental>(this), margin](float) {
        Experimental* module = self.Get();
        platform::SceneObject* box = module ? module->_textBoxRect.Get() : nullptr;
        if (!box) return;
        platform::Vector3 position = box->GetTransform().LocalPosition();
        position.x = margin->value;
        box->GetTransform().SetLocalPosition(position);
    });
    return true;
}

}  // namespace plotwave::story
