#pragma once
// UrlOpener: opens a web address in the system browser. Only `http` and `https` addresses with a host are opened
// (IsWebAddress); anything else is refused with a warning and never reaches the browser. The desktop opener starts
// `xdg-open` with the address as its one argument (an argument vector, never a shell). One instance is current for
// the process (platform/core/ProcessWide.h); tests install a RecordingUrlOpener. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ProcessWide.h"

namespace plotwave::platform {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // True for "http://host..." or "https://host..." (scheme in any case) without spaces or control characters.
    static bool IsWebAddress(std::string_view url);
    // Opens the address when IsWebAddress; true when it was handed to the browser.
    bool Open(std::string_view url);

    static UrlOpener& Current() { return ProcessWide<UrlOpener>::Get(); }
    static std::shared_ptr<UrlOpener> Replace(std::shared_ptr<UrlOpener> next) {
        return ProcessWide<UrlOpener>::Replace(std::move(next));
    }
    using Scoped = ScopedCurrent<UrlOpener>;

protected:
    // Hands a checked address to the browser; true when started.
    virtual bool Launch(const std::string& url) = 0;

private:
    friend class ProcessWide<UrlOpener>;
    static std::shared_ptr<UrlOpener> MakeCurrent();
};

// Starts `xdg-open <url>` without waiting for it; finished children are reaped on the next call and at the end.
class SystemBrowser final : public UrlOpener {
public:
    SystemBrowser() = default;
    ~SystemBrowser() override;
    SystemBrowser(const SystemBrowser&) = delete;
    SystemBrowser& operator=(const SystemBrowser&) = delete;

protected:
    bool Launch(const std::string& url) override;

private:
    void Reap(bool wait);
    std::vector<int> children_;
};

// Keeps the addresses it was asked to open, in order.
class RecordingUrlOpener final : public UrlOpener {
public:
    std::vector<std::string> opened;

protected:
    bool Launch(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

}  // namespace plotwave::platform
