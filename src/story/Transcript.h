#pragma once
// Transcript: the dialogue backlog. Every `Text` line the story shows becomes one plain line, "speaker: text" (or
// the text alone without a speaker), after variable substitution; the lines of the states played before the
// current one are committed and kept in a user-data file, the current state's are pending.
//
// A plain object, not a component: the app makes one per chapter play, registers it with
// `Engine::RegisterModule(transcript, /*replace=*/true, 0)` (replacing an earlier one), calls Open with the
// episode's backlog name before play, and Save and Clear around chapter ends and restarts. It sees the same Text
// commands as the Content module without taking them.
//
// Lines:
//  - A line with `disableTyping` whose raw text equals the previous line's raw text is recorded once.
//  - Rich-text tags stay in the line, unless `wrapLines` is on (a CJK text box): then the plain text is broken
//    into lines of at most WrapWidth characters by the CJK line-start rules (TextLayout::WrapLines).
//  - The backlog grows until the app clears it.
//
// File: UTF-8 text holding exactly the committed lines, each ending with a line feed (UserDataStore::WriteText,
// with the store's backup). A missing or empty file opens as an empty backlog.

#include <memory>
#include <string>

#include "storage/Record.h"
#include "story/IEngineModule.h"

namespace plotwave::story {

class Transcript final : public IEngineModule {
public:
    // The line length when wrapping is on.
    static constexpr int WrapWidth = 18;

    // Empty, no storage name, wrapping off.
    Transcript();

    // Wrap every recorded line (set by the app from whether the story text box lays out Japanese text).
    void SetWrapLines(bool wrap) { state_->wrapLines = wrap; }
    bool WrapLines() const { return state_->wrapLines; }

    // Takes `name` as the storage name and replaces the committed lines with the stored ones; pending lines stay.
    void Open(std::string name);
    // Writes the committed lines (not the current state's) to the storage name; false when the store refused.
    bool Save() const;
    // Empties committed and pending lines; the file is unchanged until the next Save.
    void Clear();
    // Committed followed by pending lines: what the backlog screen shows.
    std::string GetText() const;

    // --- IEngineModule ---------------------------------------------------------------------------------------

    void SetEnabled(bool) override {}
    // A new state is prepared: the pending lines become committed.
    void Preload(const CommandList& commands, resources::IResourceRequests& requests) override;
    // Adds the line event (at the command's start, without an id) for a Text command; never takes a command.
    bool Apply(Timeline& timeline, const std::shared_ptr<Command>& command,
               resources::IResourceSource& resources) override;
    // Drops the pending lines: the restored position's events record them again.
    void Restore(Timeline& timeline, const CommandList& commands, resources::IResourceSource& resources) override;
    void UpdateModule(Timeline&, float) override {}

private:
    // Shared with the line events, which may outlive this object (they then record nowhere).
    struct State {
        bool wrapLines = false;
        std::string committed;
        std::string pending;
        storage::Text lastText;  // the raw text of the last recorded line
    };
    std::shared_ptr<State> state_;
    std::string storageName_;
};

}  // namespace plotwave::story
