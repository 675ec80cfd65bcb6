// StoryFileLoader: the reads through the current resource provider.

#include <algorithm>

#include "resources/ResourceProvider.h"
#include "story/StoryFileLoader.h"
#include "story/StoryRecords.h"

namespace plotwave::story {

void StoryFileLoader::LoadBytes(std::string_view path, std::function<Delivery(std::span<const uint8_t>)> read) {
    auto once = std::make_shared<bool>(false);
    resources::ResourceProvider::LoadData(
        path, resources::OnSizedBytes([read = std::move(read), once](resources::ByteArray* bytes, size_t size,
                                                                     resources::DisposeAction dispose) {
            if (*once) return;  // a provider that reports twice is not followed a second time
            *once = true;
            Delivery deliver;
            {
                // Released when the read is done, also when it throws.
                struct Release {
                    resources::DisposeAction dispose;
                    ~Release() {
                        if (dispose) dispose();
                    }
                } release{std::move(dispose)};
                std::span<const uint8_t> view;
                if (bytes) view = std::span<const uint8_t>(bytes->data(), std::min(size, bytes->size()));
                if (read) deliver = read(view);
            }
            if (deliver) deliver();
        }));
}

void StoryFileLoader::LoadChapter(std::string_view path, std::function<void(std::shared_ptr<Chapter>)> onResult) {
    LoadBytes(path, [onResult = std::move(onResult)](std::span<const uint8_t> bytes) -> Delivery {
        std::shared_ptr<Chapter> chapter;
        try {
            chapter = ReadChapter(bytes);
        } catch (...) {
        }
        return [onResult, chapter = std::move(chapter)]() mutable {
            if (onResult) onResult(std::move(chapter));
        };
    });
}

void StoryFileLoader::LoadScene2DData(std::string_view path,
                                      std::function<void(std::shared_ptr<Scene2DData>)> onResult) {
    LoadBytes(path, [onResult = std::move(onResult)](std::span<const uint8_t> bytes) -> Delivery {
        std::shared_ptr<Scene2DData> scene;
        try {
            scene = ReadScene2DData(bytes);
        } catch (...) {
        }
        return [onResult, scene = std::move(scene)]() mutable {
            if (onResult) onResult(std::move(scene));
        };
    });
}

}  // namespace plotwave::story
