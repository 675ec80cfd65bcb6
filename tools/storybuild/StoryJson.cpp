/*
 * Turns JSON records into the binary container of the storage reader, and reads that container
 * back to get typed records. Read calls Container, where a ContainerWriter walks the JSON from the
 * root and checks each value against the registered type that holds it. Values go into one buffer
 * while the kinds of record met are gathered in a class table; Finish puts the table in front, as
 * it is complete only after the walk. A problem makes its step return false, which ends the whole
 * walk, so the writer reports one problem per file. Reading back adds the storage reader's own
 * checks.
 */
#include "tools/storybuild/StoryJson.h"

#include <cstdint>
#include <limits>
#include <map>
#include <utility>

#include "platform/codec/Md5.h"
#include "platform/codec/Zlib.h"

namespace plotwave::tools::storybuild {

using nlohmann::json;
using storage::BodyWriter;
using storage::MemberInfo;
using storage::RecordType;

namespace {

// Positions 0 to 126 are thus in use, and each fits the single byte that Record writes in front of
// a record.
constexpr size_t kMaxShapes = 127;  // the reader's limit of class table entries

// Lists whose elements are all of one concrete record type: there an object may leave out "$type". (A list of an
// abstract type, such as commands, names each element's type.)
struct ElementType {
    // The owner and element are full registry names, compared exactly, with "+" before a nested
    // type; the member is the key as it stands in the JSON.
    std::string_view owner;
    std::string_view member;
    std::string_view element;
};
constexpr ElementType kElementTypes[] = {
    {"Plotwave.Player.Chapter", "states", "Plotwave.Player.Chapter+CommandState"},
    {"Plotwave.Player.Drama.Scene2DData", "layers", "Plotwave.Player.Scene2D.LayerDescription"},
    {"Plotwave.Player.Drama.DramaData", "episodes", "Plotwave.Player.Drama.DramaData+Episode"},
    {"Plotwave.Player.Drama.DramaData+Episode", "chapters", "Plotwave.Player.Drama.DramaData+Chapter"},
    {"Plotwave.Player.Commands.UI.TextArrow", "characters", "Plotwave.Player.Commands.UI.TextArrow+kvp"},
};

// Walks up the base types, so a type derived from an owner in the table inherits its entry. Null
// means no entry, or an element type that is not registered; the list is then written like any
// other and its objects must name their types.
const RecordType* ElementTypeOf(const RecordType& owner, std::string_view member) {
    for (const RecordType* t = &owner; t; t = t->Base())
        for (const ElementType& entry : kElementTypes)
            if (entry.owner == t->FullName() && entry.member == member) return storage::RecordRegistry::Find(entry.element);
    return nullptr;
}

// Writes the body of one container: values as the walk meets them, then the class table in front.
class ContainerWriter {
public:
    // Both the file name and the error list are only referred to, so they must outlive the writer,
    // as they do in Container.
    ContainerWriter(std::string_view file, std::vector<std::string>& errors) : file_(file), errors_(errors) {}

