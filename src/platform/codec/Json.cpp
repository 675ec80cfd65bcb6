#include "platform/codec/Json.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace plotwave::platform {

// ---- values ---------------------------------------------------------------------------------------

namespace {
const std::string kEmptyString;
const JsonValue::Array kEmptyArray;
const JsonValue::Object kEmptyObject;
}  // namespace

bool JsonValue::AsBool(bool fallback) const {
    const bool* value = std::get_if<bool>(&value_);
    return value ? *value : fallback;
}

double JsonValue::AsNumber(double fallback) const {
    const double* value = std::get_if<double>(&value_);
    return value ? *value : fallback;
}

const std::string& JsonValue::AsString() const {
    const std::string* value = std::get_if<std::string>(&value_);
    return value ? *value : kEmptyString;
}

const JsonValue::Array& JsonValue::AsArray() const {
    const Array* value = std::get_if<Array>(&value_);
    return value ? *value : kEmptyArray;
}

const JsonValue::Object& JsonValue::AsObject() const {
    const Object* value = std::get_if<Object>(&value_);
    return value ? *value : kEmptyObject;
}

JsonValue::Array& JsonValue::MutableArray() {
    if (!IsArray()) value_ = Array{};
    return std::get<Array>(value_);
}

JsonValue::Object& JsonValue::MutableObject() {
    if (!IsObject()) value_ = Object{};
    return std::get<Object>(value_);
}

const JsonValue* JsonValue::Find(std::string_view name) const {
    const Object& members = AsObject();
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (it->name == name) return &it->value;
    }
    return nullptr;
}

size_t JsonValue::Size() const {
    if (IsArray()) return AsArray().size();
    if (IsObject()) return AsObject().size();
    return 0;
}

bool operator==(const JsonValue& a, const JsonValue& b) { return a.value_ == b.value_; }

std::string_view JsonKindName(JsonValue::Kind kind) {
    switch (kind) {
        case JsonValue::Kind::Null: return "null";
        case JsonValue::Kind::Bool: return "a boolean";
        case JsonValue::Kind::Number: return "a number";
        case JsonValue::Kind::String: return "text";
        case JsonValue::Kind::Array: return "an array";
        case JsonValue::Kind::Object: return "an object";
    }
    return "an unknown value";
}

// ---- parsing --------------------------------------------------------------------------------------

namespace {

// Builds the value tree from the parser's events. Only the open containers are on the stack, and values are only
// ever appended to the innermost one, so the pointers to the outer ones stay valid.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit TreeBuilder(const JsonLimits& limits) : limits_(limits) {}

    bool null() override { return Place(JsonValue()) != nullptr; }
    bool boolean(bool value) override { return Place(JsonValue(value)) != nullptr; }
    bool number_integer(number_integer_t value) override { return Place(JsonValue(static_cast<double>(value))) != nullptr; }
    bool number_unsigned(number_unsigned_t value) override {
        return Place(JsonValue(static_cast<double>(value))) != nullptr;
    }
    bool number_float(number_float_t value, const string_t&) override { return Place(JsonValue(value)) != nullptr; }
    bool string(string_t& value) override { return Place(JsonValue(std::move(value))) != nullptr; }
    bool binary(binary_t&) override { return Fail("binary values are not JSON"); }

    bool start_object(std::size_t) override { return Open(JsonValue(JsonValue::Object{})); }
    bool key(string_t& name) override {
        key_ = std::move(name);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(JsonValue(JsonValue::Array{})); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error while parsing ..."
        std::string_view text = e.what();
        if (size_t cut = text.find("] "); cut != std::string_view::npos) text.remove_prefix(cut + 2);
        if (text.starts_with("parse error ")) text.remove_prefix(12);
        std::string message(text);
        if (size_t at = message.find(": syntax error while parsing "); at != std::string::npos) {
            // "at line 1, column 5: syntax error while parsing value - unexpected end of input; ..."
            size_t dash = message.find(" - ", at);
            if (dash != std::string::npos) message = message.substr(0, at) + ": " + message.substr(dash + 3);
        }
        return Fail("syntax error " + message);
    }

    JsonValue TakeRoot() { return std::move(root_); }
    const std::string& Error() const { return error_; }

private:
    bool Fail(std::string text) {
        if (error_.empty()) error_ = std::move(text);
        return false;
    }

    JsonValue* Place(JsonValue value) {
        if (++values_ > limits_.maxValues) {
            Fail("more than " + std::to_string(limits_.maxValues) + " values");
            return nullptr;
        }
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        JsonValue* parent = open_.back();
        if (parent->IsArray()) {
            JsonValue::Array& elements = parent->MutableArray();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        JsonValue::Object& members = parent->MutableObject();
        members.push_back(JsonPair{std::move(key_), std::move(value)});
        return &members.back().value;
    }

    bool Open(JsonValue container) {
        if (open_.size() >= limits_.maxDepth) {
            return Fail("nesting deeper than " + std::to_string(limits_.maxDepth) + " levels");
        }
        JsonValue* placed = Place(std::move(container));
        if (!placed) return false;
        open_.push_back(placed);
        return true;
    }

    bool Close() {
        open_.pop_back();
        return true;
    }

    const JsonLimits& limits_;
    JsonValue root_;
    std::vector<JsonValue*> open_;
    std::string key_;
    size_t values_ = 0;
    std::string error_;
};

}  // namespace

