#include "story/Transcript.h"

#include "storage/UserDataStore.h"
#include "story/Commands.h"
#include "story/Engine.h"
#include "story/RichText.h"
#include "story/TextLayout.h"

namespace plotwave::story {

Transcript::Transcript() : state_(std::make_shared<State>()) {}

void Transcript::Open(std::string name) {
    storageName_ = std::move(name);
    state_->committed.clear();
    if (std::optional<std::string> stored = storage::UserDataStore::ReadText(storageName_))
        state_->committed += *stored;
}

bool Transcript::Save() const { return storage::UserDataStore::WriteText(storageName_, state_->committed); }

void Transcript::Clear() {
    state_->committed.clear();
    state_->pending.clear();
}

std::string Transcript::GetText() const { return state_->committed + state_->pending; }

void Transcript::Preload(const CommandList&, resources::IResourceRequests&) {
    state_->committed += state_->pending;
    state_->pending.clear();
}

bool Transcript::Apply(Timeline& timeline, const std::shared_ptr<Command>& command, resources::IResourceSource&) {
    auto text = std::dynamic_pointer_cast<commands::ui::Text>(command);
    if (!text) return false;
    timeline.AddEvent(std::nullopt, text->startTime, [weak = std::weak_ptr<State>(state_), text](float) {
        const std::shared_ptr<State> state = weak.lock();
        if (!state) return;
        if (text->disableTyping && text->text == state->lastText) return;
        state->lastText = text->text;

        const Engine& engine = Engine::Instance();
        const std::string speaker = engine.SubstituteVariables(text->speaker.value_or(""));
        std::string line = engine.SubstituteVariables(text->text.value_or(""));
        if (!speaker.empty()) line = speaker + ": " + line;
        if (state->wrapLines) line = TextLayout::WrapLines(RichText(line).GetPlainText(), WrapWidth);
        state->pending += line;
        state->pending += '\n';
    });
    return false;
}

void Transcript::Restore(Timeline&, const CommandList&, resources::IResourceSource&) { state_->pending.clear(); }

}  // namespace plotwave::story
