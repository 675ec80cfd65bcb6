#pragma once
// The source of named resource files (story files, scene files, pictures, sounds, skeletons, particles, videos),
// with one process-wide current provider and a static front that every loader goes through.
//
// Every operation completes through its callback, either inside the call or in a later frame, and on the main
// thread. A missing or unreadable resource is delivered as nothing, never as an error.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ProcessWide.h"

namespace plotwave::resources {

using ByteArray = std::vector<std::uint8_t>;
using DisposeAction = std::function<void()>;

// The whole resource, or nothing.
using OnBytes = std::function<void(std::optional<ByteArray> bytes)>;
// The first `size` bytes of `*bytes` are the resource (the array may be longer); null bytes is nothing. The bytes
// stay valid until the callback returns or `dispose` runs, whichever is first; a receiver that keeps them copies
// them. Without a dispose action the array is the receiver's own: it may move from it.
using OnSizedBytes = std::function<void(ByteArray* bytes, std::size_t size, DisposeAction dispose)>;
using OnText = std::function<void(std::optional<std::string> text)>;
using OnNames = std::function<void(std::optional<std::vector<std::string>> names)>;

class ResourceProvider {
public:
    ResourceProvider() = default;
    virtual ~ResourceProvider() = default;
    ResourceProvider(const ResourceProvider&) = delete;
    ResourceProvider& operator=(const ResourceProvider&) = delete;

    // --- The current provider and the static front -------------------------------------------------------------

    // None until the app installs one (platform/core/ProcessWide.h); the engine compares identities. Replace
    // returns the previous one; tests install theirs with `ResourceProvider::Scoped provider(...)`.
    static std::shared_ptr<ResourceProvider> Current() { return platform::ProcessWide<ResourceProvider>::Shared(); }
    static std::shared_ptr<ResourceProvider> Replace(std::shared_ptr<ResourceProvider> provider) {
        return platform::ProcessWide<ResourceProvider>::Replace(std::move(provider));
    }
    using Scoped = platform::ScopedCurrent<ResourceProvider>;

    // No provider or an empty name: nothing, at once. The one-argument receiver gets exactly `size` bytes.
    static void LoadData(std::string_view name, OnBytes onLoaded);
    static void LoadData(ResourceProvider* provider, std::string_view name, OnBytes onLoaded);
    // Passed through to the provider unchanged.
    static void LoadData(std::string_view name, OnSizedBytes onLoaded);
    static void LoadData(ResourceProvider* provider, std::string_view name, OnSizedBytes onLoaded);
    // Decoded with DecodeText; nothing delivered gives no text (not the empty text).
    static void LoadText(std::string_view name, OnText onLoaded);
    static void LoadText(ResourceProvider* provider, std::string_view name, OnText onLoaded);
    // A local path or address for streaming players. Callers treat false or an empty path as no path.
    static bool TryGetCurrentPath(std::string_view name, std::string& path);
    // Lists the names under `subPath`; with `fullPaths` (and a sub path) each name is joined to the sub path.
    static bool List(std::string_view subPath, OnNames onReady, bool fullPaths);

    // Text of the first `size` bytes (at most the array's length), by byte-order mark: UTF-8 (with or without its
    // mark), UTF-16 big- or little-endian, UTF-32 little-endian. Trailing zero bytes are dropped; a code unit that
    // this leaves cut short is completed with zeros again. Invalid sequences become U+FFFD. No bytes: nothing.
    static std::optional<std::string> DecodeText(const ByteArray* bytes, std::size_t size);
    static std::string DecodeText(std::span<const std::uint8_t> bytes);

    // --- What a provider implements ----------------------------------------------------------------------------

    // 1. The whole resource or nothing.
    virtual void LoadDataImplementation(const std::string& name, OnBytes onLoaded) = 0;
    // 2. Default: operation 1, delivered as (bytes, their length, no dispose action).
    virtual void LoadDataImplementation(const std::string& name, OnSizedBytes onLoaded);
    // 3. Default: nothing, and false.
    virtual bool ListImplementation(const std::string& subPath, OnNames onReady);
    // 4. Default: no path, and false.
    virtual bool TryGetPath(const std::string& name, std::string& path);
};

// --- Names -----------------------------------------------------------------------------------------------------

// True when `name` stays inside the folder it is relative to: not empty, not absolute ("/x", "\x", "C:x"), no ".."
// segment (either separator), no NUL.
bool IsContainedName(std::string_view name);

// `a` and `b` joined by one "/" (a separator at the end of `a` or the start of `b` is not doubled); an empty `a`
// gives `b`.
std::string JoinPath(std::string_view a, std::string_view b);

// Unicode lower case of a UTF-8 name (root locale).
std::string LowerName(std::string_view name);

}  // namespace plotwave::resources
