#pragma once
// A minigame that the menu can start by name (the jackpot slot machine is one). The server decides the outcome.

#include <functional>
#include <string>

namespace plotwave::app {

// Delivers the server's outcome of a turn: the points won and the name of the winning symbol.
using MinigameResult = std::function<void(int points, std::string icon)>;
// Called by the minigame when the player starts a turn; the caller answers later through the given callback.
using MinigameRequestResult = std::function<void(MinigameResult deliver)>;

class IMinigame {
public:
    virtual ~IMinigame() = default;
    // The name it registers under; the login's minigame name refers to it.
    virtual std::string Name() const = 0;
    // Shows the game and lets the player take a turn: `onFinished` once a result has been shown, `onExit` when the
    // player leaves.
    virtual void StartGame(MinigameRequestResult requestResult, std::function<void()> onFinished,
                           std::function<void()> onExit) = 0;
    // Leaves the game at once.
    virtual void Exit() = 0;
    // Whether a turn may be taken now.
    virtual void SetAvailable(bool available) = 0;
    // The user's current point balance, for display.
    virtual void SetPoints(int points) = 0;
};

}  // namespace plotwave::app