    // A record where `expected` (root) or a type of short name `expectedName` (a member) belongs.
    bool Record(const json& object, const RecordType* expected, std::string_view expectedName, const std::string& path) {
        if (!object.is_object()) return Error(path, "a record must be a JSON object");
        // A "$type" in the object takes the place of the expected type and is checked against it
        // below. A record in a plain member arrives with no expected type, so there "$type" is
        // required.
        const RecordType* type = expected;
        if (auto it = object.find("$type"); it != object.end()) {
            if (!it->is_string()) return Error(path + ".$type", "\"$type\" must be a text");
            std::string name = it->get<std::string>();
            type = storage::RecordRegistry::Find(name);
            if (!type) return Error(path + ".$type", "unknown type \"" + name + "\"");
        }
        if (!type) return Error(path, "a record needs \"$type\"");
        if (type->IsAbstract()) return Error(path, "type \"" + std::string(type->FullName()) + "\" is abstract");
        if (expected && !type->IsA(*expected))
            return Error(path, "a " + std::string(type->ShortName()) + " cannot stand for a " +
                                   std::string(expected->ShortName()));
        // Members know just the short name of their type, so the base chain is compared by short
        // name. "Object" accepts a record of any type.
        if (!expectedName.empty() && expectedName != "Object" && !DerivesFrom(*type, expectedName))
            return Error(path, "a " + std::string(type->ShortName()) + " cannot stand for a " + std::string(expectedName));

        // The two lists run in parallel, and a made id later adds one more name at the end of
        // names. An unknown member ends the walk here, before anything of this record is written.
        std::vector<std::string> names;
        std::vector<std::pair<const json*, const MemberInfo*>> members;
        for (const auto& [key, value] : object.items()) {
            if (key == "$type") continue;
            const MemberInfo* member = type->FindMember(key);
            if (!member)
                return Error(path + "." + key,
                             "unknown member \"" + key + "\" of " + std::string(type->FullName()));
            names.push_back(key);
            members.emplace_back(&value, member);
        }
        // An id is made when the key is absent and the type has a String member of that name. A
        // null id counts as present and stays null.
        const MemberInfo* idMember = type->FindMember("id");
        bool makeId = !object.contains("id") && idMember && idMember->type->shortName() == "String";
        if (makeId) names.push_back("id");

        // A shape is the type name plus the member names in writing order, so records of one type
        // with different members get separate table entries. JSON keys are walked in sorted order,
        // so their order in the source does not matter. A made id does: a given id comes before
        // "name", a made one after it, which gives two shapes.
        std::string shape(type->FullName());
        for (const std::string& name : names) shape += "\n" + name;
        // A new shape takes the current table size as its position; for a known one the stored
        // position is returned and nothing is added.
        auto [it, added] = shapeIds_.try_emplace(shape, shapes_.size());
        if (added) {
            if (shapes_.size() >= kMaxShapes) return Error(path, "more than 127 kinds of record in one file");
            shapes_.emplace_back(std::string(type->FullName()), names);
        }
        // The reader finds the member names through this position, so the values that follow carry
        // none and must come in exactly the order of names.
        values_.Byte(static_cast<std::uint8_t>(it->second));
        for (size_t i = 0; i < members.size(); ++i) {
            const json& value = *members[i].first;
            std::string at = path + "." + names[i];
            const RecordType* element = ElementTypeOf(*type, names[i]);
            // A null in place of such a list goes through Value, which accepts it for list
            // members.
            if (element && value.is_array()) {
                if (!RecordList(value, *element, at)) return false;
            } else if (!Value(value, members[i].second->type->shortName(), at)) {
                return false;
            }
        }
        // Written last because its name was appended last.
        if (makeId) values_.Text(StoryJson::MadeId(file_, path));
        return true;
    }

    // A value of stored kind `kind` (a member's short type name), or of any kind when `kind` is empty.
    bool Value(const json& value, std::string_view kind, const std::string& path) {
        // A number with a fraction part is refused even when it is whole, such as 3.0, because
        // JSON parsing gives it the floating type.
        if (kind == "Int32") {
            if (!value.is_number_integer()) return Error(path, "an integer belongs here");
            return Int(value, path);
        }
        // Integers are accepted and stored under the float tag, so 2 and 2.0 give the same bytes.
        if (kind == "Single") {
            if (!value.is_number()) return Error(path, "a number belongs here");
            values_.Byte(storage::kTagFloat);
            values_.Float(static_cast<float>(value.get<double>()));
            return true;
        }
        // Truth values have no tag of their own here and are stored as the integers 1 and 0.
        if (kind == "Boolean") {
            if (!value.is_boolean()) return Error(path, "true or false belongs here");
            values_.Byte(storage::kTagInt);
            values_.Int32(value.get<bool>() ? 1 : 0);
            return true;
        }
        if (kind == "String") {
            if (!value.is_string() && !value.is_null()) return Error(path, "a text or null belongs here");
            return Any(value, path);
        }
        if (kind == "List`1" || kind.ends_with("[]")) {  // a list, or an array ("String[]")
            if (!value.is_array() && !value.is_null()) return Error(path, "a list or null belongs here");
            return Any(value, path);
        }
        if (kind == "Dictionary`2") {
            // An object with "$type" is refused because Any would write it as a record instead of
            // a dictionary.
            if (!(value.is_object() && !value.contains("$type")) && !value.is_null())
                return Error(path, "a dictionary (an object without \"$type\") or null belongs here");
            return Any(value, path);
        }
        if (kind.empty()) return Any(value, path);
        // A record or an enumeration.
        if (value.is_object()) return Record(value, nullptr, kind, path);
        // An enumeration may be given by name or by number; neither is compared with the
        // enumeration's values at this point.
        if (value.is_string() || value.is_number_integer() || value.is_null()) return Any(value, path);
        return Error(path, "a " + std::string(kind) + " belongs here");
    }

