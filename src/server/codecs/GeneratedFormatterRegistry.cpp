#include "server/codecs/GeneratedFormatterRegistry.h"

#include <unordered_map>

namespace plotwave::server {
namespace {

static_assert(RegisteredWireTypes::size == GeneratedFormatterRegistry::Capacity);

const std::unordered_map<std::type_index, size_t>& Table() {
    static const auto table = [] {
        std::unordered_map<std::type_index, size_t> built;
        built.reserve(GeneratedFormatterRegistry::Capacity);
        size_t index = 0;
        [&]<class... T>(WireTypeList<T...>) { (built.emplace(std::type_index(typeid(T)), index++), ...); }(
            RegisteredWireTypes{});
        return built;
    }();
    return table;
}

}  // namespace

std::optional<size_t> GeneratedFormatterRegistry::IndexOf(std::type_index type) {
    const auto& table = Table();
    auto found = table.find(type);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

const std::vector<std::string>& GeneratedFormatterRegistry::TypeNames() {
    static const auto names = []<class... T>(WireTypeList<T...>) {
        return std::vector<std::string>{TypeName<T>()...};
    }(RegisteredWireTypes{});
    return names;
}

}  // namespace plotwave::server
