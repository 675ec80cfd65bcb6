#include "resources/LocalFileBuffer.h"

#include <cstdio>
#include <new>
#include <system_error>
#include <utility>

namespace plotwave::resources {

namespace {

// The one shared read array: lives for the whole run once made, grows in 1 MiB steps up to 4 MiB.
struct SharedArray {
    std::unique_ptr<std::uint8_t[]> bytes;
    size_t capacity = 0;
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

LocalFileBuffer::LocalFileBuffer(long long length) {
    if (length <= 0) return;
    const size_t n = static_cast<size_t>(length);
    SharedArray& shared = Shared();
    if (n > MaxPooledLength || shared.inUse) {
        private_ = std::make_unique_for_overwrite<std::uint8_t[]>(n);
        data_ = private_.get();
        capacity_ = n;
    } else {
        if (!(shared.bytes && shared.capacity > n)) {
            const size_t size = n <= MinPooledSize ? MinPooledSize : (n + PooledSizeStep - 1) / PooledSizeStep * PooledSizeStep;
            shared.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
            shared.capacity = size;
        }
        shared.inUse = true;
        ownsShared_ = true;
        data_ = shared.bytes.get();
        capacity_ = shared.capacity;
    }
    length_ = n;
}

LocalFileBuffer::LocalFileBuffer(LocalFileBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      length_(std::exchange(other.length_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      ownsShared_(std::exchange(other.ownsShared_, false)),
      private_(std::move(other.private_)) {}

LocalFileBuffer& LocalFileBuffer::operator=(LocalFileBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        length_ = std::exchange(other.length_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        ownsShared_ = std::exchange(other.ownsShared_, false);
        private_ = std::move(other.private_);
    }
    return *this;
}

void LocalFileBuffer::Release() {
    if (ownsShared_) {
        Shared().inUse = false;
        ownsShared_ = false;
    }
    private_.reset();
    data_ = nullptr;
    length_ = 0;
    capacity_ = 0;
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
            const size_t got = std::fread(buffer.data_ + filled, 1, buffer.length_ - filled, file.get());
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
    shared.bytes.reset();
    shared.capacity = 0;
}

size_t LocalFileBuffer::SharedCapacity() { return Shared().capacity; }

bool LocalFileBuffer::SharedInUse() { return Shared().inUse; }

}  // namespace plotwave::resources
