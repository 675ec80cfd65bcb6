#pragma once
// The value kinds a stored record member may have, and the body writer and reader they use.
// Included by Record.h; callers use BinarySerializer.h.
//
// Supported member types (anything else fails to compile):
//   int32_t, float, bool                       tags 248 / 249 / 248
//   Text (optional string), std::string        250 or 251; std::string reads an absent text as ""
//   an enum of 4 bytes with DescribeEnum        248, or its name under enumsAsStrings
//   std::vector<T>, std::optional<vector<T>>    252; a plain vector reads an absent list as empty
//   OrderedMap<K, V>, std::optional<OrderedMap> 253; likewise
//   List<T>, Array<T>, Map<K, V>                252 / 252 / 253, or 255 while not given (NullableContainer.h)
//   std::shared_ptr<R>, R a record              the class id of the value's actual type, or 255

#include <cstring>
#include <deque>
#include <functional>
#include <span>
#include <limits>
#include <string>
#include <unordered_map>

#include "platform/codec/ByteOrder.h"
#include "storage/NullableContainer.h"
#include "storage/OrderedMap.h"

namespace plotwave::storage {

enum BinaryValueTag : uint8_t {
    kTagInt = 248,
    kTagFloat = 249,
    kTagString = 250,
    kTagPooledString = 251,
    kTagList = 252,
    kTagDictionary = 253,
    kTagReserved = 254,
    kTagNull = 255,
};

// Names of an enumeration's values; found by argument-dependent lookup of DescribeEnum(E).
struct EnumInfo {
    std::string_view shortName;
    std::vector<std::pair<std::string_view, int32_t>> values;

    std::string_view NameOf(int32_t value) const;                      // empty when unnamed
    // The value of a name (ignoring ASCII case) or of a decimal text; nothing when neither.
    std::optional<int32_t> Parse(std::string_view name) const;
};

// Declares the names of enum E (at namespace scope, in E's namespace, after E).
#define PLOTWAVE_ENUM(E, shortName, ...)                                              \
    inline const ::plotwave::storage::EnumInfo& DescribeEnum(E) {                     \
        static const ::plotwave::storage::EnumInfo info{shortName, {__VA_ARGS__}};    \
        return info;                                                                  \
    }

using ErrorSink = std::function<void(const std::string&)>;
using TypeResolver = std::function<std::shared_ptr<Record>(std::string_view storedName)>;

inline constexpr int kMaxNesting = 256;

// Writer pass 1: numbers record types and counts texts in the depth-first declaration-order walk.
class StringCounter {
public:
    explicit StringCounter(bool countEnumsAsStrings) : enumsAsStrings(countEnumsAsStrings) {}

    void Text(std::string_view text);
    void OwnedText(std::string text);
    void RecordValue(const Record& record);

    struct Entry {
        uint32_t count = 0;
        int32_t poolIndex = -1;
    };
    bool enumsAsStrings;
    bool tooDeep = false;
    std::unordered_map<std::string_view, Entry> texts;
    std::vector<std::string_view> firstSeen;
    std::vector<const RecordType*> classes;
    std::unordered_map<const RecordType*, uint32_t> classIds;

private:
    std::deque<std::string> owned_;
    int depth_ = 0;
};

// Writer pass 2: the body bytes.
class BodyWriter {
public:
    BodyWriter(const StringCounter& strings, uint32_t poolCount, bool enumsAsStrings);

    void Byte(uint8_t b) { out.push_back(b); }
    void Int32(int32_t v) {
        platform::AppendLe32(out, static_cast<uint32_t>(v));
    }
    void Float(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        Int32(static_cast<int32_t>(u));
    }
    void String(std::string_view s);
    // A text value: 251 and its pool index when pooled, else 250 and the text.
    void Text(std::string_view s);
    void RecordValue(const Record& record);

