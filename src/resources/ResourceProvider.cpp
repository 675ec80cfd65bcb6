#include "resources/ResourceProvider.h"

#include "platform/codec/ByteOrder.h"
#include "platform/text/Utf8.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace plotwave::resources {

namespace {

// --- Text decoding ---------------------------------------------------------------------------------------------

std::string Utf8(std::span<const std::uint8_t> b) {
    return platform::SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

// Pads a payload whose length is not a whole number of `unit`-byte code units with zero bytes: the trailing zeros
// that were dropped belonged to that unit.
std::vector<std::uint8_t> Padded(std::span<const std::uint8_t> b, std::size_t unit) {
    std::vector<std::uint8_t> out(b.begin(), b.end());
    if (out.size() % unit) out.resize(out.size() + unit - out.size() % unit, 0);
    return out;
}

std::string Utf16(std::span<const std::uint8_t> payload, bool bigEndian) {
    auto b = Padded(payload, 2);
    std::u16string units;
    units.reserve(b.size() / 2);
    for (std::size_t i = 0; i < b.size(); i += 2)
        units.push_back(static_cast<char16_t>(bigEndian ? platform::LoadBe16(&b[i]) : platform::LoadLe16(&b[i])));
    return platform::Utf16ToUtf8(units);
}

std::string Utf32Le(std::span<const std::uint8_t> payload) {
    auto b = Padded(payload, 4);
    std::string out;
    out.reserve(b.size());
    for (std::size_t i = 0; i < b.size(); i += 4)
        platform::AppendUtf8(out, platform::LoadLe32(&b[i]));
    return out;
}

// A reader that recognises byte-order marks; UTF-8 when there is none.
std::string ReadWithMarks(std::span<const std::uint8_t> b) {
    if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        if (b.size() >= 4 && b[2] == 0 && b[3] == 0) return Utf32Le(b.subspan(4));
        return Utf16(b.subspan(2), false);
    }
    if (b.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) return Utf16(b.subspan(2), true);
    if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return Utf8(b.subspan(3));
    return Utf8(b);
}

}  // namespace

// --- Current provider and front ----------------------------------------------------------------------------------

void ResourceProvider::LoadData(std::string_view name, OnBytes onLoaded) {
    auto provider = Current();
    LoadData(provider.get(), name, std::move(onLoaded));
}

void ResourceProvider::LoadData(ResourceProvider* provider, std::string_view name, OnBytes onLoaded) {
    if (!provider || name.empty()) {
        onLoaded(std::nullopt);
        return;
    }
    provider->LoadDataImplementation(std::string(name), OnSizedBytes(
        [onLoaded = std::move(onLoaded)](ByteArray* bytes, std::size_t size, DisposeAction dispose) {
            if (!bytes) {
                if (dispose) dispose();
                onLoaded(std::nullopt);
                return;
            }
            std::size_t n = std::min(size, bytes->size());
            ByteArray exact;
            if (!dispose && n == bytes->size()) {
                exact = std::move(*bytes);  // ours to take: no copy
            } else {
                exact.assign(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(n));
            }
            if (dispose) dispose();
            onLoaded(std::move(exact));
        }));
}

void ResourceProvider::LoadData(std::string_view name, OnSizedBytes onLoaded) {
    auto provider = Current();
    LoadData(provider.get(), name, std::move(onLoaded));
}

void ResourceProvider::LoadData(ResourceProvider* provider, std::string_view name, OnSizedBytes onLoaded) {
    if (!provider || name.empty()) {
        onLoaded(nullptr, 0, nullptr);
        return;
    }
    provider->LoadDataImplementation(std::string(name), std::move(onLoaded));
}

void ResourceProvider::LoadText(std::string_view name, OnText onLoaded) {
    auto provider = Current();
    LoadText(provider.get(), name, std::move(onLoaded));
}

void ResourceProvider::LoadText(ResourceProvider* provider, std::string_view name, OnText onLoaded) {
    LoadData(provider, name, OnSizedBytes(
        [onLoaded = std::move(onLoaded)](ByteArray* bytes, std::size_t size, DisposeAction dispose) {
            std::optional<std::string> text = DecodeText(bytes, size);
            if (dispose) dispose();
            onLoaded(std::move(text));
        }));
}

bool ResourceProvider::TryGetCurrentPath(std::string_view name, std::string& path) {
    path.clear();
    auto provider = Current();
    if (!provider || name.empty()) return false;
    return provider->TryGetPath(std::string(name), path);
}

bool ResourceProvider::List(std::string_view subPath, OnNames onReady, bool fullPaths) {
    auto provider = Current();
    if (!provider) {
        onReady(std::nullopt);
        return false;
    }
    if (!fullPaths || subPath.empty()) return provider->ListImplementation(std::string(subPath), std::move(onReady));
    return provider->ListImplementation(
        std::string(subPath),
        [sub = std::string(subPath), onReady = std::move(onReady)](std::optional<std::vector<std::string>> names) {
            if (names)
                for (auto& name : *names) name = JoinPath(sub, name);
            onReady(std::move(names));
        });
}

std::optional<std::string> ResourceProvider::DecodeText(const ByteArray* bytes, std::size_t size) {
    if (!bytes) return std::nullopt;
    return DecodeText(std::span<const std::uint8_t>(bytes->data(), std::min(bytes->size(), size)));
}

std::string ResourceProvider::DecodeText(std::span<const std::uint8_t> b) {
    std::size_t n = b.size();
    while (n > 0 && b[n - 1] == 0) --n;
    if (n == 0) return {};
    b = b.first(n);
    if (b[0] == 0xEF) {
        if (n >= 3 && b[1] == 0xBB && b[2] == 0xBF) return Utf8(b.subspan(3));
        return ReadWithMarks(b);
    }
    if (b[0] < 0xFE) return Utf8(b);
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return Utf16(b.subspan(2), true);
    return ReadWithMarks(b);
}

// --- Default operations ----------------------------------------------------------------------------------------

void ResourceProvider::LoadDataImplementation(const std::string& name, OnSizedBytes onLoaded) {
    LoadDataImplementation(name, OnBytes([onLoaded = std::move(onLoaded)](std::optional<ByteArray> bytes) {
        if (!bytes) {
            onLoaded(nullptr, 0, nullptr);
            return;
        }
        onLoaded(&*bytes, bytes->size(), nullptr);
    }));
}

bool ResourceProvider::ListImplementation(const std::string&, OnNames onReady) {
    onReady(std::nullopt);
    return false;
}

bool ResourceProvider::TryGetPath(const std::string&, std::string& path) {
    path.clear();
    return false;
}

// --- Names -------------------------------------------------------------------------------------------------------

bool IsContainedName(std::string_view name) {
    if (name.empty()) return false;
    if (name.front() == '/' || name.front() == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // drive-rooted
    if (name.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string JoinPath(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    while (!b.empty() && (b.front() == '/' || b.front() == '\\')) b.remove_prefix(1);
    std::string out(a);
    if (out.back() != '/' && out.back() != '\\') out += '/';
    out += b;
    return out;
}

std::string LowerName(std::string_view name) {
    bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        std::string out(name);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

}  // namespace plotwave::resources
