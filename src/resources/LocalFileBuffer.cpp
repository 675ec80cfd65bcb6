#include "resources/LocalFileBuffer.h"

#include <cstdio>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

namespace plotwave::resources {

namespace {

// The one shared read array: lives for the whole run once made, grows in 1 MiB steps up to 4 MiB.
struct SharedArray {
    std::vector<std::uint8_t> bytes;
    bool inUse = false;
};

SharedArray& Shared() {
    static SharedArray shared;
    return shared;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

LocalFileBuffer::LocalFileBuffer(long long length) : array_(&private_) {
    if (length <= 0) return;
    const size_t n = static_cast<size_t>(length);
    SharedArray& shared = Shared();
    if (n > MaxPooledLength || shared.inUse) {
        private_.resize(n);
    } else {
        if (shared.bytes.size() <= n) {
            const size_t size = n <= MinPooledSize ? MinPooledSize : (n + PooledSizeStep - 1) / PooledSizeStep * PooledSizeStep;
            std::vector<std::uint8_t> larger(size);  // made before the old one goes: a new array, as a test can see
            shared.bytes.swap(larger);
        }
        shared.inUse = true;
        ownsShared_ = true;
        array_ = &shared.bytes;
    }
    length_ = n;
}

void LocalFileBuffer::TakeFrom(LocalFileBuffer& other) noexcept {
    ownsShared_ = std::exchange(other.ownsShared_, false);
    length_ = std::exchange(other.length_, 0);
    private_ = std::move(other.private_);
    other.private_.clear();
    array_ = other.array_ == &other.private_ ? &private_ : other.array_;
    other.array_ = nullptr;
}

LocalFileBuffer::LocalFileBuffer(LocalFileBuffer&& other) noexcept { TakeFrom(other); }

LocalFileBuffer& LocalFileBuffer::operator=(LocalFileBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        TakeFrom(other);
    }
    return *this;
}

void LocalFileBuffer::Release() {
    if (ownsShared_) {
        Shared().inUse = false;
        ownsShared_ = false;
    }
    private_ = {};
    array_ = nullptr;
    length_ = 0;
}

std::optional<LocalFileBuffer> LocalFileBuffer::Open(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    try {
        LocalFileBuffer buffer(static_cast<long long>(size));
        size_t filled = 0;
        while (filled < buffer.length_) {
            const size_t got = std::fread(buffer.Data() + filled, 1, buffer.length_ - filled, file.get());
            if (got == 0) break;
            filled += got;
        }
        // A file that shrank since its size was taken would leave stale bytes of an earlier read at the end.
        if (filled != buffer.length_ || std::ferror(file.get())) return std::nullopt;
        return buffer;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

void LocalFileBuffer::DropShared() {
    SharedArray& shared = Shared();
    if (shared.inUse) return;
    shared.bytes = {};
}

size_t LocalFileBuffer::SharedCapacity() { return Shared().bytes.size(); }

bool LocalFileBuffer::SharedInUse() { return Shared().inUse; }

}  // namespace plotwave::resources
