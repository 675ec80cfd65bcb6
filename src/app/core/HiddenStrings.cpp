/*
 * Holds the default settings as byte arrays scrambled during compilation and turns each back into
 * text when its getter is called. Scramble and Unscramble both take their table from Key, and
 * XORing a byte twice with the same key byte restores it, so a change to Key alters both
 * directions together.
 */
#include "app/core/HiddenStrings.h"

#include <string_view>

#include "platform/text/Utf8.h"

namespace plotwave::app {
namespace {

constexpr auto kApiSettingA = HiddenStrings::Scramble("http://127.0.0.1:8787/api");
constexpr auto kApiSettingB = HiddenStrings::Scramble("http://127.0.0.1:8787/oauth/token");
constexpr auto kApiSettingC = HiddenStrings::Scramble("sim-client-secret");
constexpr auto kSignInConfig = HiddenStrings::Scramble("sim-sign-in");
constexpr auto kAdGameId = HiddenStrings::Scramble("sim-ad-game");
constexpr auto kSocialAppId = HiddenStrings::Scramble("sim-social-app");

}  // namespace

std::string HiddenStrings::Unscramble(std::span<const std::uint8_t> bytes) {
    constexpr auto key = Key();
    std::string plain(bytes.size(), '\0');
    // The index must wrap exactly as in Scramble: byte 130 is XORed with key[2] on both sides.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        plain[i] = static_cast<char>(bytes[i] ^ key[i % kKeyLength]);
    return platform::SanitizeUtf8(plain);
}

std::string HiddenStrings::ApiSettingA() { return Unscramble(kApiSettingA); }
std::string HiddenStrings::ApiSettingB() { return Unscramble(kApiSettingB); }
std::string HiddenStrings::ApiSettingC() { return Unscramble(kApiSettingC); }
std::string HiddenStrings::SignInConfig() { return Unscramble(kSignInConfig); }
std::string HiddenStrings::AdGameId() { return Unscramble(kAdGameId); }
std::string HiddenStrings::SocialAppId() { return Unscramble(kSocialAppId); }

}  // namespace plotwave::app
