#pragma once
// StoryFileLoader: chapter and scene files (containers) read into story records.
//
// Besides the current type names, a chapter file may hold the old drama names
// "Plotwave.Player.StoryHost.Drama", "...Drama+Episode" and "...Drama+Chapter" (read as DramaData and
// its parts), and commands of types that no longer exist (any other "Plotwave.Player.Commands." name),
// which become UnknownCommand placeholders with their id and start time. Any other unknown record is
// skipped and its slot left null. Reading problems are not reported; a file that cannot be read gives
// null. LoadChapter and LoadScene2DData fetch the file through the current resource provider first.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "storage/BinarySerializer.h"
#include "storage/Record.h"
#include "story/Chapter.h"
#include "story/Scene2DData.h"
#include "story/StoryRecords.h"

namespace plotwave::story {

class StoryFileLoader {
public:
    // The chapter of a chapter file's bytes; null for no bytes or an unreadable file.
    static std::shared_ptr<Chapter> ReadChapter(std::span<const uint8_t> bytes);
    // The scene data of a scene file's bytes; the old root name "Plotwave.Player.StoryHost.Scene2DData"
    // is read as Scene2DData.
    static std::shared_ptr<Scene2DData> ReadScene2DData(std::span<const uint8_t> bytes);

    // The resolvers the two reads use (for stored names the registry does not know).
    static std::shared_ptr<storage::Record> ResolveChapterType(std::string_view storedName);
    static std::shared_ptr<storage::Record> ResolveSceneType(std::string_view storedName);

    // --- Through the current resource provider ------------------------------------------------------------------
    // Each calls onResult exactly once, at once or in a later frame, with null for a missing, unreadable or
    // malformed file.

    static void LoadChapter(std::string_view path, std::function<void(std::shared_ptr<Chapter>)> onResult);
    static void LoadScene2DData(std::string_view path, std::function<void(std::shared_ptr<Scene2DData>)> onResult);

    // The general form: the root record of the file as a T, with `typeResolver` for unknown stored names.
    template <class T>
    static void ReadBin(std::string_view path, std::function<void(std::shared_ptr<T>)> onResult,
                        storage::TypeResolver typeResolver) {
        RegisterStoryRecords();
        LoadBytes(path, [onResult = std::move(onResult), typeResolver = std::move(typeResolver)](
                            std::span<const uint8_t> bytes) -> Delivery {
            std::shared_ptr<T> value;
            if (!bytes.empty()) {
                storage::BinaryReadOptions options;
                options.typeResolver = typeResolver;
                value = ReadGuarded<T>(bytes, options);
            }
            return [onResult, value = std::move(value)]() mutable {
                if (onResult) onResult(std::move(value));
            };
        });
    }

private:
    // Hands the value read on to the caller.
    using Delivery = std::function<void()>;
    // `read` gets the first `size` bytes the provider delivered (empty for nothing); the bytes are released
    // (the provider's dispose action) as soon as it returns, and only then does its delivery run, so the
    // caller's callback never holds the provider's buffer.
    static void LoadBytes(std::string_view path, std::function<Delivery(std::span<const uint8_t>)> read);
    template <class T>
    static std::shared_ptr<T> ReadGuarded(std::span<const uint8_t> bytes, const storage::BinaryReadOptions& options) {
        try {
            return storage::BinarySerializer::Deserialize<T>(bytes, options);
        } catch (...) {
            return nullptr;  // out of memory on a hostile file: reported as unreadable
        }
    }
};

}  // namespace plotwave::story
