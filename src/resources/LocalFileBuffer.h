#pragma once
// The bytes of one cache file. Files of up to 4 MiB are read into one shared array that is reused from read to
// read, so most reads allocate nothing; a read made while that array is held (a receiver still inside its
// callback) or a longer file gets a private array instead. Main thread only.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace plotwave::resources {

class LocalFileBuffer {
public:
    static constexpr size_t MaxPooledLength = 4194304;  // 4 MiB
    static constexpr size_t MinPooledSize = 1048576;    // 1 MiB
    static constexpr size_t PooledSizeStep = 1048576;   // 1 MiB

    // A buffer for `length` bytes; a negative length gives an empty buffer. Contents are not initialised.
    explicit LocalFileBuffer(long long length);
    ~LocalFileBuffer() { Release(); }
    LocalFileBuffer(LocalFileBuffer&& other) noexcept;
    LocalFileBuffer& operator=(LocalFileBuffer&& other) noexcept;
    LocalFileBuffer(const LocalFileBuffer&) = delete;
    LocalFileBuffer& operator=(const LocalFileBuffer&) = delete;

    // The whole file, or none when it is missing, cannot be read, or yields fewer bytes than its size said.
    static std::optional<LocalFileBuffer> Open(const std::filesystem::path& path);

    std::uint8_t* Data() const { return data_; }
    size_t Length() const { return length_; }      // valid bytes
    size_t Capacity() const { return capacity_; }  // may be more than Length for the shared array
    bool OwnsShared() const { return ownsShared_; }

    // Gives the shared array back (or drops the private one). Releasing again does nothing.
    void Release();

    // Frees the shared array unless a buffer holds it (low memory); the next pooled read makes a new one.
    static void DropShared();

    // For tests and diagnostics.
    static size_t SharedCapacity();
    static bool SharedInUse();

private:
    std::uint8_t* data_ = nullptr;
    size_t length_ = 0;
    size_t capacity_ = 0;
    bool ownsShared_ = false;
    std::unique_ptr<std::uint8_t[]> private_;
};

}  // namespace plotwave::resources
