#pragma once
// The one codec behind every wire record. A record declares its members once, as a table of
// (wire key or position, member) pairs in declaration order; the member's C++ type fixes its wire form:
//
//   int32_t            int: shortest form written; read from any int form within 32-bit signed range,
//                      or from a float that is finite and in range (truncated toward zero)
//   bool               0xC2 / 0xC3 only
//   enum (int32_t)     by the int rule, any integer passes through unchanged
//   NullableString     nil or any str form
//   Nullable<Record>   nil or the record's form (fixmap of its keys, or fixarray of its positions)
//   List<T>            nil or any array header, elements by T's rule (nil elements kept as null)
//   Nullable<StringToString>, Nullable<StringToInt>   nil or any map header, string keys, entries in wire order
//
// Reading: a missing member gets its zero value (0, false, null), replacing any constructor default. A nil
// string, record, list or map member reads as null; a nil int, enum or bool member has no null, so it makes
// the message undecodable. Unknown keys and surplus positions are skipped whole; a key
// that occurs twice keeps its last value. Any other form, truncated bytes, a declared length beyond the
// input, or nesting deeper than the reader's cap fails the whole message: the caller gets ok == false
// and the text, never a partial record and never an exception.
//
// Index: aliases · tables · encoding · decoding · public entry points.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/codec/MessagePackReader.h"
#include "platform/codec/MessagePackWriter.h"

namespace plotwave::server {

using platform::MessagePackForm;
using platform::MessagePackItem;
using platform::MessagePackKind;
using platform::MessagePackReader;
using platform::MessagePackWriter;

// ---- aliases --------------------------------------------------------------------------------------

template <class T>
using Nullable = std::optional<T>;
using NullableString = Nullable<std::string>;
// A wire list: elements may be nil, and positions matter, so nils are kept.
template <class T>
using ListOf = std::vector<Nullable<T>>;
template <class T>
using List = Nullable<ListOf<T>>;
// Wire maps keep the order of their entries; a duplicate key is kept as sent (look up the last one).
using StringToString = std::vector<std::pair<std::string, NullableString>>;
using StringToInt = std::vector<std::pair<std::string, int32_t>>;

// The value of the last entry named `key`, or none.
template <class V>
const V* FindLast(const std::vector<std::pair<std::string, V>>& map, std::string_view key) {
    for (auto it = map.rbegin(); it != map.rend(); ++it) {
        if (it->first == key) return &it->second;
    }
    return nullptr;
}

// ---- tables ---------------------------------------------------------------------------------------

enum class RecordForm { Map, Array };

template <class Owner, class M>
struct Field {
    std::string_view key;  // empty in positional records
    M Owner::*member;
    using Type = M;
};

// A member of a map record, under its wire key.
template <class Owner, class M>
constexpr Field<Owner, M> Key(std::string_view key, M Owner::*member) { return {key, member}; }
// A member of a positional record; its position is its place in the table.
template <class Owner, class M>
constexpr Field<Owner, M> At(M Owner::*member) { return {{}, member}; }

template <RecordForm F, class... Fields>
struct RecordTable {
    static constexpr RecordForm form = F;
    static constexpr size_t fieldCount = sizeof...(Fields);
    std::string_view name;
    // Request parameters: the operation code. It travels first under "id"; when read, "id" is taken
    // as a string and dropped, so a decoded request always carries the code of its type.
    std::string_view requestCode;
    std::tuple<Fields...> fields;

