#pragma once
// Readable JSON sources of stored records. A record is a JSON object whose "$type" is the record's stored name
// (the root may leave it out: its type is the file's kind); its other members are the record's members by their
// stored names. Numbers, texts, booleans, lists, dictionaries (objects without "$type") and null take the forms
// the serializer stores. A record without "id" that has an "id" member gets one made from the file name and its
// JSON path, so a build is the same every time.
//
// Reading goes through the serializer's own reader: the JSON becomes an uncompressed container whose class table
// names exactly the members given, and BinarySerializer reads it into records, so a source obeys the same rules
// as a stored file. Before that every member is checked against the record descriptors: an unknown type or
// member, or a value of the wrong kind, is an error naming the file and the JSON path ("$.states[0].commands[2]").

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "storage/BinarySerializer.h"

namespace plotwave::tools::storybuild {

class StoryJson {
public:
    // The record `source` describes, of type `root` or one derived from it; null after adding errors, which name
    // `file` and the JSON path.
    static std::shared_ptr<storage::Record> Read(const nlohmann::json& source, const storage::RecordType& root,
                                                 std::string_view file, std::vector<std::string>& errors);
    template <class T>
    static std::shared_ptr<T> Read(const nlohmann::json& source, std::string_view file, std::vector<std::string>& errors) {
        return std::static_pointer_cast<T>(Read(source, T::StaticType(), file, errors));
    }

    // The uncompressed container of `source` (no checks beyond the forms); for the reader above and for tests.
    static std::optional<std::vector<std::uint8_t>> Container(const nlohmann::json& source, const storage::RecordType& root,
                                                              std::string_view file, std::vector<std::string>& errors);

    // The identifier made for a record without one: a GUID-formed MD5 of the file name and the JSON path.
    static std::string MadeId(std::string_view file, std::string_view path);
};

}  // namespace plotwave::tools::storybuild
