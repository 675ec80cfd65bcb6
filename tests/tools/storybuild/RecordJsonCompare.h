/*
 * Walks a JSON value and a stored tree side by side, going down through lists, records and
 * dictionaries, and stops at the first difference. The path grows on the way down, so a failure
 * names its place, such as $.states[0].commands[1]. Records may hold members the source lacks,
 * while lists and dictionaries must also agree in size.
 */
#pragma once
// Compares a JSON source with the untyped tree read back from the file built from it: every member the source
// gives must come back with the same value (members it leaves out keep their defaults and are not compared).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "storage/BinarySerializer.h"

namespace plotwave::tools::storybuild::testing {

// Returns a gtest result instead of asserting, so each level can hand the deepest failure up
// unchanged and the caller's EXPECT_TRUE prints it.
inline ::testing::AssertionResult SameAsSource(const nlohmann::json& source, const storage::BinaryValue& stored,
                                               const std::string& path = "$") {
    using Kind = storage::BinaryValue::Kind;
    auto differ = [&](const std::string& why) { return ::testing::AssertionFailure() << path << ": " << why; };
    switch (source.type()) {
        case nlohmann::json::value_t::null:
            return stored.kind == Kind::Absent ? ::testing::AssertionSuccess() : differ("not absent");
        case nlohmann::json::value_t::boolean:
            // The stored form has no kind of its own for booleans here: true must come back as Int
            // 1 and false as Int 0.
            if (stored.kind != Kind::Int || stored.intValue != (source.get<bool>() ? 1 : 0)) return differ("bool differs");
            return ::testing::AssertionSuccess();
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: {
            double expected = source.get<double>();
            // Int and Float are both accepted, so a source 1 matches a stored 1 or 1.0. A value of
            // another kind becomes NAN.
            double got = stored.kind == Kind::Int     ? static_cast<double>(stored.intValue)
                         : stored.kind == Kind::Float ? static_cast<double>(stored.floatValue)
                                                      : NAN;
            // The negated form matters: comparisons with NAN are false, so a stored value that is
            // no number fails here, while testing for >= 1e-5 would let it pass. The tolerance is
            // absolute and does not grow with the number.
            if (!(std::fabs(got - expected) < 1e-5)) return differ("number differs");
            return ::testing::AssertionSuccess();
        }
        case nlohmann::json::value_t::string:
            if (stored.kind != Kind::Text || stored.text != source.get<std::string>())
                return differ("text differs: \"" + stored.text + "\"");
            return ::testing::AssertionSuccess();
        case nlohmann::json::value_t::array:
            // Comparing the sizes first keeps items[i] in range below.
            if (stored.kind != Kind::List || stored.items.size() != source.size()) return differ("list differs");
            for (size_t i = 0; i < source.size(); ++i) {
                auto same = SameAsSource(source[i], stored.items[i], path + "[" + std::to_string(i) + "]");
                if (!same) return same;
            }
            return ::testing::AssertionSuccess();
        case nlohmann::json::value_t::object:
            // A JSON object can have been stored as a record or as a dictionary; the stored kind
            // decides which rules apply.
            if (stored.kind == Kind::Record) {
                // A record keeps its type name in text. The source may leave "$type" out, and then
                // the type is not compared.
                if (source.contains("$type") && source["$type"] != stored.text) return differ("type is " + stored.text);
                for (const auto& [key, value] : source.items()) {
                    if (key == "$type") continue;
                    const storage::BinaryValue* member = stored.Get(key);
                    // A null in the source also needs a member here, one of kind Absent; a member
                    // that cannot be found is a failure.
                    if (!member) return differ("member " + key + " is missing");
                    auto same = SameAsSource(value, *member, path + "." + key);
                    if (!same) return same;
                }
                return ::testing::AssertionSuccess();
            }
            // Keys and values are counted separately in items, so a source with 3 entries needs 6
            // items. With the sizes equal and each source key found, an extra stored entry cannot
            // slip through. "$type" has no special meaning in this branch.
            if (stored.kind != Kind::Dictionary || stored.items.size() != 2 * source.size())
                return differ("dictionary differs");
            for (const auto& [key, value] : source.items()) {
                const storage::BinaryValue* entry = stored.Get(key);
                if (!entry) return differ("entry " + key + " is missing");
                auto same = SameAsSource(value, *entry, path + "." + key);
                if (!same) return same;
            }
            return ::testing::AssertionSuccess();
        // Reached by the library's remaining kinds, binary and discarded.
        default:
            return differ("unexpected JSON kind");
    }
}

}  // namespace plotwave::tools::storybuild::testing
