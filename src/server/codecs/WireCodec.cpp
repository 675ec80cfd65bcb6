#include "server/codecs/WireCodec.h"

#include <limits>

#include "platform/codec/MessagePackJson.h"

namespace plotwave::server {
namespace detail {

bool ReadState::Spend(uint32_t count, size_t elementSize) {
    size_t cost = static_cast<size_t>(count) * elementSize;
    if (cost > elementBudget) {
        return reader.Fail("a list or map of " + std::to_string(count) + " elements exceeds the decoding budget");
    }
    elementBudget -= cost;
    return true;
}

bool WrongForm(ReadState& state, size_t at, std::string_view expected, MessagePackForm found) {
    std::string text = "expected ";
    text += expected;
    text += ", found ";
    text += platform::FormName(found);
    return state.reader.FailAt(at, text);
}

bool ReadInt32Slow(ReadState& state, int32_t& out) {
    MessagePackItem item;
    size_t at = state.reader.Offset();
    if (!state.reader.Read(item)) return false;
    switch (item.form) {
        case MessagePackForm::PositiveFixInt:
        case MessagePackForm::UInt8:
        case MessagePackForm::UInt16:
            out = static_cast<int32_t>(item.unsignedValue);
            return true;
        case MessagePackForm::UInt32:
            if (item.unsignedValue > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
                return state.reader.FailAt(at, "uint32 " + std::to_string(item.unsignedValue) + " is beyond int range");
            }
            out = static_cast<int32_t>(item.unsignedValue);
            return true;
        case MessagePackForm::NegativeFixInt:
        case MessagePackForm::Int8:
        case MessagePackForm::Int16:
        case MessagePackForm::Int32:
            out = static_cast<int32_t>(item.signedValue);
            return true;
        case MessagePackForm::Float32:
        case MessagePackForm::Float64: {
            // Only a finite value whose whole part fits converts; NaN or 1e30 is refused like any wrong form.
            double whole = std::trunc(item.floatValue);
            if (!std::isfinite(whole) || whole < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
                whole > static_cast<double>(std::numeric_limits<int32_t>::max())) {
                return state.reader.FailAt(at, std::string(platform::FormName(item.form)) + " is not a finite number in int range");
            }
            out = static_cast<int32_t>(whole);
            return true;
        }
        default:  // nil too: an int member has no null, so a nil one makes the message undecodable
            return WrongForm(state, at, "an int", item.form);
    }
}

bool ReadBool(ReadState& state, bool& out) {
    MessagePackItem item;
    size_t at = state.reader.Offset();
    if (!state.reader.Read(item)) return false;
    switch (item.form) {
        case MessagePackForm::True: out = true; return true;
        case MessagePackForm::False: out = false; return true;
        default: return WrongForm(state, at, "a bool", item.form);  // nil too, as for ints
    }
}

bool ReadStringSlow(ReadState& state, NullableString& out) {
    MessagePackItem item;
    size_t at = state.reader.Offset();
    if (!state.reader.Read(item)) return false;
    if (item.form == MessagePackForm::Nil) {
        out.reset();
        return true;
    }
    if (item.Kind() != MessagePackKind::String) return WrongForm(state, at, "a string", item.form);
    out.emplace(item.bytes);
    return true;
}

bool ReadKeyString(ReadState& state, std::string& out) {
    MessagePackItem item;
    size_t at = state.reader.Offset();
    if (!state.reader.Read(item)) return false;
    if (item.Kind() != MessagePackKind::String) return WrongForm(state, at, "a string key", item.form);
    out.assign(item.bytes);
    return true;
}

bool ReadContainerHeaderSlow(ReadState& state, MessagePackKind kind, std::string_view what, uint32_t& count) {
    MessagePackItem item;
    size_t at = state.reader.Offset();
    if (!state.reader.Read(item)) return false;
    if (item.Kind() != kind) {
        std::string expected(kind == MessagePackKind::Map ? "a map for " : "an array for ");
        expected += what;
        return WrongForm(state, at, expected, item.form);
    }
    count = item.count;
    return true;
}

std::string DecodeErrorText(std::string_view typeName, const ReadState& state) {
    std::string text = "could not decode ";
    text += typeName;
    text += ": ";
    text += state.reader.Error().empty() ? std::string("unknown fault") : state.reader.Error();
    if (!state.path.empty()) {
        text += " (in ";
        text += state.path;
        text += ")";
    }
    return text;
}

}  // namespace detail

std::string WireJson(std::span<const uint8_t> bytes) {
    auto rendered = platform::MessagePackToJson(bytes);
    return rendered.ok ? rendered.json : "<" + rendered.error + ">";
}

}  // namespace plotwave::server
