#include "story/InputPointerSource.h"

#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"

namespace plotwave::story {

PointerSource InputPointerSource() {
    return [] {
        const platform::Input& input = platform::Input::Current();
        PointerFrame frame;
        frame.pressedThisFrame = input.ButtonDown();
        frame.x = input.PointerPosition().x;
        frame.y = input.PointerPosition().y;
        frame.screenWidth = input.ScreenWidth();
        frame.screenHeight = input.ScreenHeight();
        frame.overUi = platform::ui::EventSystem::PointerOverUi();
        return frame;
    };
}

}  // namespace plotwave::story
