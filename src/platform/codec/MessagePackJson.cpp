#include "platform/codec/MessagePackJson.h"

#include <charconv>
#include <cmath>

#include "platform/codec/MessagePackReader.h"
#include "platform/text/Utf8.h"

namespace plotwave::platform {
namespace {

template <class T>
void AppendNumber(std::string& out, T value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendByteArray(std::string& out, std::string_view bytes) {
    out += '[';
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ',';
        AppendNumber(out, static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
    }
    out += ']';
}

bool Render(MessagePackReader& reader, std::string& out, size_t maxOutput) {
    if (out.size() > maxOutput) {
        return reader.Fail("JSON rendering longer than " + std::to_string(maxOutput) + " bytes");
    }
    MessagePackItem item;
    if (!reader.Read(item)) {
        return false;
    }
    switch (item.Kind()) {
        case MessagePackKind::Nil: out += "null"; return true;
        case MessagePackKind::Bool: out += item.boolean ? "true" : "false"; return true;
        case MessagePackKind::SignedInt: AppendNumber(out, item.signedValue); return true;
        case MessagePackKind::UnsignedInt: AppendNumber(out, item.unsignedValue); return true;
        case MessagePackKind::Float:
            if (std::isfinite(item.floatValue)) {
                if (item.form == MessagePackForm::Float32) {
                    AppendNumber(out, static_cast<float>(item.floatValue));
                } else {
                    AppendNumber(out, item.floatValue);
                }
            } else {
                out += "null";
            }
            return true;
        case MessagePackKind::String: AppendJsonString(out, item.bytes); return true;
        case MessagePackKind::Binary: AppendByteArray(out, item.bytes); return true;
        case MessagePackKind::Extension:
            out += "{\"ext\":";
            AppendNumber(out, static_cast<int>(item.extensionType));
            out += ",\"data\":";
            AppendByteArray(out, item.bytes);
            out += '}';
            return true;
        case MessagePackKind::Array: {
            if (!reader.EnterContainer()) return false;
            out += '[';
            for (uint32_t i = 0; i < item.count; ++i) {
                if (i > 0) out += ',';
                if (!Render(reader, out, maxOutput)) return false;
            }
            out += ']';
            reader.LeaveContainer();
            return true;
        }
        case MessagePackKind::Map: {
            if (!reader.EnterContainer()) return false;
            out += '{';
            for (uint32_t i = 0; i < item.count; ++i) {
                if (i > 0) out += ',';
                auto form = reader.PeekForm();
                if (form && KindOf(*form) == MessagePackKind::String) {
                    if (!Render(reader, out, maxOutput)) return false;
                } else {
                    std::string key;
                    if (!Render(reader, key, maxOutput)) return false;
                    AppendJsonString(out, key);
                    if (out.size() > maxOutput) return reader.Fail("JSON rendering longer than " + std::to_string(maxOutput) + " bytes");
                }
                out += ':';
                if (!Render(reader, out, maxOutput)) return false;
            }
            out += '}';
            reader.LeaveContainer();
            return true;
        }
        case MessagePackKind::Invalid: return reader.Fail("unused type byte 0xC1");
    }
    return reader.Fail("unknown value");
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = p[i];
        if (c >= 0x80) {
            const Utf8Step step = DecodeUtf8At(text, i);
            if (step.wellFormed) out.append(text.substr(i, step.length));
            else AppendUtf8(out, ReplacementCharacter);
            i += step.length;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

MessagePackJsonResult MessagePackToJson(std::span<const uint8_t> bytes, size_t offset, size_t maxDepth, size_t maxOutput) {
    MessagePackJsonResult result;
    MessagePackReader reader(bytes, offset, maxDepth);
    std::string out;
    if (Render(reader, out, maxOutput) && out.size() <= maxOutput) {
        result.ok = true;
        result.json = std::move(out);
        result.readSize = reader.Offset() - offset;
    } else {
        if (!reader.Failed()) reader.Fail("JSON rendering longer than " + std::to_string(maxOutput) + " bytes");
        result.error = reader.Error();
    }
    return result;
}

}  // namespace plotwave::platform
