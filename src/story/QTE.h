#pragma once
// QTE: the story module of quick-time events. A `Count` or `Rythm` command holds the story at a stop point while
// the player presses against a clock, then continues at its `nextID` when the player succeeded and at its
// `failID` when not. It reads the presses itself (WasPressed), outside the engine's tap routing, and blocks no
// input: taps meanwhile still reach the input modules.
//
// Registered at the front of the module list (order −100) while enabled.
//
// Rules beyond the commands' own:
//  - The event starts when the timeline reaches its command while the engine plays; a command passed over by a
//    seek (a replay) starts nothing.
//  - The clock stands still, and presses do not count, while the engine does not play (paused, preparing a state,
//    replaying); hold frames after a jump pass no time but count presses.
//  - A finished event decides once: it logs "finished! True" (or False), is dropped, and asks for one jump. With
//    no target (a missing id) the story stays at the stop point, with one warning naming the command; an empty
//    id is passed to the engine as it is.
//  - `Rythm` finishes at once as passed; its frame pictures are still loaded with the state.

#include <memory>
#include <string>

#include "storage/Record.h"
#include "story/EngineModuleComponent.h"
#include "story/QteEvent.h"

namespace plotwave::story {

class QTE final : public EngineModuleComponent<QTE, -100> {
public:
    // --- IEngineModule ---------------------------------------------------------------------------------------

    // A TextureLoader for every entry of each `Rythm` command's `frames`.
    void Preload(const CommandList& commands, resources::IResourceRequests& requests) override;
    // Takes `Count` and `Rythm`: an event at the command's start under its id, then a stop point.
    bool Apply(Timeline& timeline, const std::shared_ptr<Command>& command,
               resources::IResourceSource& resources) override;
    // Drops the running event and its targets.
    void Restore(Timeline& timeline, const CommandList& commands, resources::IResourceSource& resources) override;
    // Steps the running event with the frame time and the frame's press; decides it when done.
    void UpdateModule(Timeline& timeline, float dt) override;

    // --- Presses ---------------------------------------------------------------------------------------------

    // The primary pointer button went down this frame inside the screen, or Space went down this frame.
    static bool WasPressed();
    // The pointer lies in [0, screen width) × [0, screen height).
    static bool CursorWithinScreen();

    // The running event, or null.
    const IQteEvent* ActiveEvent() const { return activeEvent_.get(); }

private:
    void Begin(std::unique_ptr<IQteEvent> event, const storage::Text& nextId, const storage::Text& failId,
               std::string commandName);

    std::unique_ptr<IQteEvent> activeEvent_;
    storage::Text nextId_;
    storage::Text failId_;
    std::string commandName_;  // for the warning about a missing target: "Count 'id'"
};

}  // namespace plotwave::story