    std::vector<uint8_t> out;
    const bool enumsAsStrings;

private:
    const StringCounter& strings_;
    uint32_t poolWidth_;
};

struct ClassEntry {
    std::string name;
    std::vector<std::string> members;
    bool storesId = false;  // a member is "id": constructing an instance draws no fresh id
    // Cached per read: the registry's answer and the member plan for one instance type.
    struct Step {
        // Copied out of the member's descriptor so that each value costs one look into the plan.
        bool (*read)(BodyReader&, void* dest, const Place& place) = nullptr;  // null: read and dropped
        size_t offset = 0;  // of the member's value from the instance's Record part
        std::string_view name;
    };
    bool lookedUp = false;
    const RecordType* registered = nullptr;
    const RecordType* planType = nullptr;
    std::vector<Step> plan;
};

// Thrown inside a read when the body cannot be read on; caught at the serializer's API.
struct ReadFailure {
    std::string message;
};

// Reader of one body: class table, pool, then values.
class BodyReader {
public:
    BodyReader(std::span<const uint8_t> body, const TypeResolver& resolver, const ErrorSink& onError);

    // Reads the class table (refusing more than `maxClasses` entries) and the pool.
    void ReadTables(int32_t maxClasses);
    const std::vector<ClassEntry>& Classes() const { return classes_; }
    const std::vector<std::string_view>& Pool() const { return pool_; }