    constexpr size_t WireCount() const { return fieldCount + (requestCode.empty() ? 0 : 1); }
};

template <class... Fields>
constexpr auto MapRecord(std::string_view name, Fields... fields) {
    return RecordTable<RecordForm::Map, Fields...>{name, {}, {fields...}};
}
template <class... Fields>
constexpr auto RequestRecord(std::string_view name, std::string_view code, Fields... fields) {
    return RecordTable<RecordForm::Map, Fields...>{name, code, {fields...}};
}
template <class... Fields>
constexpr auto ArrayRecord(std::string_view name, Fields... fields) {
    return RecordTable<RecordForm::Array, Fields...>{name, {}, {fields...}};
}

// A wire record is a struct with `static constexpr auto Wire()` returning its table.
template <class T>
concept WireRecord = requires { T::Wire(); };

template <class T>
constexpr bool ValidTable() {
    constexpr auto table = T::Wire();
    if (table.WireCount() > 15) return false;  // headers are always the one-byte fix forms
    bool ok = true;
    std::apply([&](const auto&... f) {
        ((ok = ok && (table.form == RecordForm::Map ? (!f.key.empty() && f.key.size() <= 31) : f.key.empty())), ...);
    }, table.fields);
    return ok;
}

namespace detail {

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
template <class T> struct IsPair : std::false_type {};
template <class A, class B> struct IsPair<std::pair<A, B>> : std::true_type {};

template <class T> struct IsVectorOfPairs : std::false_type {};
template <class A, class B> struct IsVectorOfPairs<std::vector<std::pair<A, B>>> : std::true_type {};

template <class T>
constexpr bool IsWireMap = IsVectorOfPairs<T>::value;
template <class T>
constexpr bool IsWireList = IsVector<T>::value && !IsVectorOfPairs<T>::value;

// ---- encoding -------------------------------------------------------------------------------------

inline void WriteKey(std::vector<uint8_t>& out, std::string_view key) {
    // Keys are at most 31 bytes (checked per table), so they are fixstr: one header byte and the text.
    out.push_back(static_cast<uint8_t>(0xA0 | key.size()));
    out.insert(out.end(), key.begin(), key.end());
}

template <class T>
void WriteValue(MessagePackWriter& w, std::vector<uint8_t>& out, const T& value);

template <class T>
void WriteRecord(MessagePackWriter& w, std::vector<uint8_t>& out, const T& value) {
    static_assert(ValidTable<T>(), "a wire record has at most 15 members and map keys of 1 to 31 bytes");
    constexpr auto table = T::Wire();
    uint8_t header = table.form == RecordForm::Map ? 0x80 : 0x90;
    out.push_back(static_cast<uint8_t>(header | table.WireCount()));
    if constexpr (table.form == RecordForm::Map) {
        if (!table.requestCode.empty()) {
            WriteKey(out, "id");
            w.WriteString(table.requestCode);
        }
    }
    std::apply([&](const auto&... f) {
        ((table.form == RecordForm::Map ? WriteKey(out, f.key) : void(), WriteValue(w, out, value.*(f.member))), ...);
    }, table.fields);
}

template <class T>
void WriteValue(MessagePackWriter& w, std::vector<uint8_t>& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        w.WriteBool(value);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        w.WriteInt(value);
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(std::is_same_v<std::underlying_type_t<T>, int32_t>, "wire enums are 32-bit ints");
        w.WriteInt(static_cast<int32_t>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        w.WriteString(value);
    } else if constexpr (IsOptional<T>::value) {
        if (value) {
            WriteValue(w, out, *value);
        } else {
            w.WriteNil();
        }
    } else if constexpr (IsWireMap<T>) {
        w.WriteMapHeader(static_cast<uint32_t>(value.size()));
        for (const auto& [key, entry] : value) {
            w.WriteString(key);
            WriteValue(w, out, entry);
        }
    } else if constexpr (IsWireList<T>) {
        w.WriteArrayHeader(static_cast<uint32_t>(value.size()));
        for (const auto& element : value) {
            WriteValue(w, out, element);
        }
    } else if constexpr (WireRecord<T>) {
        WriteRecord(w, out, value);
    } else {
        static_assert(sizeof(T) == 0, "not a wire type");
    }
}

// ---- decoding -------------------------------------------------------------------------------------

// Decoded lists and maps may take at most this much element storage per message: a nil takes one
// byte on the wire but a whole element in memory, so the input's size alone does not bound memory.
inline constexpr size_t MaxDecodedElementBytes = size_t{64} << 20;

struct ReadState {
    MessagePackReader reader;
    std::string path;  // where the fault sits, innermost last, filled while unwinding
    size_t elementBudget = MaxDecodedElementBytes;

