#include "platform/codec/ZipArchive.h"

#include <zip.h>

#include <filesystem>

namespace plotwave::platform {

namespace {

void SetError(std::string* out, std::string text) {
    if (out) *out = std::move(text);
}

std::string ErrorText(zip_error_t* error) { return zip_error_strerror(error); }

std::string ErrorCodeText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

std::unique_ptr<ZipArchive> ZipArchive::Open(const std::string& path, std::string* error) {
    // libzip reads an empty file as an empty archive; it is not one.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0) {
        SetError(error, "Not a zip archive");
        return nullptr;
    }
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive) {
        SetError(error, ErrorCodeText(code));
        return nullptr;
    }
    std::unique_ptr<ZipArchive> result(new ZipArchive());
    result->archive_ = archive;
    if (!result->Index(error)) return nullptr;
    return result;
}

std::unique_ptr<ZipArchive> ZipArchive::OpenMemory(std::vector<std::uint8_t> bytes, std::string* error) {
    if (bytes.empty()) {
        SetError(error, "Not a zip archive");
        return nullptr;
    }
    std::unique_ptr<ZipArchive> result(new ZipArchive());
    result->memory_ = std::move(bytes);
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* source = zip_source_buffer_create(result->memory_.data(), result->memory_.size(), 0, &zerror);
    if (!source) {
        SetError(error, ErrorText(&zerror));
        zip_error_fini(&zerror);
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &zerror);
    if (!archive) {
        SetError(error, ErrorText(&zerror));
        zip_source_free(source);
        zip_error_fini(&zerror);
        return nullptr;
    }
    zip_error_fini(&zerror);
    result->archive_ = archive;
    if (!result->Index(error)) return nullptr;
    return result;
}

ZipArchive::~ZipArchive() {
    if (archive_) zip_discard(static_cast<zip_t*>(archive_));
}

bool ZipArchive::Index(std::string* error) {
    auto* archive = static_cast<zip_t*>(archive_);
    zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0) {
        SetError(error, "cannot count the entries");
        return false;
    }
    entries_.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME) || stat.name == nullptr)
            continue;
        Entry entry;
        entry.name = stat.name;
        entry.index = static_cast<std::uint64_t>(i);
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        entry.isFolder = !entry.name.empty() && entry.name.back() == '/';
        entries_.push_back(std::move(entry));
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> ZipArchive::Extract(const Entry& entry, std::string* error,
                                                             std::uint64_t maxBytes) const {
    if (entry.size > maxBytes) {
        SetError(error, "entry '" + entry.name + "' declares " + std::to_string(entry.size) +
                            " bytes, more than the limit of " + std::to_string(maxBytes));
        return std::nullopt;
    }
    auto* archive = static_cast<zip_t*>(archive_);
    zip_file_t* file = zip_fopen_index(archive, entry.index, 0);
    if (!file) {
        SetError(error, ErrorText(zip_get_error(archive)));
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entry.size));
    std::uint64_t done = 0;
    bool ok = true;
    while (done < entry.size) {
        zip_int64_t got = zip_fread(file, bytes.data() + done, entry.size - done);
        if (got <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::uint64_t>(got);
    }
    if (ok) {
        // The entry must end exactly at its declared size; reading on also lets the library check the CRC.
        std::uint8_t extra = 0;
        zip_int64_t more = zip_fread(file, &extra, 1);
        if (more != 0) ok = false;
    }
    std::string message = ok ? std::string() : ErrorText(zip_file_get_error(file));
    zip_fclose(file);
    if (!ok) {
        SetError(error, "entry '" + entry.name + "' is damaged: " + message);
        return std::nullopt;
    }
    return bytes;
}

}  // namespace plotwave::platform