    // A list of records of `element` (or types derived from it); null elements stay null.
    bool RecordList(const json& list, const RecordType& element, const std::string& path) {
        // The count covers null elements too, so each must leave its tag: a record, null and a
        // record give count 3 and three entries.
        values_.Byte(storage::kTagList);
        values_.Int32(static_cast<std::int32_t>(list.size()));
        for (size_t i = 0; i < list.size(); ++i) {
            std::string at = path + "[" + std::to_string(i) + "]";
            if (list[i].is_null()) {
                values_.Byte(storage::kTagNull);
            } else if (!Record(list[i], &element, {}, at)) {
                return false;
            }
        }
        return true;
    }

    // Call it once the walk has succeeded. The body is the number of shapes, each shape's name and
    // members, an empty text pool and then the values.
    std::vector<std::uint8_t> Finish() {
        BodyWriter head(counter_, 0, false);
        head.Int32(static_cast<std::int32_t>(shapes_.size()));
        for (const auto& [name, members] : shapes_) {
            head.String(name);
            head.Byte(static_cast<std::uint8_t>(members.size()));
            for (const std::string& member : members) head.String(member);
        }
        head.Int32(0);  // no pooled texts
        head.out.insert(head.out.end(), values_.out.begin(), values_.out.end());
        std::vector<std::uint8_t> container = {'T', 'B', 'S', 'D', 2, 0};
        // The length and the checksum cover the body after the values have been joined to it, so
        // they are worked out last, yet they stand before it in the container.
        BodyWriter lengths(counter_, 0, false);
        lengths.Int32(static_cast<std::int32_t>(head.out.size()));
        lengths.Int32(static_cast<std::int32_t>(platform::Zlib::Crc32(head.out)));
        container.insert(container.end(), lengths.out.begin(), lengths.out.end());
        container.insert(container.end(), head.out.begin(), head.out.end());
        return container;
    }

private:
    bool Error(const std::string& path, const std::string& message) {
        errors_.push_back(std::string(file_) + ": " + path + ": " + message);
        return false;
    }

    // The type itself counts as well as its bases.
    static bool DerivesFrom(const RecordType& type, std::string_view shortName) {
        for (const RecordType* t = &type; t; t = t->Base())
            if (t->ShortName() == shortName) return true;
        return false;
    }

    // JSON keeps non-negative integers as unsigned, and a large one would turn negative if read as
    // signed, so each kind has its own comparison. 2147483647 and -2147483648 pass, 2147483648 is
    // refused.
    bool Int(const json& value, const std::string& path) {
        bool fits = value.is_number_unsigned()
                        ? value.get<std::uint64_t>() <= std::uint64_t{std::numeric_limits<std::int32_t>::max()}
                        : value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                              value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
        if (!fits) return Error(path, "the integer is beyond 32 bits");
        values_.Byte(storage::kTagInt);
        values_.Int32(static_cast<std::int32_t>(value.get<std::int64_t>()));
        return true;
    }

