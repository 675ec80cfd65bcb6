#pragma once
// Stored records: the descriptors through which the binary serializer writes and reads them.
//
// A record type derives from `Record` (directly or through another record) and declares its stored
// members once, inside the class:
//
//     struct Jump : Command {
//         Text nextID;
//         PLOTWAVE_RECORD(Jump, Command, "Plotwave.Player.Commands.Jump", PLOTWAVE_FIELD(nextID))
//     };
//
// The member's stored kind is deduced from its C++ type (see TypeOf in RecordCodec.h); a type that
// cannot be stored, or a member that belongs to another class, fails to compile. Members are listed in
// declaration order; the serializer derives both orders it needs (the walk that numbers classes and
// pools strings, and the sorted order of the stored values). Types are found by stored name through
// RecordRegistry, which each subsystem fills once with its record types.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace plotwave::storage {

class Record;
class RecordType;
class StringCounter;
class BodyWriter;
class BodyReader;

// A stored text that may be absent (absent and "" are different stored values).
using Text = std::optional<std::string>;

// The default of a record's `id` that is a fresh identifier: `Text id = FreshId(&NewId);`, declared as the first
// member of the record's root type. A reader constructing a record whose stored form carries `id` holds a
// StoredIdFollows, and that record's first FreshId then draws nothing (absent): the stored value replaces it.
Text FreshId(std::string (*draw)());

class StoredIdFollows {
public:
    explicit StoredIdFollows(bool follows);
    ~StoredIdFollows();
    StoredIdFollows(const StoredIdFollows&) = delete;
    StoredIdFollows& operator=(const StoredIdFollows&) = delete;
};

// Where a value being read goes, for the texts of "Invalid cast" reports.
struct Place {
    enum class Kind : uint8_t { Root, Member, List, Array, DictionaryKey, DictionaryValue };
    Kind kind = Kind::Root;
    std::string_view member;                       // Kind::Member: the member's name
    std::string_view (*keyShortName)() = nullptr;  // dictionary places report the key type
};

// How one C++ value type is counted, written and read; one instance per type (TypeOf<T>()).
struct TypeInfo {
    std::string_view (*shortName)();
    void (*count)(StringCounter&, const void* value);
    void (*write)(BodyWriter&, const void* value);
    // Reads one value into `dest`; false when the stored value was refused (dest unchanged).
    bool (*read)(BodyReader&, void* dest, const Place& place);
};

template <class T>
const TypeInfo& TypeOf();

struct MemberInfo {
    std::string_view name;
    bool isProperty = false;
    const TypeInfo* type = nullptr;
    void* (*access)(Record&) = nullptr;

    const void* Get(const Record& record) const { return access(const_cast<Record&>(record)); }
    void* Get(Record& record) const { return access(record); }
};

class Record {
public:
    virtual ~Record() = default;
    virtual const RecordType& Type() const = 0;

protected:
    Record() = default;
    Record(const Record&) = default;
    Record& operator=(const Record&) = default;
};

class RecordType {
public:
    using Factory = std::shared_ptr<Record> (*)();

    RecordType(std::string_view fullName, const RecordType* base, Factory create, std::vector<MemberInfo> own,
               size_t instanceSize = 0);
    RecordType(const RecordType&) = delete;
    RecordType& operator=(const RecordType&) = delete;

    // The stored name: namespace, ".", name; a nested type as owner's full name, "+", name.
    std::string_view FullName() const { return fullName_; }
    // The last part of the full name ("CommandState" for "Plotwave.Player.Chapter+CommandState").
    std::string_view ShortName() const { return shortName_; }
    const RecordType* Base() const { return base_; }
    bool IsAbstract() const { return create_ == nullptr; }
    size_t InstanceSize() const { return instanceSize_; }  // bytes of one instance, for read budgets
    // A new instance with its constructor's defaults; empty for an abstract type.
    std::shared_ptr<Record> Create() const { return create_ ? create_() : nullptr; }

