#include "platform/skeleton/spine/SpineAtlas.h"

#include <charconv>
#include <cstdint>

#include "platform/core/Log.h"

namespace plotwave::platform::spine {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// "a, b[, c, d]" as up to four integers; false when a part is not a number within ±1e6.
bool ReadInts(std::string_view value, int* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const size_t comma = value.find(',');
        std::string_view part = Trim(value.substr(0, comma));
        int parsed = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), parsed);
        if (ec != std::errc() || end != part.data() + part.size() || parsed < -1000000 || parsed > 1000000) {
            return false;
        }
        out[i] = parsed;
        if (comma == std::string_view::npos) return i + 1 == count;
        value.remove_prefix(comma + 1);
    }
    return true;
}

bool Refuse(const std::string& why) {
    Log::Warning("Spine: atlas refused: " + why);
    return false;
}

}  // namespace

std::string PageStem(std::string_view pageName) {
    const size_t slash = pageName.find_last_of("/\\");
    if (slash != std::string_view::npos) pageName.remove_prefix(slash + 1);
    const size_t dot = pageName.rfind('.');
    if (dot != std::string_view::npos && dot > 0) pageName = pageName.substr(0, dot);
    return std::string(pageName);
}

std::shared_ptr<SpineAtlas> SpineAtlas::Parse(std::string_view text,
                                              const std::vector<std::shared_ptr<Texture2D>>& textures,
                                              const Material& materialTemplate) {
    if (text.size() > kMaxAtlasBytes) {
        Refuse("the text is longer than " + std::to_string(kMaxAtlasBytes) + " bytes");
        return nullptr;
    }
    auto atlas = std::make_shared<SpineAtlas>();
    bool expectPage = true;
    AtlasRegion* region = nullptr;
    size_t lineNumber = 0;
    auto fail = [&](std::string_view what) {
        Refuse(std::string(what) + " at line " + std::to_string(lineNumber));
        return nullptr;
    };
    while (!text.empty()) {
        const size_t feed = text.find('\n');
        std::string_view raw = text.substr(0, feed);
        text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
        ++lineNumber;
        const bool indented = !raw.empty() && (raw.front() == ' ' || raw.front() == '\t');
        std::string_view line = Trim(raw);
        if (line.empty()) {
            expectPage = true;
            region = nullptr;
            continue;
        }
        const size_t colon = line.find(':');
        if (expectPage) {
            AtlasPage& page = atlas->pages_.emplace_back();
            page.name = std::string(line);
            expectPage = false;
            continue;
        }
        if (atlas->pages_.empty()) return fail("a region before any page");
        if (colon == std::string_view::npos) {
            if (indented) return fail("an indented line without a value");
            if (atlas->regions_.size() >= kMaxAtlasRegions) return fail("too many regions");
            region = &atlas->regions_.emplace_back();
            region->name = std::string(line);
            region->page = atlas->pages_.size() - 1;
            continue;
        }
        const std::string_view key = Trim(line.substr(0, colon));
        const std::string_view value = Trim(line.substr(colon + 1));
        int v[4] = {0, 0, 0, 0};
        if (!region) {  // a page attribute
            AtlasPage& page = atlas->pages_.back();
            if (key == "size") {
                if (!ReadInts(value, v, 2) || v[0] < 0 || v[1] < 0) return fail("a bad page size");
                page.width = v[0];
                page.height = v[1];
            }
            continue;  // format, filter, repeat, pma: the renderer's defaults serve
        }
        if (key == "rotate") {
            region->rotate = value == "true" || value == "90";
        } else if (key == "xy") {
            if (!ReadInts(value, v, 2)) return fail("a bad region position");
            region->x = v[0];
            region->y = v[1];
        } else if (key == "size") {
            if (!ReadInts(value, v, 2) || v[0] < 0 || v[1] < 0) return fail("a bad region size");
            region->width = v[0];
            region->height = v[1];
        } else if (key == "bounds") {
            if (!ReadInts(value, v, 4) || v[2] < 0 || v[3] < 0) return fail("bad region bounds");
            region->x = v[0];
            region->y = v[1];
            region->width = v[2];
            region->height = v[3];
        } else if (key == "orig") {
            if (!ReadInts(value, v, 2) || v[0] < 0 || v[1] < 0) return fail("a bad original size");
            region->originalWidth = v[0];
            region->originalHeight = v[1];
        } else if (key == "offset") {
            if (!ReadInts(value, v, 2)) return fail("a bad region offset");
            region->offsetX = v[0];
            region->offsetY = v[1];
        } else if (key == "offsets") {
            if (!ReadInts(value, v, 4) || v[2] < 0 || v[3] < 0) return fail("bad region offsets");
            region->offsetX = v[0];
            region->offsetY = v[1];
            region->originalWidth = v[2];
            region->originalHeight = v[3];
        } else if (key == "index") {
            if (!ReadInts(value, v, 1)) return fail("a bad region index");
            region->index = v[0];
        }
    }

    // Textures, materials and texture coordinates.
    for (AtlasPage& page : atlas->pages_) {
        const std::string stem = PageStem(page.name);
        for (const auto& texture : textures) {
            if (texture && texture->Name() == stem) {
                page.texture = texture;
                break;
            }
        }
        if (!page.texture) {
            Log::Warning("Spine: atlas page '" + page.name + "' has no texture; it draws with a placeholder");
            page.texture = Texture2D::Solid(2, 2, 255, 255, 255, 255);
            page.texture->SetName(stem);
        }
        if (page.width <= 0 || page.height <= 0) {
            page.width = page.texture->Width();
            page.height = page.texture->Height();
        }
        page.material = std::make_shared<Material>(materialTemplate);
        page.material->name = stem;
        page.material->SetMainTexture(page.texture);
    }
    for (AtlasRegion& r : atlas->regions_) {
        const AtlasPage& page = atlas->pages_[r.page];
        if (r.originalWidth == 0 && r.originalHeight == 0) {
            r.originalWidth = r.width;
            r.originalHeight = r.height;
        }
        const float w = static_cast<float>(page.width), h = static_cast<float>(page.height);
        const int packedW = r.rotate ? r.height : r.width;  // the rectangle as it lies in the page
        const int packedH = r.rotate ? r.width : r.height;
        r.u = static_cast<float>(r.x) / w;
        r.u2 = static_cast<float>(r.x + packedW) / w;
        r.v = 1.0f - static_cast<float>(r.y) / h;
        r.v2 = 1.0f - static_cast<float>(r.y + packedH) / h;
    }
    return atlas;
}

const AtlasRegion* SpineAtlas::FindRegion(std::string_view name) const {
    for (const AtlasRegion& r : regions_) {
        if (r.name == name) return &r;
    }
    return nullptr;
}

std::vector<std::shared_ptr<Material>> SpineAtlas::Materials() const {
    std::vector<std::shared_ptr<Material>> out;
    out.reserve(pages_.size());
    for (const AtlasPage& page : pages_) out.push_back(page.material);
    return out;
}

}  // namespace plotwave::platform::spine
