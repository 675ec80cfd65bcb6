#pragma once
// Wire records to and from JSON, through MessagePack: a JSON value is packed (nlohmann's shortest forms) and read
// by our own wire codec, so a fixture is checked by exactly the rules the client's answers are read by.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/codecs/GeneratedFormatterRegistry.h"

namespace plotwave::tools::sim {

// Reads `json` as a T; false with the codec's text in `error` when it does not fit T's wire form or is null.
template <class T>
bool FromWireJson(const nlohmann::json& json, T& out, std::string& error) {
    std::vector<std::uint8_t> bytes = nlohmann::json::to_msgpack(json);
    server::Decoded<T> decoded = server::Deserialize<T>(bytes);
    if (!decoded.ok) {
        error = decoded.error;
        return false;
    }
    if (!decoded.value) {
        error = "null where " + server::TypeName<T>() + " belongs";
        return false;
    }
    out = std::move(*decoded.value);
    return true;
}

// The JSON of a wire value as our codec encodes it.
template <class T>
nlohmann::json ToWireJson(const T& value) {
    return nlohmann::json::from_msgpack(server::Encode(value));
}

}  // namespace plotwave::tools::sim
