#pragma once
// Short texts in the crash reporter's user metadata, so that a crash report shows which screen, ad, sign-in and
// push state the app was in. Values are cut to their first 1024 characters (code points), so they stay valid
// UTF-8; a missing value is stored as the empty text. Safe from any thread (the push service sets "firebase" from
// its own).

#include <optional>
#include <string_view>

namespace plotwave::app {

class CrashReportMetadata {
public:
    static constexpr std::size_t kMaxCharacters = 1024;

    static void Set(std::string_view key, std::optional<std::string_view> value);
    static void SetUi(std::optional<std::string_view> value) { Set("ui", value); }          // the menu hub's screen
    static void SetAd(std::optional<std::string_view> value) { Set("ad", value); }          // "ua" while a video shows
    static void SetGpg(std::optional<std::string_view> value) { Set("gpg", value); }        // sign-in state
    static void SetUserId(std::optional<std::string_view> value) { Set("userID", value); }  // after login
    static void SetSuspend(std::optional<std::string_view> value) { Set("suspend", value); }    // pause handling
    static void SetFirebase(std::optional<std::string_view> value) { Set("firebase", value); }  // push service
};

}  // namespace plotwave::app
