#pragma once
// Services the UI calls besides drawing: the clipboard, opening a link in the browser, the screen's orientation.
//
// UrlOpener: opens http and https links and links of the app schemes the app hands in (its configuration), by
// running `xdg-open <url>` with an argument vector (never a shell). Anything else, and a link holding spaces or
// control characters, is refused and logged by its scheme only (a link may carry a token). Process-wide, in the form
// of platform/core/ProcessWide.h; tests install one with a recording launcher.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ProcessWide.h"

namespace plotwave::platform::ui {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual std::string GetText() const = 0;
    virtual void SetText(std::string_view utf8) = 0;

    // SDL's clipboard (the window's); tests install a MemoryClipboard.
    static Clipboard& Current() { return ProcessWide<Clipboard>::Get(); }
    static std::shared_ptr<Clipboard> Replace(std::shared_ptr<Clipboard> next) {
        return ProcessWide<Clipboard>::Replace(std::move(next));
    }
    using Scoped = ScopedCurrent<Clipboard>;

private:
    friend class ProcessWide<Clipboard>;
    static std::shared_ptr<Clipboard> MakeCurrent();
};

class MemoryClipboard : public Clipboard {
public:
    std::string GetText() const override { return text_; }
    void SetText(std::string_view utf8) override { text_ = std::string(utf8); }

private:
    std::string text_;
};

class UrlOpener {
public:
    // Runs a program by argument vector; true when it started.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    // `appSchemes`: the app's own schemes besides http and https (compared without regard to case).
    explicit UrlOpener(std::vector<std::string> appSchemes = {}, Launcher launcher = SpawnDetached);
    void SetAppSchemes(std::vector<std::string> schemes) { schemes_ = std::move(schemes); }

    // True when the link was handed to the browser.
    bool Open(std::string_view url) const;
    // The scheme of a link ("https"), empty when it has none.
    static std::string SchemeOf(std::string_view url);
    bool Allowed(std::string_view url) const;

    // Starts the program without waiting for it (the child is reaped in the background).
    static bool SpawnDetached(const std::vector<std::string>& argv);

    static UrlOpener& Current() { return ProcessWide<UrlOpener>::Get(); }
    static std::shared_ptr<UrlOpener> Replace(std::shared_ptr<UrlOpener> next) {
        return ProcessWide<UrlOpener>::Replace(std::move(next));
    }
    using Scoped = ScopedCurrent<UrlOpener>;

private:
    friend class ProcessWide<UrlOpener>;
    static std::shared_ptr<UrlOpener> MakeCurrent() { return std::make_shared<UrlOpener>(); }
    std::vector<std::string> schemes_;
    Launcher launcher_;
};

enum class ScreenOrientation : uint8_t { Portrait, Landscape };
// From the input state's screen size (the window); a square or empty screen reads as portrait.
ScreenOrientation CurrentOrientation();

}  // namespace plotwave::platform::ui