    bool Spend(uint32_t count, size_t elementSize);

    void Within(std::string_view segment) {
        path.insert(0, path.empty() ? std::string(segment) : std::string(segment) + " > ");
    }
};

bool WrongForm(ReadState& state, size_t at, std::string_view expected, MessagePackForm found);
bool ReadInt32Slow(ReadState& state, int32_t& out);
bool ReadStringSlow(ReadState& state, NullableString& out);
bool ReadBool(ReadState& state, bool& out);

[[gnu::always_inline]] inline bool ReadInt32(ReadState& state, int32_t& out) {
    return state.reader.TryReadInt32(out) || ReadInt32Slow(state, out);
}
[[gnu::always_inline]] inline bool ReadString(ReadState& state, NullableString& out) {
    std::string_view text;
    if (state.reader.TryReadStr(text)) {
        out.emplace(text);
        return true;
    }
    return ReadStringSlow(state, out);
}
bool ReadKeyString(ReadState& state, std::string& out);
// Reads an array or map header (any form) where `what` is expected; nil was handled by the caller.
bool ReadContainerHeaderSlow(ReadState& state, MessagePackKind kind, std::string_view what, uint32_t& count);
[[gnu::always_inline]] inline bool ReadContainerHeader(ReadState& state, MessagePackKind kind, std::string_view what,
                                                    uint32_t& count) {
    return state.reader.TryReadFixContainer(kind == MessagePackKind::Map, count) ||
           ReadContainerHeaderSlow(state, kind, what, count);
}

template <class T>
bool ReadValue(ReadState& state, T& out);

template <class T, size_t I>
bool ReadField(ReadState& state, T& out) {
    constexpr auto field = std::get<I>(T::Wire().fields);
    return ReadValue(state, out.*(field.member));
}

template <class M>
[[gnu::always_inline]] inline void ResetMember(M& member) {
    if constexpr (IsOptional<M>::value) {
        if (member.has_value()) member.reset();
    } else {
        member = M{};
    }
}

[[gnu::always_inline]] inline bool SameKey(std::string_view a, std::string_view b) {
    size_t n = a.size();
    if (n != b.size()) return false;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {  // word by word: keys are short, and memcmp's call costs more than the compare
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) return false;
    }
    for (; i < n; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// Per record type, built at compile time: its keys and one reader per member, by index.
template <class T>
struct RecordReaders {
    static constexpr auto table = T::Wire();
    static constexpr size_t count = table.fieldCount;
    using Reader = bool (*)(ReadState&, T&);
    static constexpr std::array<std::string_view, count> keys =
        std::apply([](const auto&... f) { return std::array<std::string_view, count>{f.key...}; }, table.fields);
    static constexpr std::array<Reader, count> readers = []<size_t... I>(std::index_sequence<I...>) {
        return std::array<Reader, count>{&ReadField<T, I>...};
    }(std::make_index_sequence<count>{});

    static void Reset(T& out) {
        std::apply([&](const auto&... f) { (ResetMember(out.*(f.member)), ...); }, table.fields);
    }
};

// Reads the record's map or array into `out`, which the caller has just default-constructed.
template <class T>
bool ReadRecord(ReadState& state, T& out) {
    using R = RecordReaders<T>;
    constexpr auto& table = R::table;
    constexpr MessagePackKind kind = table.form == RecordForm::Map ? MessagePackKind::Map : MessagePackKind::Array;
    uint32_t count = 0;
    if (!ReadContainerHeader(state, kind, table.name, count)) return false;
    // Start from the zero value of every member: what the message lacks is 0, false or null.
    R::Reset(out);
    MessagePackReader& r = state.reader;
    if (!r.EnterContainer()) return false;
    if constexpr (table.form == RecordForm::Map && R::count == 0) {
        // A memberless answer takes any map: keys of any form (integers, nil, nested values) are skipped whole.
        for (uint64_t i = 0; i < 2ull * count; ++i) {
            if (!r.Skip()) {
                state.Within(table.name);
                return false;
            }
        }
    } else if constexpr (table.form == RecordForm::Map) {
        constexpr size_t first = table.requestCode.empty() ? 0 : 1;  // entry index of the first member
        for (uint32_t i = 0; i < count; ++i) {
            std::string_view key;
            if (!r.TryReadStr(key)) {
                MessagePackItem item;
                size_t at = r.Offset();
                if (!r.Read(item)) return false;
                if (item.Kind() != MessagePackKind::String) {
                    state.Within(table.name);
                    return WrongForm(state, at, "a string key", item.form);
                }
                key = item.bytes;
            }
            // Senders write the declared order, so the member at this entry's place is tried first.
            size_t index = R::count;
            if (i >= first && i - first < R::count && SameKey(key, R::keys[i - first])) {
                index = i - first;
            } else {
                for (size_t k = 0; k < R::count; ++k) {
                    if (SameKey(key, R::keys[k])) {
                        index = k;
                        break;
                    }
                }
            }
            if (index < R::count) {
                if (!R::readers[index](state, out)) {
                    state.Within(std::string(table.name) + "." + std::string(R::keys[index]));
                    return false;
                }
                continue;
            }
            if constexpr (!table.requestCode.empty()) {
                if (key == "id") {
                    NullableString ignored;
                    if (!ReadString(state, ignored)) {
                        state.Within(std::string(table.name) + ".id");
                        return false;
                    }
                    continue;
                }
            }
            if (!r.Skip()) {
                state.Within(table.name);
                return false;
            }
        }
    } else {
        size_t filled = count < R::count ? count : R::count;
        for (size_t i = 0; i < filled; ++i) {
            if (!R::readers[i](state, out)) {
                state.Within(std::string(table.name) + "[" + std::to_string(i) + "]");
                return false;
            }
        }
        for (uint32_t i = static_cast<uint32_t>(R::count); i < count; ++i) {
            if (!r.Skip()) {
                state.Within(table.name);
                return false;
            }
        }
    }
    r.LeaveContainer();
    return true;
}

template <class T>
bool ReadValue(ReadState& state, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        return ReadBool(state, out);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return ReadInt32(state, out);
    } else if constexpr (std::is_enum_v<T>) {
        int32_t raw = 0;
        if (!ReadInt32(state, raw)) return false;
        out = static_cast<T>(raw);
        return true;
    } else if constexpr (std::is_same_v<T, NullableString>) {
        return ReadString(state, out);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ReadKeyString(state, out);
    } else if constexpr (IsOptional<T>::value) {
        using Inner = typename T::value_type;
        if (state.reader.TryReadNil()) {
            out.reset();
            return true;
        }
        if constexpr (WireRecord<Inner>) {
            out.emplace();
            return ReadRecord(state, *out);
        } else {
            Inner inner{};
            if (!ReadValue(state, inner)) return false;
            out = std::move(inner);
            return true;
        }
    } else if constexpr (IsWireMap<T>) {
        uint32_t count = 0;
        if (!ReadContainerHeader(state, MessagePackKind::Map, "map", count)) return false;
        if (!state.Spend(count, sizeof(typename T::value_type)) || !state.reader.EnterContainer()) return false;
        out.clear();
        out.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            auto& entry = out.emplace_back();
            if (!ReadKeyString(state, entry.first) || !ReadValue(state, entry.second)) {
                state.Within("{" + std::to_string(i) + "}");
                return false;
            }
        }
        state.reader.LeaveContainer();
        return true;
    } else if constexpr (IsWireList<T>) {
        uint32_t count = 0;
        if (!ReadContainerHeader(state, MessagePackKind::Array, "list", count)) return false;
        if (!state.Spend(count, sizeof(typename T::value_type)) || !state.reader.EnterContainer()) return false;
        out.clear();
        out.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            if (!ReadValue(state, out[i])) {
                state.Within("[" + std::to_string(i) + "]");
                return false;
            }
        }
        state.reader.LeaveContainer();
        return true;
    } else if constexpr (WireRecord<T>) {
        return ReadRecord(state, out);
    } else {
        static_assert(sizeof(T) == 0, "not a wire type");
    }
}

