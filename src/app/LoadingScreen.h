#pragma once
// The loading scene's static front (ui::LoadingUI) as the app controller's loading screen.

#include <memory>

#include "app/ILoadingScreen.h"

namespace plotwave::app {

std::shared_ptr<ILoadingScreen> MakeLoadingScreen();

}  // namespace plotwave::app
