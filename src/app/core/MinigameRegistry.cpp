/*
 * Keeps the registered minigames, the active one and the last points in a single record that every
 * method reaches through State. Games are held as plain pointers, so each must call Unregister
 * before it is destroyed. StartGame fills the active slot, and the slot is emptied by the game's
 * exit callback, by Exit or by Unregister.
 */
#include "app/core/MinigameRegistry.h"

#include <algorithm>
#include <utility>

#include "platform/core/Log.h"

namespace plotwave::app {
namespace {

struct Registry {
    std::vector<std::pair<std::string, IMinigame*>> games;  // registration order
    IMinigame* active = nullptr;
    int points = 0;
};

Registry& State() {
    static Registry registry;
    return registry;
}

IMinigame* Find(std::string_view name) {
    for (auto& [registered, game] : State().games)
        if (registered == name) return game;
    return nullptr;
}

}  // namespace

void MinigameRegistry::Register(IMinigame& game) {
    std::string name = game.Name();
    if (Find(name)) {
        platform::Log::Error("Error: minigame " + name + " is already registered at Minigames");
        return;
    }
    State().games.emplace_back(std::move(name), &game);
}

std::vector<std::string> MinigameRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& entry : State().games) names.push_back(entry.first);
    return names;
}

void MinigameRegistry::StartGame(std::string_view name, MinigameRequestResult requestResult,
                                 std::function<void()> onFinished, std::function<void()> onExit) {
    if (name.empty()) return;
    IMinigame* game = Find(name);
    if (!game) return;
    // Filled before the game starts, so a game that exits from inside StartGame still leaves the
    // slot empty.
    State().active = game;
    // The slot is emptied first, so onExit sees IsRunning() as false and may start another game.
    game->StartGame(std::move(requestResult), std::move(onFinished), [onExit = std::move(onExit)] {
        State().active = nullptr;
        if (onExit) onExit();
    });
    game->SetPoints(State().points);
}

void MinigameRegistry::Exit() {
    // A local copy, because the game may run its exit callback inside Exit and so clear the slot.
    IMinigame* game = State().active;
    if (!game) return;
    game->Exit();
    State().active = nullptr;
}

bool MinigameRegistry::IsRunning() { return State().active != nullptr; }

void MinigameRegistry::SetAvailable(bool available) {
    // By index: a game may register another from inside the call.
    for (std::size_t i = 0; i < State().games.size(); ++i) State().games[i].second->SetAvailable(available);
}

void MinigameRegistry::SetPoints(int points) {
    for (std::size_t i = 0; i < State().games.size(); ++i) State().games[i].second->SetPoints(points);
    // Kept for games that register later, which receive the value when they are started.
    State().points = points;
}

void MinigameRegistry::Unregister(IMinigame& game) {
    // Matched by address, not by name: a game refused as a duplicate must not remove the first
    // holder of its name.
    std::erase_if(State().games, [&](const auto& entry) { return entry.second == &game; });
    if (State().active == &game) State().active = nullptr;
}

void MinigameRegistry::ResetForTests() { State() = Registry{}; }

}  // namespace plotwave::app