JsonParsed ParseJson(std::string_view text, const JsonLimits& limits) {
    JsonParsed result;
    if (text.size() > limits.maxBytes) {
        result.error = "text of " + std::to_string(text.size()) + " bytes is over the limit of " +
                       std::to_string(limits.maxBytes);
        return result;
    }
    try {
        TreeBuilder builder(limits);
        bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                            /*strict=*/true, /*ignore_comments=*/false);
        if (!ok) {
            result.error = builder.Error().empty() ? std::string("unreadable JSON") : builder.Error();
            return result;
        }
        result.value = builder.TakeRoot();
        result.ok = true;
    } catch (const std::exception& e) {  // allocation failure, or a parser fault: a refused text either way
        result = JsonParsed{};
        result.error = std::string("unreadable JSON: ") + e.what();
    }
    return result;
}

// ---- binding --------------------------------------------------------------------------------------

namespace json_detail {

Outcome BindState::Mismatch(std::string_view expected, const JsonValue& found) {
    return Mismatch("expected " + std::string(expected) + ", found " + std::string(JsonKindName(found.GetKind())));
}

Outcome BindState::Mismatch(std::string_view what) {
    if (mismatches.size() < MaxListedMismatches) {
        mismatches.push_back((path.empty() ? std::string("(top)") : path) + ": " + std::string(what));
    }
    ++mismatchCount;
    return Outcome::Mismatch;
}

PathScope::PathScope(BindState& state, std::string_view name) : state_(state), size_(state.path.size()) {
    if (!state_.path.empty()) state_.path += '.';
    state_.path += name;
}

PathScope::PathScope(BindState& state, size_t index) : state_(state), size_(state.path.size()) {
    state_.path += '[';
    state_.path += std::to_string(index);
    state_.path += ']';
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x == y) continue;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

namespace {

std::string NumberText(double number) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

Outcome OutOfRange(BindState& state, double number, std::string_view type) {
    return state.Mismatch(NumberText(number) + " does not fit " + std::string(type));
}

// A whole-number member: any number strictly between the open bounds, truncated toward zero. The open bounds keep
// every fraction that truncates into the type's range (-2147483648.5 is an int, -2147483649 is not).
template <class Whole>
Outcome ReadWhole(const JsonValue& value, Whole& out, double above, double below, std::string_view type,
                  BindState& state) {
    if (!value.IsNumber()) return state.Mismatch("a number", value);
    double number = value.AsNumber();
    if (!(number > above && number < below)) return OutOfRange(state, number, type);
    out = static_cast<Whole>(number);
    return Outcome::Assigned;
}

}  // namespace

Outcome ReadBool(const JsonValue& value, bool& out, BindState& state) {
    if (!value.IsBool()) return state.Mismatch("a boolean", value);
    out = value.AsBool();
    return Outcome::Assigned;
}

Outcome ReadInt32(const JsonValue& value, int32_t& out, BindState& state) {
    return ReadWhole(value, out, -2147483649.0, 2147483648.0, "an int", state);
}

Outcome ReadUInt32(const JsonValue& value, uint32_t& out, BindState& state) {
    return ReadWhole(value, out, -1.0, 4294967296.0, "an unsigned int", state);
}

Outcome ReadFloat(const JsonValue& value, float& out, BindState& state) {
    if (!value.IsNumber()) return state.Mismatch("a number", value);
    double number = value.AsNumber();
    if (std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max())) {
        return OutOfRange(state, number, "a float");
    }
    out = static_cast<float>(number);
    return Outcome::Assigned;
}

Outcome ReadDouble(const JsonValue& value, double& out, BindState& state) {
    if (!value.IsNumber()) return state.Mismatch("a number", value);
    out = value.AsNumber();
    return Outcome::Assigned;
}

Outcome ReadString(const JsonValue& value, std::string& out, bool numberAsText, BindState& state) {
    if (value.IsString()) {
        out = value.AsString();
        return Outcome::Assigned;
    }
    if (numberAsText && value.IsNumber()) {
        out = NumberText(value.AsNumber());
        return Outcome::Assigned;
    }
    return state.Mismatch(numberAsText ? "text or a number" : "text", value);
}

}  // namespace json_detail

void LogJsonMismatches(std::string_view prefix, const std::vector<std::string>& mismatches, size_t mismatchCount) {
    for (const std::string& mismatch : mismatches) {
        Log::Warning(std::string(prefix) + " member " + mismatch + "; it keeps its default");
    }
    if (mismatchCount > mismatches.size()) {
        Log::Warning(std::string(prefix) + ": " + std::to_string(mismatchCount - mismatches.size()) +
                     " more members of the wrong kind keep their defaults");
    }
}

}  // namespace plotwave::platform