    // Own fields, then inherited fields, then own properties, then inherited ones (declaration order).
    const std::vector<MemberInfo>& WalkOrder() const { return walk_; }
    // All fields sorted by name, then all properties sorted by name: the order of the stored values.
    const std::vector<MemberInfo>& WriteOrder() const { return write_; }
    // A field of that exact name (own or inherited), else a property of that name; null when none.
    const MemberInfo* FindMember(std::string_view name) const;
    // True when this type is `other` or derives from it.
    bool IsA(const RecordType& other) const;

    template <class Self, class Base, bool Abstract>
    static RecordType Make(std::string_view fullName, std::initializer_list<MemberInfo> own);

private:
    std::string_view fullName_;
    std::string_view shortName_;
    const RecordType* base_;
    Factory create_;
    size_t instanceSize_;
    std::vector<MemberInfo> fields_;      // walk order
    std::vector<MemberInfo> properties_;  // walk order
    std::vector<MemberInfo> walk_;
    std::vector<MemberInfo> write_;
};

// Record types by stored full name. Registration is explicit (each subsystem registers its types
// once), because a static library drops object files that nothing references.
class RecordRegistry {
public:
    static void Add(const RecordType& type);
    template <class... T>
    static void AddAll() {
        (Add(T::StaticType()), ...);
    }
    static const RecordType* Find(std::string_view fullName);
};

namespace detail {

template <class P>
struct MemberPointer;
template <class C, class M>
struct MemberPointer<M C::*> {
    using Class = C;
    using Value = M;
};

}  // namespace detail

template <class Owner, auto Ptr>
MemberInfo Member(std::string_view name, bool isProperty) {
    using Pointer = detail::MemberPointer<decltype(Ptr)>;
    static_assert(std::is_same_v<typename Pointer::Class, Owner>,
                  "a stored member must be declared by the record that lists it");
    return MemberInfo{name, isProperty, &TypeOf<typename Pointer::Value>(),
                      [](Record& r) -> void* { return &(static_cast<Owner&>(r).*Ptr); }};
}

template <class Self, class Base, bool Abstract>
RecordType RecordType::Make(std::string_view fullName, std::initializer_list<MemberInfo> own) {
    static_assert(std::is_base_of_v<Record, Self>, "a record type derives from Record");
    static_assert(std::is_base_of_v<Base, Self>, "the named base is not a base of the record");
    const RecordType* base = nullptr;
    if constexpr (!std::is_same_v<Base, Record>) base = &Base::StaticType();
    Factory create = nullptr;
    if constexpr (!Abstract) create = []() -> std::shared_ptr<Record> { return std::make_shared<Self>(); };
    return RecordType(fullName, base, create, std::vector<MemberInfo>(own), sizeof(Self));
}

}  // namespace plotwave::storage

// Declares the record's descriptor inside its class. Base is Record for a root record type.
#define PLOTWAVE_RECORD_DESCRIPTOR(Self, BaseType, storedName, abstract, ...)                                  \
public:                                                                                                     \
    static const ::plotwave::storage::RecordType& StaticType() {                                            \
        using RecordSelf [[maybe_unused]] = Self;                                                           \
        static const ::plotwave::storage::RecordType type =                                                 \
            ::plotwave::storage::RecordType::Make<Self, BaseType, abstract>(storedName, {__VA_ARGS__});     \
        return type;                                                                                        \
    }                                                                                                       \
    const ::plotwave::storage::RecordType& Type() const override { return StaticType(); }

#define PLOTWAVE_RECORD(Self, BaseType, storedName, ...) \
    PLOTWAVE_RECORD_DESCRIPTOR(Self, BaseType, storedName, false, __VA_ARGS__)
// A record type the reader never instantiates ("type not found" when a file names it).
#define PLOTWAVE_ABSTRACT_RECORD(Self, BaseType, storedName, ...) \
    PLOTWAVE_RECORD_DESCRIPTOR(Self, BaseType, storedName, true, __VA_ARGS__)
#define PLOTWAVE_FIELD(member) ::plotwave::storage::Member<RecordSelf, &RecordSelf::member>(#member, false)
// A read-write property: stored after all fields, in its own sorted group.
#define PLOTWAVE_PROPERTY(member) ::plotwave::storage::Member<RecordSelf, &RecordSelf::member>(#member, true)

#include "storage/RecordCodec.h"