std::string DecodeErrorText(std::string_view typeName, const ReadState& state);

}  // namespace detail

// The registry's name of a wire type: "UserStatus", "list of string", "map string to int", ...
// An enum names itself through `WireEnumName(E)`, found next to the enum.
template <class T>
std::string TypeName() {
    if constexpr (std::is_same_v<T, bool>) {
        return "bool";
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return "int";
    } else if constexpr (std::is_enum_v<T>) {
        return std::string(WireEnumName(T{}));
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, NullableString>) {
        return "string";
    } else if constexpr (std::is_same_v<T, StringToString>) {
        return "map string to string";
    } else if constexpr (std::is_same_v<T, StringToInt>) {
        return "map string to int";
    } else if constexpr (detail::IsOptional<T>::value) {
        return TypeName<typename T::value_type>();
    } else if constexpr (detail::IsWireList<T>) {
        return "list of " + TypeName<typename T::value_type>();
    } else if constexpr (WireRecord<T>) {
        return std::string(T::Wire().name);
    } else {
        static_assert(sizeof(T) == 0, "not a wire type");
    }
}

// ---- public entry points --------------------------------------------------------------------------

template <class T>
struct [[nodiscard]] Decoded {
    bool ok = false;
    Nullable<T> value;    // null when the bytes held nil
    size_t readSize = 0;  // bytes consumed from the offset (1 for nil)
    std::string error;    // why the message is undecodable, when !ok
};

