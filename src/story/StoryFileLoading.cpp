// StoryFileLoader: the reads through the current resource provider.

#include <algorithm>

#include "resources/ResourceProvider.h"
#include "story/StoryFileLoader.h"
#include "story/StoryRecords.h"

namespace plotwave::story {

namespace {

// Fetches `path` through the current provider and reads it with `read`; the provider's bytes are handed back
// (its dispose action) before `onResult` hears of the record, which may start a whole chapter. Once only.
template <class T, class Read>
void LoadRecord(std::string_view path, Read read, std::function<void(std::shared_ptr<T>)> onResult) {
    auto once = std::make_shared<bool>(false);
    resources::ResourceProvider::LoadData(
        path, resources::OnSizedBytes([read = std::move(read), onResult = std::move(onResult), once](
                                          resources::ByteArray* bytes, size_t size, resources::DisposeAction dispose) {
            if (*once) return;  // a provider that reports twice is not followed a second time
            *once = true;
            std::shared_ptr<T> value;
            {
                struct Release {
                    resources::DisposeAction dispose;
                    ~Release() {
                        if (dispose) dispose();
                    }
                } release{std::move(dispose)};
                std::span<const uint8_t> view;
                if (bytes) view = std::span<const uint8_t>(bytes->data(), std::min(size, bytes->size()));
                try {
                    value = read(view);
                } catch (...) {
                    value.reset();
                }
            }
            if (onResult) onResult(std::move(value));
        }));
}

}  // namespace

void StoryFileLoader::LoadBytes(std::string_view path, std::function<void(std::span<const uint8_t>)> onBytes) {
    auto once = std::make_shared<bool>(false);
    resources::ResourceProvider::LoadData(
        path, resources::OnSizedBytes([onBytes = std::move(onBytes), once](resources::ByteArray* bytes, size_t size,
                                                                           resources::DisposeAction dispose) {
            if (*once) return;  // a provider that reports twice is not followed a second time
            *once = true;
            struct Release {
                resources::DisposeAction dispose;
                ~Release() {
                    if (dispose) dispose();
                }
            } release{std::move(dispose)};
            std::span<const uint8_t> view;
            if (bytes) view = std::span<const uint8_t>(bytes->data(), std::min(size, bytes->size()));
            if (onBytes) onBytes(view);
        }));
}

void StoryFileLoader::LoadChapter(std::string_view path, std::function<void(std::shared_ptr<Chapter>)> onResult) {
    LoadRecord<Chapter>(path, [](std::span<const uint8_t> bytes) { return ReadChapter(bytes); }, std::move(onResult));
}

void StoryFileLoader::LoadScene2DData(std::string_view path,
                                      std::function<void(std::shared_ptr<Scene2DData>)> onResult) {
    LoadRecord<Scene2DData>(path, [](std::span<const uint8_t> bytes) { return ReadScene2DData(bytes); },
                            std::move(onResult));
}

}  // namespace plotwave::story
