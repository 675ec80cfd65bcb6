/*
 * Checks an address and hands it to xdg-open in a child process. Open lets only what IsWebAddress
 * accepts through to the virtual Launch, which SystemBrowser implements by spawning and returning
 * at once. The child ids collect in children_, and Reap drops those that have ended, at the next
 * Launch and at destruction.
 */
#include "platform/services/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"

extern char** environ;

namespace plotwave::platform {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Only the text is lowered, so the prefix must be given in lower case.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool UrlOpener::IsWebAddress(std::string_view url) {
    size_t rest = 0;
    if (StartsWithNoCase(url, "https://")) {
        rest = 8;
    } else if (StartsWithNoCase(url, "http://")) {
        rest = 7;
    } else {
        return false;
    }
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;  // no host
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

bool UrlOpener::Open(std::string_view url) {
    if (!IsWebAddress(url)) {
        Log::Warning("Services: not opening an address that is not an http or https address");
        return false;
    }
    return Launch(std::string(url));
}

std::shared_ptr<UrlOpener> UrlOpener::MakeCurrent() { return std::make_shared<SystemBrowser>(); }

SystemBrowser::~SystemBrowser() { Reap(false); }

bool SystemBrowser::Launch(const std::string& url) {
    Reap(false);
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("Services: could not start 'xdg-open'");
        return false;
    }
    children_.push_back(child);
    return true;
}

void SystemBrowser::Reap(bool wait) {
    std::erase_if(children_, [wait](int child) {
        int status = 0;
        // With WNOHANG, 0 means still running and keeps the entry; the child's id, or -1 for an
        // error, removes it.
        return waitpid(child, &status, wait ? 0 : WNOHANG) != 0;
    });
}

}  // namespace plotwave::platform
