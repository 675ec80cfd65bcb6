/*
 * Connects the UI to the desktop: clipboard text goes through SDL, and links go to xdg-open as a
 * child process. Open passes a link to the launcher only after Allowed has accepted its scheme and
 * characters. Schemes are compared in lower case throughout.
 */
#include "platform/ui/Services.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

// Handed to posix_spawnp so that the child gets this process's environment.
extern char** environ;

namespace plotwave::platform::ui {
namespace {

class SdlClipboard : public Clipboard {
public:
    std::string GetText() const override {
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        // SDL allocates the returned text and the caller must release it with SDL_free, hence the
        // copy first.
        SDL_free(text);
        return out;
    }
    // A view need not end in NUL, which SDL's C string needs, so it is copied.
    void SetText(std::string_view utf8) override { SDL_SetClipboardText(std::string(utf8).c_str()); }
};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::shared_ptr<Clipboard> Clipboard::MakeCurrent() { return std::make_shared<SdlClipboard>(); }

UrlOpener::UrlOpener(std::vector<std::string> appSchemes, Launcher launcher)
    : schemes_(std::move(appSchemes)), launcher_(std::move(launcher)) {}

std::string UrlOpener::SchemeOf(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    for (char c : url.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    }
    return Lower(url.substr(0, colon));
}

bool UrlOpener::Allowed(std::string_view url) const {
    const std::string scheme = SchemeOf(url);
    if (scheme.empty()) return false;
    if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }))
        return false;
    // Lowering keeps the length, so the scheme's size also fits the original text. "http:x" is
    // refused here, while an app scheme needs nothing particular after its colon.
    if (scheme == "http" || scheme == "https") return url.substr(scheme.size()).starts_with("://");
    return std::any_of(schemes_.begin(), schemes_.end(), [&scheme](const std::string& s) { return Lower(s) == scheme; });
}

bool UrlOpener::Open(std::string_view url) const {
    if (!Allowed(url)) {
        const std::string scheme = SchemeOf(url);
        Log::Warning("UI: refused to open a link " +
                     (scheme.empty() ? std::string("without a scheme") : "of the scheme '" + scheme + "'"));
        return false;
    }
    // An empty launcher counts as a failed start.
    if (!launcher_ || !launcher_({"xdg-open", std::string(url)})) {
        Log::Warning("UI: could not start the browser");
        return false;
    }
    return true;
}

bool UrlOpener::SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the spawn call; the list must end in a null
    // pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    // Waiting collects the child's exit so that it does not stay a zombie. The exit status is
    // dropped: true means started, not succeeded.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

ScreenOrientation CurrentOrientation() {
    const Input& input = Input::Current();
    return input.ScreenWidth() > input.ScreenHeight() ? ScreenOrientation::Landscape : ScreenOrientation::Portrait;
}

}  // namespace plotwave::platform::ui
