#pragma once
// MemoryProvider: a resource provider over files held in memory, recording every name asked for; pictures can be
// held back until Deliver, as a slow provider would.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/ResourceProvider.h"

namespace plotwave::scene2d::test {

class MemoryProvider : public resources::ResourceProvider {
public:
    std::map<std::string, resources::ByteArray> files;
    std::vector<std::string> requested;
    bool deferPictures = false;  // pictures arrive at Deliver
    std::vector<std::function<void()>> pending;
    void LoadDataImplementation(const std::string& name, resources::OnBytes onLoaded) override {
        requested.push_back(name);
        auto it = files.find(name);
        std::optional<resources::ByteArray> bytes;
        if (it != files.end()) bytes = it->second;
        if (deferPictures && name.ends_with(".png")) {
            pending.push_back([onLoaded, bytes] { onLoaded(bytes); });
            return;
        }
        onLoaded(std::move(bytes));
    }
    void Deliver() {
        auto calls = std::move(pending);
        for (auto& call : calls) call();
    }
    void Put(const std::string& name, std::string_view text) { files[name] = resources::ByteArray(text.begin(), text.end()); }
};

}  // namespace plotwave::scene2d::test
