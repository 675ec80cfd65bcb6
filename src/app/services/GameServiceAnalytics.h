#pragma once
// The analytics front as the game service takes it (server::IAnalyticsSource, which the game service turns into
// the API client's queue): pending events, the payload, the acknowledged ids (an answer without an id list
// removes nothing) and the server's "no analytics" (the front is disabled; its queue stays).

#include <memory>

#include "app/services/IAnalyticsSource.h"
#include "server/api/GameService.h"

namespace plotwave::app {

// Null for a null source.
std::shared_ptr<server::IAnalyticsSource> MakeGameServiceAnalytics(std::shared_ptr<IAnalyticsSource> source);

}  // namespace plotwave::app
