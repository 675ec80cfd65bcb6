#pragma once
// The process-wide table of the minigames in the loaded scenes, by name in registration order, with one active
// slot that the game started last fills. A game registers once, when its scene object is created, and stays
// registered until it is destroyed; the registry does not own it (its scene object does). Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/IMinigame.h"

namespace plotwave::app {

class MinigameRegistry {
public:
    // Adds `game` under its name; a name already taken logs an error and the first registration stays.
    static void Register(IMinigame& game);
    static std::vector<std::string> Names();
    // Starts the game registered as `name` (an empty or unknown name does nothing) and makes it the active one,
    // then passes it the stored points. Any game's exit clears the active slot before `onExit` runs.
    static void StartGame(std::string_view name, MinigameRequestResult requestResult, std::function<void()> onFinished,
                          std::function<void()> onExit);
    // Leaves the active game, if any, and clears the slot.
    static void Exit();
    static bool IsRunning();
    // Passed to every registered game, in registration order.
    static void SetAvailable(bool available);
    // Passed to every registered game, then kept for later starts.
    static void SetPoints(int points);

    // Removes `game` (and empties the slot when it is the active one): a game calls it when it is destroyed, so the
    // table never holds a game that is gone.
    static void Unregister(IMinigame& game);

    // Forgets every game, the slot and the points (tests).
    static void ResetForTests();
};

}  // namespace plotwave::app
