#pragma once
// The bytes of one cache file. Files of up to 4 MiB are read into one shared array that is reused from read to
// read, so most reads allocate nothing; a read made while that array is held (a receiver still inside its
// callback) or a longer file gets a private array instead. Main thread only.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace plotwave::resources {

class LocalFileBuffer {
public:
    static constexpr size_t MaxPooledLength = 4194304;  // 4 MiB
    static constexpr size_t MinPooledSize = 1048576;    // 1 MiB
    static constexpr size_t PooledSizeStep = 1048576;   // 1 MiB

    // A buffer for `length` bytes; a negative length gives an empty buffer.
    explicit LocalFileBuffer(long long length);
    ~LocalFileBuffer() { Release(); }
    LocalFileBuffer(LocalFileBuffer&& other) noexcept;
    LocalFileBuffer& operator=(LocalFileBuffer&& other) noexcept;
    LocalFileBuffer(const LocalFileBuffer&) = delete;
    LocalFileBuffer& operator=(const LocalFileBuffer&) = delete;

    // The whole file, or none when it is missing, cannot be read, or yields fewer bytes than its size said.
    static std::optional<LocalFileBuffer> Open(const std::filesystem::path& path);

    // The array holding the bytes: its first Length() bytes are the file; the shared array may be longer.
    // Never null while the buffer is unreleased (an empty file has an empty array).
    std::vector<std::uint8_t>* Array() const { return array_; }
    std::uint8_t* Data() const { return array_ != nullptr ? array_->data() : nullptr; }
    size_t Length() const { return length_; }
    size_t Capacity() const { return array_ != nullptr ? array_->size() : 0; }
    bool OwnsShared() const { return ownsShared_; }

    // Gives the shared array back (or drops the private one). Releasing again does nothing.
    void Release();

    // Frees the shared array unless a buffer holds it (low memory); the next pooled read makes a new one.
    static void DropShared();

    // For tests and diagnostics.
    static size_t SharedCapacity();
    static bool SharedInUse();

private:
    void TakeFrom(LocalFileBuffer& other) noexcept;

    std::vector<std::uint8_t>* array_ = nullptr;  // the shared array or `private_`
    size_t length_ = 0;
    bool ownsShared_ = false;
    std::vector<std::uint8_t> private_;
};

}  // namespace plotwave::resources