// Writes `value` (nil when null) at `offset`, dropping whatever followed it; returns the bytes written.
template <class T>
size_t Serialize(std::vector<uint8_t>& buffer, size_t offset, const Nullable<T>& value) {
    buffer.resize(offset);
    MessagePackWriter writer(buffer);
    detail::WriteValue(writer, buffer, value);
    return buffer.size() - offset;
}
template <class T>
size_t Serialize(std::vector<uint8_t>& buffer, size_t offset, const T& value) {
    buffer.resize(offset);
    MessagePackWriter writer(buffer);
    detail::WriteValue(writer, buffer, value);
    return buffer.size() - offset;
}

template <class T>
std::vector<uint8_t> Encode(const T& value) {
    std::vector<uint8_t> out;
    MessagePackWriter writer(out);
    detail::WriteValue(writer, out, value);
    return out;
}

// Reads one T (or nil, except for ints, bools and enums) at `offset`. Never throws; `ok` is false for any
// malformed input.
template <class T>
Decoded<T> Deserialize(std::span<const uint8_t> bytes, size_t offset = 0, size_t maxDepth = MessagePackReader::DefaultMaxDepth) {
    Decoded<T> result;
    detail::ReadState state{MessagePackReader(bytes, offset, maxDepth), {}};
    try {
        // An int, bool or enum has no null: it is read by its own rule, so a nil there is refused.
        using Read = std::conditional_t<std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_enum_v<T>,
                                        T, Nullable<T>>;
        Read value{};
        if (detail::ReadValue(state, value)) {
            result.ok = true;
            result.value = std::move(value);
            result.readSize = state.reader.Offset() - offset;
            return result;
        }
    } catch (const std::exception& e) {  // allocation failure: still a decoding failure, not a crash
        state.reader.Fail(e.what());
    }
    result.error = detail::DecodeErrorText(TypeName<T>(), state);
    return result;
}

template <class T>
Decoded<T> Deserialize(const std::vector<uint8_t>& bytes, size_t offset = 0) {
    return Deserialize<T>(std::span<const uint8_t>(bytes), offset);
}

// The wire JSON of a value (through its encoding), for logs and tests.
std::string WireJson(std::span<const uint8_t> bytes);
template <class T>
std::string ToJson(const T& value) {
    return WireJson(Encode(value));
}

}  // namespace plotwave::server
