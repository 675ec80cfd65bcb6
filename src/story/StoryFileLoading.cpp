// StoryFileLoader: the reads through the current resource provider.

#include <algorithm>

#include "resources/ResourceProvider.h"
#include "story/StoryFileLoader.h"
#include "story/StoryRecords.h"

namespace plotwave::story {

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
    LoadBytes(path, [onResult = std::move(onResult)](std::span<const uint8_t> bytes) {
        std::shared_ptr<Chapter> chapter;
        try {
            chapter = ReadChapter(bytes);
        } catch (...) {
        }
        if (onResult) onResult(std::move(chapter));
    });
}

void StoryFileLoader::LoadScene2DData(std::string_view path,
                                      std::function<void(std::shared_ptr<Scene2DData>)> onResult) {
    LoadBytes(path, [onResult = std::move(onResult)](std::span<const uint8_t> bytes) {
        std::shared_ptr<Scene2DData> scene;
        try {
            scene = ReadScene2DData(bytes);
        } catch (...) {
        }
        if (onResult) onResult(std::move(scene));
    });
}

}  // namespace plotwave::story