    uint8_t Tag() {
        Need(1);
        return *p_++;
    }
    uint8_t PeekTag() {
        Need(1);
        return *p_;
    }
    int32_t Int32() {
        Need(4);
        const uint32_t u = platform::LoadLe32(p_);
        p_ += 4;
        return static_cast<int32_t>(u);
    }
    float Float() {
        uint32_t u = static_cast<uint32_t>(Int32());
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    std::string_view String() {
        // Most stored texts are shorter than 128 bytes: a one-byte length.
        if (p_ != end_ && *p_ < 0x80 && static_cast<size_t>(end_ - p_ - 1) >= *p_) {
            std::string_view text(reinterpret_cast<const char*>(p_ + 1), *p_);
            p_ += 1 + text.size();
            return text;
        }
        return LongString();
    }
    // The payload of tag 251; false (reported) when the index is beyond the pool.
    bool Pooled(std::string_view& text) {
        Need(poolWidth_);
        const uint32_t index = poolWidth_ == 1   ? p_[0]
                               : poolWidth_ == 2 ? platform::LoadLe16(p_)
                                                 : platform::LoadLe32(p_);
        p_ += poolWidth_;
        if (index >= pool_.size()) return PoolIndexOutOfRange(index);
        text = pool_[index];
        return true;
    }
    // A list or dictionary count, checked against the bytes left (each item takes `minBytes`).
    size_t Count(size_t minBytesPerItem);

    bool IsRecordTag(uint8_t tag) const { return tag < classes_.size(); }
    static bool IsValueTag(uint8_t tag) { return tag >= kTagInt && tag <= kTagDictionary; }
    bool IsAbsentTag(uint8_t tag) const { return !IsRecordTag(tag) && !IsValueTag(tag); }

    // A record of class `id`: resolved, filled by name, or skipped (null) when unresolved.
    std::shared_ptr<Record> ReadRecord(uint8_t id);
    void SkipValue() { Skip(Tag()); }
    void Skip(uint8_t tag);
    // Reads the record of class `tag` where a kind that may be absent belongs: true when the record is
    // unresolved (an absent value, which the target takes); a resolved one is refused and false returned.
    bool UnresolvedRecord(uint8_t tag, std::string_view targetShortName, const Place& place);
    // Consumes a value that `targetShortName` cannot take, reports it and returns false.
    bool Mismatch(uint8_t tag, std::string_view targetShortName, const Place& place);
    void Refuse(std::string_view valueShortName, std::string_view targetShortName, const Place& place);
    void Report(const std::string& text) const {
        if (onError_) onError_(text);
    }
    // Counts memory a read builds; a body that would build far more than its own size is refused
    // (a small compressed file must not grow into gigabytes of records).
    void Charge(size_t bytes) {
        used_ += bytes;
        if (used_ > budget_) Fail("data too large");
    }
    void Enter() {
        if (++depth_ > kMaxNesting) Fail("data nested too deeply");
    }
    void Leave() { --depth_; }
    [[noreturn]] static void Fail(std::string message) { throw ReadFailure{std::move(message)}; }

private:
    std::string_view LongString();
    bool PoolIndexOutOfRange(uint32_t index) const;
    void Need(size_t n) const {
        if (static_cast<size_t>(end_ - p_) < n) Fail("unexpected end of data");
    }

    const uint8_t* p_;
    const uint8_t* end_;
    const TypeResolver& resolver_;
    const ErrorSink& onError_;
    std::vector<ClassEntry> classes_;
    std::vector<std::string_view> pool_;
    uint32_t poolWidth_ = 1;
    int depth_ = 0;
    size_t used_ = 0;
    size_t budget_;
};

// Float to int32 as the reader stores it: toward zero, NaN as 0, out of range saturated.
inline int32_t TruncateToInt32(float f) {
    if (f != f) return 0;
    if (f >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}

// ---- Codecs, one per supported kind -------------------------------------------------------------

template <class T, class = void>
struct Codec;  // no definition: an unsupported member type

template <>
struct Codec<int32_t> {
    static std::string_view ShortName() { return "Int32"; }
    static void Count(StringCounter&, const int32_t&) {}
    static void Write(BodyWriter& w, const int32_t& v) {
        w.Byte(kTagInt);
        w.Int32(v);
    }
    static bool Read(BodyReader& r, int32_t& d, const Place& place) {
        uint8_t tag = r.Tag();
        if (tag == kTagInt) {
            d = r.Int32();
            return true;
        }
        if (tag == kTagFloat) {
            d = TruncateToInt32(r.Float());
            return true;
        }
        return r.Mismatch(tag, ShortName(), place);
    }
};

template <>
struct Codec<bool> {
    static std::string_view ShortName() { return "Boolean"; }
    static void Count(StringCounter&, const bool&) {}
    static void Write(BodyWriter& w, const bool& v) {
        w.Byte(kTagInt);
        w.Int32(v ? 1 : 0);
    }
    static bool Read(BodyReader& r, bool& d, const Place& place) {
        uint8_t tag = r.Tag();
        if (tag == kTagInt) {
            d = r.Int32() > 0;
            return true;
        }
        return r.Mismatch(tag, ShortName(), place);
    }
};

template <>
struct Codec<float> {
    static std::string_view ShortName() { return "Single"; }
    static void Count(StringCounter&, const float&) {}
    static void Write(BodyWriter& w, const float& v) {
        w.Byte(kTagFloat);
        w.Float(v);
    }
    static bool Read(BodyReader& r, float& d, const Place& place) {
        uint8_t tag = r.Tag();
        if (tag == kTagFloat) {
            d = r.Float();
            return true;
        }
        if (tag == kTagInt) {
            d = static_cast<float>(r.Int32());
            return true;
        }
        return r.Mismatch(tag, ShortName(), place);
    }
};

// Reads tag 250 or 251 into `text`; false for any other tag (nothing consumed beyond the tag).
inline bool ReadTextPayload(BodyReader& r, uint8_t tag, std::string_view& text, bool& present) {
    if (tag == kTagString) {
        text = r.String();
        present = true;
    } else if (tag == kTagPooledString) {
        present = r.Pooled(text);
    } else {
        return false;
    }
    if (text.size() > 15) r.Charge(text.size());  // beyond the in-place capacity of a string
    return true;
}

template <>
struct Codec<Text> {
    static std::string_view ShortName() { return "String"; }
    static void Count(StringCounter& c, const Text& v) {
        if (v) c.Text(*v);
    }
    static void Write(BodyWriter& w, const Text& v) {
        if (!v) return w.Byte(kTagNull);
        w.Text(*v);
    }
    static bool Read(BodyReader& r, Text& d, const Place& place) {
        uint8_t tag = r.Tag();
        std::string_view text;
        bool present = false;
        if (ReadTextPayload(r, tag, text, present)) {
            if (present) d.emplace(text);
            else d.reset();
            return true;
        }
        if (r.IsAbsentTag(tag) || (r.IsRecordTag(tag) && r.UnresolvedRecord(tag, ShortName(), place))) {
            d.reset();
            return true;
        }
        if (r.IsRecordTag(tag)) return false;
        return r.Mismatch(tag, ShortName(), place);
    }
};

template <>
struct Codec<std::string> {
    static std::string_view ShortName() { return "String"; }
    static void Count(StringCounter& c, const std::string& v) { c.Text(v); }
    static void Write(BodyWriter& w, const std::string& v) { w.Text(v); }
    static bool Read(BodyReader& r, std::string& d, const Place& place) {
        uint8_t tag = r.Tag();
        std::string_view text;
        bool present = false;
        if (ReadTextPayload(r, tag, text, present)) {
            if (!present && place.kind == Place::Kind::DictionaryKey) {
                r.Refuse({}, ShortName(), place);
                return false;
            }
            d.assign(text);
            return true;
        }
        if (r.IsRecordTag(tag)) {
            if (!r.UnresolvedRecord(tag, ShortName(), place)) return false;
            if (place.kind == Place::Kind::DictionaryKey) {
                r.Refuse({}, ShortName(), place);
                return false;
            }
            d.clear();
            return true;
        }
        if (r.IsAbsentTag(tag) && place.kind != Place::Kind::DictionaryKey) {
            d.clear();
            return true;
        }
        return r.Mismatch(tag, ShortName(), place);
    }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static_assert(sizeof(E) == 4, "a stored enumeration has 32-bit values");
    static const EnumInfo& Info() { return DescribeEnum(E{}); }
    static std::string_view ShortName() { return Info().shortName; }
    static std::string Name(const E& v) {
        std::string_view name = Info().NameOf(static_cast<int32_t>(v));
        return name.empty() ? std::to_string(static_cast<int32_t>(v)) : std::string(name);
    }
    static void Count(StringCounter& c, const E& v) {
        if (!c.enumsAsStrings) return;
        std::string_view name = Info().NameOf(static_cast<int32_t>(v));
        if (name.empty()) c.OwnedText(std::to_string(static_cast<int32_t>(v)));
        else c.Text(name);
    }
    static void Write(BodyWriter& w, const E& v) {
        if (w.enumsAsStrings) return w.Text(Name(v));
        w.Byte(kTagInt);
        w.Int32(static_cast<int32_t>(v));
    }
    static bool Read(BodyReader& r, E& d, const Place& place) {
        uint8_t tag = r.Tag();
        if (tag == kTagInt) {
            d = static_cast<E>(r.Int32());
            return true;
        }
        std::string_view text;
        bool present = false;
        if (ReadTextPayload(r, tag, text, present)) {
            std::optional<int32_t> value = present ? Info().Parse(text) : std::nullopt;
            if (!value) {
                // An unknown name: the text itself is the value, which the member cannot take.
                r.Refuse(present ? "String" : "", ShortName(), place);
                return false;
            }
            d = static_cast<E>(*value);
            return true;
        }
        return r.Mismatch(tag, ShortName(), place);
    }
};

template <class E>
struct Codec<std::vector<E>> {
    static_assert(!std::is_same_v<E, bool>, "a stored list of booleans is not supported");
    static std::string_view ShortName() { return "List`1"; }
    static void Count(StringCounter& c, const std::vector<E>& v) {
        for (const E& e : v) Codec<E>::Count(c, e);
    }
    static void Write(BodyWriter& w, const std::vector<E>& v) {
        w.Byte(kTagList);
        w.Int32(static_cast<int32_t>(v.size()));
        for (const E& e : v) Codec<E>::Write(w, e);
    }
    static bool ReadItems(BodyReader& r, std::vector<E>& d, Place::Kind element = Place::Kind::List) {
        size_t n = r.Count(1);
        r.Charge(n * sizeof(E));
        d.clear();
        d.resize(n);
        const Place place{element, {}, nullptr};
        r.Enter();
        for (size_t i = 0; i < n; ++i) Codec<E>::Read(r, d[i], place);
        r.Leave();
        return true;
    }
    static bool Read(BodyReader& r, std::vector<E>& d, const Place& place) {
        uint8_t tag = r.Tag();
        if (tag == kTagList) return ReadItems(r, d);
        if (r.IsAbsentTag(tag) || (r.IsRecordTag(tag) && r.UnresolvedRecord(tag, ShortName(), place))) {
            d.clear();
            return true;
        }
        if (r.IsRecordTag(tag)) return false;
        return r.Mismatch(tag, ShortName(), place);
    }
};

// The full type name of a stored kind, for the reports that name one.
template <class T>
std::string FullNameOf() {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Text>) return "System.String";
    else if constexpr (std::is_same_v<T, int32_t>) return "System.Int32";
    else if constexpr (std::is_same_v<T, float>) return "System.Single";
    else if constexpr (std::is_same_v<T, bool>) return "System.Boolean";
    else return std::string(Codec<T>::ShortName());
}

template <class K, class V>
struct Codec<OrderedMap<K, V>> {
    static std::string_view ShortName() { return "Dictionary`2"; }
    static void Count(StringCounter& c, const OrderedMap<K, V>& m) {
        for (const auto& [k, v] : m) {
            Codec<K>::Count(c, k);
            Codec<V>::Count(c, v);
        }
    }
    static void Write(BodyWriter& w, const OrderedMap<K, V>& m) {
        w.Byte(kTagDictionary);
        w.Int32(static_cast<int32_t>(m.size()));
        for (const auto& [k, v] : m) {
            Codec<K>::Write(w, k);
            Codec<V>::Write(w, v);
        }
    }
    static bool ReadItems(BodyReader& r, OrderedMap<K, V>& d) {
        size_t n = r.Count(2);
        r.Charge(n * sizeof(std::pair<K, V>));
        d.clear();
        d.reserve(n);
        static constexpr Place kKey{Place::Kind::DictionaryKey, {}, &Codec<K>::ShortName};
        static constexpr Place kValue{Place::Kind::DictionaryValue, {}, &Codec<K>::ShortName};
        r.Enter();
        for (size_t i = 0; i < n; ++i) {
            K key{};
            V value{};
            bool keyOk = Codec<K>::Read(r, key, kKey);
            bool valueOk = Codec<V>::Read(r, value, kValue);
            if (keyOk && valueOk && !d.Insert(std::move(key), std::move(value)))
                r.Refuse(Codec<V>::ShortName(), {}, kValue);  // a repeated key
        }
        r.Leave();
        return true;
    }
    // A list where a dictionary belongs: its elements are read as keys, as for a list of them, but no
    // dictionary can be made from a list of keys; the member keeps its value.
    static bool ReadListOfKeys(BodyReader& r) {
        size_t n = r.Count(1);
        static constexpr Place kElement{Place::Kind::List, {}, nullptr};
        r.Enter();
        for (size_t i = 0; i < n; ++i) {
            K key{};
            Codec<K>::Read(r, key, kElement);
        }
        r.Leave();
        r.Report("Unable to instantiate array of type " + FullNameOf<K>());
        return false;
    }
    static bool Read(BodyReader& r, OrderedMap<K, V>& d, const Place& place) {
        uint8_t tag = r.Tag();
        if (tag == kTagDictionary) return ReadItems(r, d);
        if (tag == kTagList) return ReadListOfKeys(r);
        if (r.IsAbsentTag(tag) || (r.IsRecordTag(tag) && r.UnresolvedRecord(tag, ShortName(), place))) {
            d.clear();
            return true;
        }
        if (r.IsRecordTag(tag)) return false;
        return r.Mismatch(tag, ShortName(), place);
    }
};

// A list, array or map member that is absent (255) until given.
template <class C, ContainerKind K>
struct Codec<NullableContainer<C, K>> {
    using Items = Codec<C>;
    static std::string_view ShortName() {
        if constexpr (K == ContainerKind::Array) {
            static const std::string name = std::string(Codec<typename C::value_type>::ShortName()) + "[]";
            return name;
        } else {
            return Items::ShortName();
        }
    }
    static void Count(StringCounter& c, const NullableContainer<C, K>& v) { Items::Count(c, v); }
    static void Write(BodyWriter& w, const NullableContainer<C, K>& v) {
        if (!v.IsGiven()) return w.Byte(kTagNull);
        Items::Write(w, v);
    }
    static bool Read(BodyReader& r, NullableContainer<C, K>& d, const Place& place) {
        uint8_t tag = r.Tag();
        if (tag == (K == ContainerKind::Map ? kTagDictionary : kTagList)) {
            if constexpr (K == ContainerKind::Map) Items::ReadItems(r, d);
            else Items::ReadItems(r, d, K == ContainerKind::Array ? Place::Kind::Array : Place::Kind::List);
            d.SetGiven();
            return true;
        }
        if constexpr (K == ContainerKind::Map) {
            if (tag == kTagList) return Items::ReadListOfKeys(r);
        }
        if (r.IsAbsentTag(tag) || (r.IsRecordTag(tag) && r.UnresolvedRecord(tag, ShortName(), place))) {
            d.SetAbsent();
            return true;
        }
        if (r.IsRecordTag(tag)) return false;
        return r.Mismatch(tag, ShortName(), place);
    }
};

// A list or dictionary that may be absent (tag 255).
template <class C>
struct Codec<std::optional<C>, std::enable_if_t<!std::is_same_v<C, std::string>>> {
    static std::string_view ShortName() { return Codec<C>::ShortName(); }
    static void Count(StringCounter& c, const std::optional<C>& v) {
        if (v) Codec<C>::Count(c, *v);
    }
    static void Write(BodyWriter& w, const std::optional<C>& v) {
        if (!v) return w.Byte(kTagNull);
        Codec<C>::Write(w, *v);
    }
    static bool Read(BodyReader& r, std::optional<C>& d, const Place& place) {
        uint8_t tag = r.PeekTag();
        if (r.IsAbsentTag(tag) || r.IsRecordTag(tag)) {
            r.Tag();
            if (r.IsRecordTag(tag) && !r.UnresolvedRecord(tag, ShortName(), place)) return false;
            d.reset();
            return true;
        }
        if (!d) {
            C fresh{};
            if (!Codec<C>::Read(r, fresh, place)) return false;
            d = std::move(fresh);
            return true;
        }
        return Codec<C>::Read(r, *d, place);
    }
};

template <class R>
struct Codec<std::shared_ptr<R>, std::enable_if_t<std::is_base_of_v<Record, R>>> {
    static std::string_view ShortName() {
        if constexpr (std::is_same_v<R, Record>) return "Object";
        else return R::StaticType().ShortName();
    }
    static void Count(StringCounter& c, const std::shared_ptr<R>& v) {
        if (v) c.RecordValue(*v);
    }
    static void Write(BodyWriter& w, const std::shared_ptr<R>& v) {
        if (!v) return w.Byte(kTagNull);
        w.RecordValue(*v);
    }
    static bool Read(BodyReader& r, std::shared_ptr<R>& d, const Place& place) {
        uint8_t tag = r.Tag();
        if (r.IsRecordTag(tag)) {
            std::shared_ptr<Record> record = r.ReadRecord(tag);
            if (!record) {
                d.reset();
                return true;
            }
            if constexpr (!std::is_same_v<R, Record>) {
                if (!record->Type().IsA(R::StaticType())) {
                    r.Refuse(record->Type().ShortName(), ShortName(), place);
                    return false;
                }
            }
            d = std::static_pointer_cast<R>(std::move(record));
            return true;
        }
        if (r.IsAbsentTag(tag)) {
            d.reset();
            return true;
        }
        return r.Mismatch(tag, ShortName(), place);
    }
};

template <class T>
inline constexpr bool kIsStorable = requires { Codec<T>::ShortName(); };

template <class T>
const TypeInfo& TypeOf() {
    static_assert(kIsStorable<T>,
                  "this type cannot be stored: use int32_t, float, bool, Text, std::string, an enum with "
                  "DescribeEnum, std::vector, OrderedMap, std::optional of those containers, List, Array, Map, or "
                  "std::shared_ptr of a record");
    static const TypeInfo info{
        &Codec<T>::ShortName,
        [](StringCounter& c, const void* v) { Codec<T>::Count(c, *static_cast<const T*>(v)); },
        [](BodyWriter& w, const void* v) { Codec<T>::Write(w, *static_cast<const T*>(v)); },
        [](BodyReader& r, void* d, const Place& p) { return Codec<T>::Read(r, *static_cast<T*>(d), p); },
    };
    return info;
}

}  // namespace plotwave::storage
