#pragma once
// BinarySerializer: record trees to and from the local container format.
//
// Container: "TBSD", version byte (2), compression byte, int32 rawLength, int32 crc (CRC-32 of the body),
// then the body (as is, a zlib stream or a raw DEFLATE stream). Body: class table (int32 count; per
// class its stored name, a member-count byte and the member names in value order), string pool (int32
// count, strings), then the root value (one tag byte and its payload; see BinaryValueTag).
//
// Reading never throws and never crashes on bad bytes: problems go to `onError` as text, unknown
// members and types are skipped, and a body that cannot be read on gives no value.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "storage/Record.h"

namespace plotwave::storage {

enum class BinaryCompression : uint8_t { None = 0, Zlib = 1, Deflate = 2 };

struct BinaryWriteOptions {
    bool enumsAsStrings = false;  // enumeration values as their names instead of integers
    BinaryCompression compression = BinaryCompression::Zlib;
};

struct BinaryReadOptions {
    // Consulted for a stored type name the registry does not know: a returned record receives the
    // stored members by name; null skips the record silently.
    TypeResolver typeResolver;
    ErrorSink onError;  // every read problem; without it problems are dropped
};

// One class-table entry.
struct BinaryClassInfo {
    uint8_t id = 0;
    std::string name;
    std::vector<std::string> members;
};

// The stored tree without types (the untyped read).
struct BinaryValue {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"  // a scoped enumerator hides nothing; GCC warns of storage::Text anyway
    enum class Kind : uint8_t { Absent, Int, Float, Text, List, Dictionary, Record };
#pragma GCC diagnostic pop
    Kind kind = Kind::Absent;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string text;                // Text; Record: the stored type name
    std::vector<std::string> names;  // Record: member names
    std::vector<BinaryValue> items;  // List: elements; Dictionary: key, value, key, value...; Record: values

    // Record: the member of that name; Dictionary: the value under a text key. Null when missing.
    const BinaryValue* Get(std::string_view name) const;
};

// Largest body a container may inflate to.
inline constexpr size_t kMaxContainerBody = size_t{256} << 20;

// The uncompressed body of a container.
struct BinaryReadStream {
    std::vector<uint8_t> inflated;  // owns the body when it was compressed
    std::span<const uint8_t> body;
};

class BinarySerializer {
public:
    // The container bytes of `value` (a record, or any storable value such as a list of records).
    // Nothing when the tree holds 128 or more record types, nests too deeply (a cycle), the
    // compression value is unknown, or compression fails.
    template <class T>
    [[nodiscard]] static std::optional<std::vector<uint8_t>> Serialize(const T& value,
                                                                       const BinaryWriteOptions& options = {}) {
        if constexpr (std::is_base_of_v<Record, T>) return SerializeRecord(value, options);
        else return SerializeValue(TypeOf<T>(), &value, options);
    }

    // The root record as a T, or null (absent bytes: without a report).
    template <class T>
    [[nodiscard]] static std::shared_ptr<T> Deserialize(std::span<const uint8_t> bytes,
                                                        const BinaryReadOptions& options = {}) {
        static_assert(std::is_base_of_v<Record, T>, "Deserialize<T> reads a record; use DeserializeValue");
        std::shared_ptr<T> root;
        if (!ReadRoot(bytes, options, TypeOf<std::shared_ptr<T>>(), &root)) return nullptr;
        return root;
    }
    template <class T>
    [[nodiscard]] static std::shared_ptr<T> Deserialize(const std::vector<uint8_t>& bytes,
                                                        const BinaryReadOptions& options = {}) {
        return Deserialize<T>(std::span<const uint8_t>(bytes), options);
    }
    template <class T>
    [[nodiscard]] static std::shared_ptr<T> Deserialize(const std::optional<std::vector<uint8_t>>& bytes,
                                                        const BinaryReadOptions& options = {}) {
        if (!bytes) return nullptr;
        return Deserialize<T>(std::span<const uint8_t>(*bytes), options);
    }

    // A root of any storable kind (for example the list of records of "anl.dat"); nothing when the
    // root is absent, of another kind, or unreadable.
    template <class T>
    [[nodiscard]] static std::optional<T> DeserializeValue(const std::vector<uint8_t>& bytes,
                                                           const BinaryReadOptions& options = {}) {
        return DeserializeValue<T>(std::span<const uint8_t>(bytes), options);
    }
    template <class T>
    [[nodiscard]] static std::optional<T> DeserializeValue(std::span<const uint8_t> bytes,
                                                           const BinaryReadOptions& options = {}) {
        T root{};
        if (!ReadRoot(bytes, options, TypeOf<T>(), &root)) return std::nullopt;
        return root;
    }

    // The stored tree as untyped values; nothing after reporting when it cannot be read.
    [[nodiscard]] static std::optional<BinaryValue> Deserialize(std::span<const uint8_t> bytes,
                                                                const BinaryReadOptions& options = {});
    [[nodiscard]] static std::optional<BinaryValue> Deserialize(const std::vector<uint8_t>& bytes,
                                                                const BinaryReadOptions& options = {}) {
        return Deserialize(std::span<const uint8_t>(bytes), options);
    }

    // Checks the header and returns the uncompressed body, or nothing after reporting "unsupported
    // format", "unsupported version {0}", "unsupported compression {0}" or "unable to decompress data".
    [[nodiscard]] static std::optional<BinaryReadStream> CreateReadStream(std::span<const uint8_t> bytes,
                                                                          const BinaryReadOptions& options = {});

    // The class table of a container (for tools and tests); nothing when it cannot be read.
    [[nodiscard]] static std::optional<std::vector<BinaryClassInfo>> ReadClassTable(std::span<const uint8_t> bytes);

private:
    [[nodiscard]] static std::optional<std::vector<uint8_t>> SerializeRecord(const Record& root,
                                                                             const BinaryWriteOptions& options);
    [[nodiscard]] static std::optional<std::vector<uint8_t>> SerializeValue(const TypeInfo& type, const void* value,
                                                                            const BinaryWriteOptions& options);
    [[nodiscard]] static bool ReadRoot(std::span<const uint8_t> bytes, const BinaryReadOptions& options,
                                       const TypeInfo& type, void* dest);
};

}  // namespace plotwave::storage
