#pragma once
// The build's default configuration strings, compiled into the program scrambled: each value's UTF-8 bytes XORed
// with a repeating 128-byte key table. A configured value (BuildConfig) replaces its default; these getters are
// the defaults alone. Each getter unscrambles its bytes again on every call.
//
// The defaults are those of the loopback stand-in server (tools/sim-server on port 8787, its test secret) and
// non-empty ids that switch on every simulated service.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace plotwave::app {

class HiddenStrings {
public:
    static constexpr std::size_t kKeyLength = 128;

    static std::string ApiSettingA();   // the game server's API address
    static std::string ApiSettingB();   // the token endpoint's address
    static std::string ApiSettingC();   // the OAuth client secret (the client id is the fixed "2")
    static std::string SignInConfig();  // game-services sign-in; empty: no sign-in
    static std::string AdGameId();      // rewarded-video network; empty: the ads front stays disabled
    static std::string SocialAppId();   // social network; empty: its start-up is skipped

    // Byte i XOR key[i modulo 128], decoded as UTF-8 (a malformed sequence becomes U+FFFD).
    static std::string Unscramble(std::span<const std::uint8_t> bytes);

    // The key table, and the scrambling of a text at compile time (so the plain text is not in the program).
    static constexpr std::array<std::uint8_t, kKeyLength> Key() {
        std::array<std::uint8_t, kKeyLength> key{};
        std::uint32_t state = 0x9E3779B9u;  // this build's seed
        for (std::uint8_t& k : key) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            k = static_cast<std::uint8_t>(state >> 24);
        }
        return key;
    }
    template <std::size_t N>
    static consteval std::array<std::uint8_t, N - 1> Scramble(const char (&text)[N]) {
        std::array<std::uint8_t, N - 1> out{};
        constexpr auto key = Key();
        for (std::size_t i = 0; i + 1 < N; ++i)
            out[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[i]) ^ key[i % kKeyLength]);
        return out;
    }
};

}  // namespace plotwave::app
