#pragma once
// The JSON reader of authored files (particle bundles and atlases, skeletons, texture atlases). Two ways in:
//
//   ParseJson(text)           a generic value: null, bool, number (double), string, array, or object whose
//                             members keep the file's order (a name given twice is kept twice; Find gives the last)
//   ReadJsonRecord<T>(text)   one of our records, filled from a JSON object through the record's member table
//
// Parsing (both ways) takes strict RFC 8259 text: UTF-8, no comments, no trailing commas, nothing after the value
// (a UTF-8 byte-order mark before it is skipped).
// The text's size, the nesting depth and the number of values are capped (JsonLimits) while reading, before
// anything is built for them. A syntax error, a cap, or a number beyond double range fails the whole text: `ok` is
// false and `error` says why and where. Nothing throws across this header (allocation failure included).
//
// Binding. A record lists its members once, as a table of (JSON name, member) pairs, in a static Json():
//
//   struct Frame {
//       Rect frame;                 // a record: it has its own Json()
//       bool rotated = false;
//       std::string scale;
//       static constexpr auto Json() {
//           return JsonRecord(JsonMember("frame", &Frame::frame), JsonMember("rotated", &Frame::rotated),
//                             JsonNumberAsText("scale", &Frame::scale));
//       }
//   };
//   struct Derived : Base {          // a derived record reads its base's members first
//       float extra = 0;
//       static constexpr auto Json() { return JsonExtend(Base::Json(), JsonMember("extra", &Derived::extra)); }
//   };
//
// The member's C++ type fixes what it reads:
//
//   bool                      true or false
//   int32_t, uint32_t         a number within the type's range; a fraction is truncated toward zero (-2.7 gives -2)
//   float, double             any number; one beyond float range does not fit a float member
//   std::string               a string; a JsonNumberAsText member also takes a number, kept as its shortest text
//   std::vector<T>            an array, replacing the default contents; each element by T's rule, and an element
//                             that does not fit (or is null) is left out
//   std::map<std::string, T>  an object used as a dictionary (std::less<> too): every member by T's rule, in name
//                             order; a name given twice keeps the last
//   a record (has Json())     an object: members by the record's table
//   JsonValue                 anything, kept as it is
//
// Reading rules:
//   - Names match the table without regard to ASCII letter case ("DurationMIN" fills durationMin); when two
//     members of the object match one entry, the later one wins. Members the table does not declare are skipped.
//   - An absent member, or a null one, leaves the member as the record's constructor made it.
//   - A value of another kind (text for a number, an object for a string, 2^40 for an int) also leaves the member
//     as it was, and is listed in `mismatches` by its path ("emitters[1].particleSettings.durationMin: expected a
//     number, found text"); the caller logs them under its own subsystem's name (LogJsonMismatches). Only the first
//     MaxListedMismatches are listed; `mismatchCount` counts them all.
//   - The top-level value must be an object; anything else fails the read like a syntax error.
//
// Index: limits · values · parsing · member tables · binding · entry points.

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace plotwave::platform {

// ---- limits ---------------------------------------------------------------------------------------

struct JsonLimits {
    size_t maxBytes = size_t{16} << 20;  // longer text is refused before parsing
    size_t maxDepth = 64;                // arrays and objects nested deeper than this fail the text
    size_t maxValues = size_t{1} << 20;  // values of every kind, containers included: at most about 80 MB built
};

// ---- values ---------------------------------------------------------------------------------------

struct JsonPair;

class JsonValue {
public:
    enum class Kind : uint8_t { Null, Bool, Number, String, Array, Object };
    using Array = std::vector<JsonValue>;
    using Object = std::vector<JsonPair>;  // in the file's order

    // Defined below JsonPair: an object's members must be a complete type where the variant is built or destroyed.
    JsonValue();
    explicit JsonValue(bool value);
    explicit JsonValue(double value);
    explicit JsonValue(std::string value);
    explicit JsonValue(Array value);
    explicit JsonValue(Object value);
    JsonValue(const JsonValue& other);
    JsonValue(JsonValue&& other) noexcept;
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept;
    ~JsonValue();

    Kind GetKind() const { return static_cast<Kind>(value_.index()); }
    bool IsNull() const { return GetKind() == Kind::Null; }
    bool IsBool() const { return GetKind() == Kind::Bool; }
    bool IsNumber() const { return GetKind() == Kind::Number; }
    bool IsString() const { return GetKind() == Kind::String; }
    bool IsArray() const { return GetKind() == Kind::Array; }
    bool IsObject() const { return GetKind() == Kind::Object; }

    // The value when it is of that kind, otherwise the fallback (or an empty string, array or object).
    bool AsBool(bool fallback = false) const;
    double AsNumber(double fallback = 0) const;
    const std::string& AsString() const;
    const Array& AsArray() const;
    const Object& AsObject() const;
    Array& MutableArray();    // turns a value of another kind into an empty array first
    Object& MutableObject();  // turns a value of another kind into an empty object first

    // The object's last member named exactly `name` (case-sensitive), or null when absent or not an object.
    const JsonValue* Find(std::string_view name) const;
    // Elements of an array or members of an object; 0 for the other kinds.
    size_t Size() const;

    friend bool operator==(const JsonValue& a, const JsonValue& b);

private:
    std::variant<std::monostate, bool, double, std::string, Array, Object> value_;
};

struct JsonPair {
    std::string name;
    JsonValue value;
    friend bool operator==(const JsonPair&, const JsonPair&) = default;
};

inline JsonValue::JsonValue() = default;
inline JsonValue::JsonValue(bool value) : value_(value) {}
inline JsonValue::JsonValue(double value) : value_(value) {}
inline JsonValue::JsonValue(std::string value) : value_(std::move(value)) {}
inline JsonValue::JsonValue(Array value) : value_(std::move(value)) {}
inline JsonValue::JsonValue(Object value) : value_(std::move(value)) {}
inline JsonValue::JsonValue(const JsonValue& other) = default;
inline JsonValue::JsonValue(JsonValue&& other) noexcept = default;
inline JsonValue& JsonValue::operator=(const JsonValue& other) = default;
inline JsonValue& JsonValue::operator=(JsonValue&& other) noexcept = default;
inline JsonValue::~JsonValue() = default;

// "null", "a boolean", "a number", "text", "an array", "an object": the words of mismatch reports.
std::string_view JsonKindName(JsonValue::Kind kind);

// ---- parsing --------------------------------------------------------------------------------------

struct JsonParsed {
    bool ok = false;
    JsonValue value;    // null when !ok
    std::string error;  // e.g. "syntax error at line 3, column 7: unexpected end of input; expected '[', '{', or a literal"
};

JsonParsed ParseJson(std::string_view text, const JsonLimits& limits = {});

// ---- member tables --------------------------------------------------------------------------------

template <class Owner, class M>
struct JsonField {
    std::string_view name;
    M Owner::*member;
    bool numberAsText = false;
    using Type = M;
};

// A member under its JSON name.
template <class Owner, class M>
constexpr JsonField<Owner, M> JsonMember(std::string_view name, M Owner::*member) {
    return {name, member, false};
}
// A text member that also takes a number, stored as the number's shortest text (1.5 gives "1.5", 2 gives "2").
template <class Owner>
constexpr JsonField<Owner, std::string> JsonNumberAsText(std::string_view name, std::string Owner::*member) {
    return {name, member, true};
}

template <class... Fields>
struct JsonTable {
    std::tuple<Fields...> fields;
    static constexpr size_t count = sizeof...(Fields);
};

template <class... Fields>
constexpr JsonTable<Fields...> JsonRecord(Fields... fields) {
    return {{fields...}};
}
// The base record's members, then these.
template <class... Base, class... Fields>
constexpr JsonTable<Base..., Fields...> JsonExtend(const JsonTable<Base...>& base, Fields... fields) {
    return {std::tuple_cat(base.fields, std::tuple<Fields...>{fields...})};
}

// A bound record is a struct with `static constexpr auto Json()` returning its table.
template <class T>
concept JsonBound = requires { T::Json(); };

// ---- binding --------------------------------------------------------------------------------------

inline constexpr size_t MaxListedMismatches = 64;

namespace json_detail {

enum class Outcome { Assigned, Absent, Mismatch };

struct BindState {
    std::string path;  // the member being read, "emitters[1].core.type"
    std::vector<std::string> mismatches;
    size_t mismatchCount = 0;

    Outcome Mismatch(std::string_view expected, const JsonValue& found);
    Outcome Mismatch(std::string_view what);
};

// Appends ".name" (or "name" at the top) or "[index]" to the path while it lives.
class PathScope {
public:
    PathScope(BindState& state, std::string_view name);
    PathScope(BindState& state, size_t index);
    ~PathScope() { state_.path.resize(size_); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

private:
    BindState& state_;
    size_t size_;
};

bool SameNameIgnoringCase(std::string_view a, std::string_view b);

Outcome ReadBool(const JsonValue& value, bool& out, BindState& state);
Outcome ReadInt32(const JsonValue& value, int32_t& out, BindState& state);
Outcome ReadUInt32(const JsonValue& value, uint32_t& out, BindState& state);
Outcome ReadFloat(const JsonValue& value, float& out, BindState& state);
Outcome ReadDouble(const JsonValue& value, double& out, BindState& state);
Outcome ReadString(const JsonValue& value, std::string& out, bool numberAsText, BindState& state);

template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
template <class T> struct IsStringMap : std::false_type {};
template <class T> struct IsStringMap<std::map<std::string, T, std::less<>>> : std::true_type {};
template <class T> struct IsStringMap<std::map<std::string, T>> : std::true_type {};

template <class T>
Outcome ReadValue(const JsonValue& value, T& out, BindState& state, bool numberAsText = false);

template <class T, size_t I>
Outcome ReadField(const JsonValue& value, T& out, BindState& state) {
    constexpr auto field = std::get<I>(T::Json().fields);  // its owner is T or a base of T
    return ReadValue(value, out.*(field.member), state, field.numberAsText);
}

// Per record type, built at compile time: its JSON names and one reader per member, by index.
template <class T>
struct RecordReaders {
    static constexpr auto table = T::Json();
    static constexpr size_t count = table.count;
    using Reader = Outcome (*)(const JsonValue&, T&, BindState&);
    static constexpr std::array<std::string_view, count> names =
        std::apply([](const auto&... f) { return std::array<std::string_view, count>{f.name...}; }, table.fields);
    static constexpr std::array<Reader, count> readers = []<size_t... I>(std::index_sequence<I...>) {
        return std::array<Reader, count>{&ReadField<T, I>...};
    }(std::make_index_sequence<count>{});
};

template <class T>
Outcome ReadRecord(const JsonValue& value, T& out, BindState& state) {
    if (!value.IsObject()) return state.Mismatch("an object", value);
    using R = RecordReaders<T>;
    for (const JsonPair& member : value.AsObject()) {
        for (size_t k = 0; k < R::count; ++k) {
            if (!SameNameIgnoringCase(member.name, R::names[k])) continue;
            PathScope scope(state, R::names[k]);
            R::readers[k](member.value, out, state);
            break;
        }
    }
    return Outcome::Assigned;
}

template <class T>
Outcome ReadValue(const JsonValue& value, T& out, BindState& state, bool numberAsText) {
    if (value.IsNull()) return Outcome::Absent;
    if constexpr (std::is_same_v<T, bool>) {
        return ReadBool(value, out, state);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return ReadInt32(value, out, state);
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        return ReadUInt32(value, out, state);
    } else if constexpr (std::is_same_v<T, float>) {
        return ReadFloat(value, out, state);
    } else if constexpr (std::is_same_v<T, double>) {
        return ReadDouble(value, out, state);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ReadString(value, out, numberAsText, state);
    } else if constexpr (std::is_same_v<T, JsonValue>) {
        out = value;
        return Outcome::Assigned;
    } else if constexpr (IsVector<T>::value) {
        if (!value.IsArray()) return state.Mismatch("an array", value);
        const JsonValue::Array& elements = value.AsArray();
        out.clear();
        out.reserve(elements.size());
        for (size_t i = 0; i < elements.size(); ++i) {
            PathScope scope(state, i);
            typename T::value_type element{};
            if (ReadValue(elements[i], element, state) == Outcome::Assigned) out.push_back(std::move(element));
        }
        return Outcome::Assigned;
    } else if constexpr (IsStringMap<T>::value) {
        if (!value.IsObject()) return state.Mismatch("an object", value);
        out.clear();
        for (const JsonPair& member : value.AsObject()) {
            PathScope scope(state, member.name);
            typename T::mapped_type element{};
            if (ReadValue(member.value, element, state) == Outcome::Assigned) {
                out.insert_or_assign(member.name, std::move(element));
            }
        }
        return Outcome::Assigned;
    } else if constexpr (JsonBound<T>) {
        return ReadRecord(value, out, state);
    } else {
        static_assert(sizeof(T) == 0, "not a JSON-bound member type");
    }
}

}  // namespace json_detail

// ---- entry points ---------------------------------------------------------------------------------

template <class T>
struct JsonRead {
    bool ok = false;
    T value{};                            // as read; default-constructed when !ok
    std::string error;                    // why the text was refused, when !ok
    std::vector<std::string> mismatches;  // "path: expected ..., found ...", members left as constructed
    size_t mismatchCount = 0;             // all of them, listed or not
};

// Logs each listed mismatch as the warning "<prefix> member <mismatch>; it keeps its default", and one line for
// those not listed. `prefix` names the subsystem and the file ("Particles: fx.json").
void LogJsonMismatches(std::string_view prefix, const std::vector<std::string>& mismatches, size_t mismatchCount);

// Fills a new T from an already parsed value (a skeleton reader binds parts of a generic tree this way).
template <JsonBound T>
JsonRead<T> BindJsonRecord(const JsonValue& value) {
    JsonRead<T> result;
    if (!value.IsObject()) {
        result.error = "the top-level value is " + std::string(JsonKindName(value.GetKind())) + ", not an object";
        return result;
    }
    try {
        json_detail::BindState state;
        json_detail::ReadRecord(value, result.value, state);
        result.ok = true;
        result.mismatches = std::move(state.mismatches);
        result.mismatchCount = state.mismatchCount;
    } catch (const std::exception& e) {  // allocation failure: a refused text, not a crash
        result = JsonRead<T>{};
        result.error = std::string("out of memory while binding: ") + e.what();
    }
    return result;
}

template <JsonBound T>
JsonRead<T> ReadJsonRecord(std::string_view text, const JsonLimits& limits = {}) {
    JsonParsed parsed = ParseJson(text, limits);
    if (!parsed.ok) {
        JsonRead<T> result;
        result.error = std::move(parsed.error);
        return result;
    }
    return BindJsonRecord<T>(parsed.value);
}

}  // namespace plotwave::platform