    // Any JSON value by its own kind.
    bool Any(const json& value, const std::string& path) {
        switch (value.type()) {
            case json::value_t::null:
                values_.Byte(storage::kTagNull);
                return true;
            case json::value_t::boolean:
                values_.Byte(storage::kTagInt);
                values_.Int32(value.get<bool>() ? 1 : 0);
                return true;
            case json::value_t::number_integer:
            case json::value_t::number_unsigned:
                return Int(value, path);
            case json::value_t::number_float:
                values_.Byte(storage::kTagFloat);
                values_.Float(static_cast<float>(value.get<double>()));
                return true;
            case json::value_t::string:
                values_.Text(value.get_ref<const std::string&>());
                return true;
            case json::value_t::array: {
                values_.Byte(storage::kTagList);
                values_.Int32(static_cast<std::int32_t>(value.size()));
                size_t i = 0;
                for (const json& element : value) {
                    std::string at = path + "[" + std::to_string(i++) + "]";
                    // No stored list holds dictionaries: an object here is a record and names its type.
                    if (element.is_object() && !element.contains("$type"))
                        return Error(at, "a record in a list needs \"$type\"");
                    // The empty kind sends the element back to Any, so nested lists are handled by
                    // recursion.
                    if (!Value(element, {}, at)) return false;
                }
                return true;
            }
            case json::value_t::object: {
                // The "$type" key is what tells a record from a dictionary, so a dictionary cannot
                // have an entry of that name.
                if (value.contains("$type")) return Record(value, nullptr, {}, path);
                values_.Byte(storage::kTagDictionary);
                values_.Int32(static_cast<std::int32_t>(value.size()));
                for (const auto& [key, entry] : value.items()) {
                    values_.Text(key);
                    if (!Value(entry, {}, path + "." + key)) return false;
                }
                return true;
            }
            default:
                return Error(path, "a value of this kind cannot be stored");
        }
    }

    std::string_view file_;
    std::vector<std::string>& errors_;
    storage::StringCounter counter_{false};  // empty: every text is written in place
    // Must stay declared after counter_, which its initializer uses, since members are built in
    // the order of declaration.
    BodyWriter values_{counter_, 0, false};
    std::vector<std::pair<std::string, std::vector<std::string>>> shapes_;  // the class table
    // Maps the shape text built in Record to its position in shapes_; the two grow together.
    std::map<std::string, size_t> shapeIds_;
};

}  // namespace

// The 32 hex digits are cut into groups of 8, 4, 4, 4 and 12. The same file and path give the same
// id in each build, but renaming the file or putting an element before "$.states[2]" changes the
// ids made there.
std::string StoryJson::MadeId(std::string_view file, std::string_view path) {
    std::string hex = platform::Md5::HexOf(std::string(file) + "#" + std::string(path));
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20, 12);
}

std::optional<std::vector<std::uint8_t>> StoryJson::Container(const json& source, const RecordType& root,
                                                              std::string_view file, std::vector<std::string>& errors) {
    ContainerWriter writer(file, errors);
    // When the walk fails, the half-filled buffers go away with the writer and Finish is not
    // called.
    if (!writer.Record(source, &root, {}, "$")) return std::nullopt;
    return writer.Finish();
}

std::shared_ptr<storage::Record> StoryJson::Read(const json& source, const RecordType& root, std::string_view file,
                                                 std::vector<std::string>& errors) {
    auto container = Container(source, root, file, errors);
    if (!container) return nullptr;
    // The caller's list may already hold errors of other files, so success is judged by whether it
    // grew during the read, not by whether it is empty.
    size_t before = errors.size();
    storage::BinaryReadOptions options;
    options.onError = [&](const std::string& text) { errors.push_back(std::string(file) + ": " + text); };
    auto record = storage::BinarySerializer::Deserialize<storage::Record>(*container, options);
    // A single report from the reader rejects the record, even if one was returned.
    if (errors.size() != before) return nullptr;
    if (!record) {
        errors.push_back(std::string(file) + ": $: no record could be read");
        return nullptr;
    }
    return record;
}

}  // namespace plotwave::tools::storybuild
