#pragma once
// The app's one source of translated texts: a process-wide table of key to text, and the UI texts bound to it,
// translated again whenever the table is replaced.
//
//   LocalizedText::SetI18N(builtInTexts);           // the start sequence: fallback first, downloaded later
//   label->SetText("BUTTON_OK"); LocalizedText::Bind(label);   // shows "OK", and follows every later table
//   std::string_view title = LocalizedText::Resolve(LocalizedText("NO_AD_ERROR"));
//
// A missing key shows its own name, a null reference (or a null key) shows nothing. A binding holds its text by
// handle: a text destroyed meanwhile is skipped, and dropped at the next table change. Main thread only; a table
// change and the new wording of every binding happen in one call.
//
// Tests install a fresh table and binding list with `LocalizedText::Scoped texts;`.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/ProcessWide.h"
#include "platform/core/Ref.h"

namespace plotwave::platform {
class SceneObject;
}  // namespace plotwave::platform

namespace plotwave::platform::ui {
class Text;
}  // namespace plotwave::platform::ui

namespace plotwave::app {

// Key to text, looked up without building a string from the key.
struct TextKeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};
// A text table as the server and the built-in fallback give it: a value may be null.
using TextTable = std::unordered_map<std::string, std::optional<std::string>, TextKeyHash, std::equal_to<>>;

class LocalizedTextState;

class LocalizedText {
public:
    LocalizedText() = default;  // the null key: resolves to the empty text
    explicit LocalizedText(std::string key) : key_(std::move(key)) {}
    explicit LocalizedText(const char* key) : key_(key ? std::optional<std::string>(key) : std::nullopt) {}
    explicit LocalizedText(std::optional<std::string> key) : key_(std::move(key)) {}

    const std::optional<std::string>& Key() const { return key_; }

    // The key's text when a table holds a non-null text for it, else the key itself; empty for a null reference
    // or key. The result points into the table or into `ref`, valid until the next SetI18N or until `ref` goes.
    static const std::string& Resolve(const LocalizedText* ref);
    static const std::string& Resolve(const LocalizedText& ref) { return Resolve(&ref); }
    // True when a table exists and holds the key (a null key never).
    static bool Has(std::optional<std::string_view> key);
    // Binds a text: its current text becomes the key, and it shows the key's text now and after every table
    // change. A null text is ignored; binding one text twice adds a second binding keyed by the first's wording.
    static void Bind(platform::ui::Text* element);
    // Binds every text of a subtree (inactive ones too), in walking order: what a screen does once when created.
    static void BindSubtree(platform::SceneObject* root);
    // Installs a copy of `source` with every backslash-n pair turned into a line break, then rewrites every live
    // binding in binding order and drops the bindings of destroyed texts.
    static void SetI18N(const TextTable& source);
    // Removes the bindings of every text in the subtree (null: nothing).
    static void Unregister(platform::SceneObject* root);

    // The number of bindings held (destroyed texts included until the next SetI18N).
    static size_t BindingCount();

    static LocalizedTextState& Current();
    using Scoped = platform::ScopedCurrent<LocalizedTextState>;

private:
    std::optional<std::string> key_;
};

// The process-wide table and bindings behind LocalizedText's static operations.
class LocalizedTextState {
public:
    LocalizedTextState() = default;

private:
    friend class LocalizedText;
    friend class platform::ProcessWide<LocalizedTextState>;
    static std::shared_ptr<LocalizedTextState> MakeCurrent() { return std::make_shared<LocalizedTextState>(); }

    struct Binding {
        platform::Ref<platform::ui::Text> element;
        LocalizedText text;
    };
    std::optional<TextTable> table_;  // none until the first SetI18N
    std::vector<Binding> bindings_;
};

}  // namespace plotwave::app
