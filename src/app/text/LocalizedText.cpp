/*
 * Holds the translated texts and keeps bound UI texts in step with them. Bind turns a text's
 * present wording into its key and shows the translation; SetI18N replaces the table and runs the
 * same lookup again for the bindings still alive. Both work on one process-wide state, so a text
 * bound before the first table shows its key until a table arrives.
 */
#include "app/text/LocalizedText.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/Tree.h"

namespace plotwave::app {
namespace {

// Resolve returns a reference, so the empty result needs an object that outlives the call.
const std::string kEmpty;

// "\\n" (backslash, n) becomes a line break; everything else is kept as it is.
std::string WithLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The bounds test keeps a lone backslash at the end as it is. The four characters a,
        // backslash, n, b become three: a, line break, b.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

LocalizedTextState& LocalizedText::Current() { return platform::ProcessWide<LocalizedTextState>::Get(); }

const std::string& LocalizedText::Resolve(const LocalizedText* ref) {
    if (!ref || !ref->key_) return kEmpty;
    const LocalizedTextState& state = Current();
    if (state.table_) {
        auto found = state.table_->find(std::string_view(*ref->key_));
        // A key stored with a null text falls through and shows its own name, although Has reports
        // it as present.
        if (found != state.table_->end() && found->second) return *found->second;
    }
    return *ref->key_;
}

bool LocalizedText::Has(std::optional<std::string_view> key) {
    const LocalizedTextState& state = Current();
    return key && state.table_ && state.table_->find(*key) != state.table_->end();
}

void LocalizedText::Bind(platform::ui::Text* element) {
    if (!element) return;
    LocalizedTextState& state = Current();
    // The key is read before SetText overwrites the wording it comes from.
    state.bindings_.push_back({element, LocalizedText(element->GetText())});
    element->SetText(Resolve(state.bindings_.back().text));
}

void LocalizedText::BindSubtree(platform::SceneObject* root) {
    if (!root) return;
    for (platform::ui::Text* text : platform::ui::FindTexts(*root)) Bind(text);
}

void LocalizedText::SetI18N(const TextTable& source) {
    TextTable table;
    table.reserve(source.size());
    for (const auto& [key, value] : source) {
        table.emplace(key, value ? std::optional<std::string>(WithLineBreaks(*value)) : std::nullopt);
    }
    LocalizedTextState& state = Current();
    state.table_ = std::move(table);
    // Destroyed texts go first, so the rewrite below walks only the remaining bindings, in their
    // old order.
    std::erase_if(state.bindings_, [](const LocalizedTextState::Binding& b) { return !b.element; });
    // By index: a text's SetText runs no app code, but the list must not be walked by iterator across it anyway.
    for (size_t i = 0; i < state.bindings_.size(); ++i) {
        if (platform::ui::Text* element = state.bindings_[i].element.Get()) {
            element->SetText(Resolve(state.bindings_[i].text));
        }
    }
}

void LocalizedText::Unregister(platform::SceneObject* root) {
    if (!root) return;
    LocalizedTextState& state = Current();
    for (platform::ui::Text* text : platform::ui::FindTexts(*root)) {
        // Removes every binding of this text, including repeated ones.
        std::erase_if(state.bindings_, [text](const LocalizedTextState::Binding& b) { return b.element == text; });
    }
}

size_t LocalizedText::BindingCount() { return Current().bindings_.size(); }

}  // namespace plotwave::app
