#pragma once
// PNG files of RGBA8 pixels stored bottom row first (the renderer's row order).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace plotwave::platform {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4, bottom row first
};

// Writes the image (top row first in the file, as PNG viewers expect); false with `error` set.
[[nodiscard]] bool WritePng(const std::filesystem::path& path, const RgbaImage& image, std::string* error = nullptr);
// Reads any PNG as RGBA8; false with `error` set on a missing or malformed file.
bool ReadPng(const std::filesystem::path& path, RgbaImage& image, std::string* error = nullptr);

}  // namespace plotwave::platform
