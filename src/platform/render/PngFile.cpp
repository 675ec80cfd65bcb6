#include "platform/render/PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace plotwave::platform {

namespace {
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
}  // namespace

bool WritePng(const std::filesystem::path& path, const RgbaImage& image, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (image.width < 1 || image.height < 1 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return fail("image size does not match its pixels");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // A negative row stride writes the rows bottom-up, turning our bottom-first rows the right way up.
    const png_int_32 stride = -static_cast<png_int_32>(image.width * 4);
    std::string temp = path.string() + ".tmp";
    if (!png_image_write_to_file(&png, temp.c_str(), 0, image.pixels.data(), stride, nullptr)) {
        std::remove(temp.c_str());
        return fail("could not write '" + path.string() + "': " + png.message);
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) return fail("could not move '" + temp + "' into place: " + ec.message());
    return true;
}

bool ReadPng(const std::filesystem::path& path, RgbaImage& image, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.string().c_str())) {
        if (error) *error = "could not read '" + path.string() + "': " + png.message;
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    if (png.width > 16384 || png.height > 16384) {
        png_image_free(&png);
        if (error) *error = "'" + path.string() + "' is larger than 16384 pixels on a side";
        return false;
    }
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    const png_int_32 stride = -static_cast<png_int_32>(png.width * 4);
    if (!png_image_finish_read(&png, nullptr, pixels.data(), stride, nullptr)) {
        if (error) *error = "could not decode '" + path.string() + "': " + png.message;
        png_image_free(&png);
        return false;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels = std::move(pixels);
    return true;
}

}  // namespace plotwave::platform
