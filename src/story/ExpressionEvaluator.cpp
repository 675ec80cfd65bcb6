#include "story/ExpressionEvaluator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <unicode/uchar.h>

#include "platform/text/Utf8.h"
#include "story/NumberExpression.h"

namespace plotwave::story {

namespace {

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr std::string_view kTagOpen = "<variable";
constexpr std::string_view kTagClose = "/>";

// --- UTF-8 ----------------------------------------------------------------------------------------------------

// The well-formed code point at `pos`: its length, or 0 for an ill-formed sequence (which trimming and the
// number test never pass over).
size_t DecodeUtf8(std::string_view text, size_t pos, char32_t& cp) {
    const platform::Utf8Step step = platform::DecodeUtf8At(text, pos);
    cp = step.codePoint;
    return step.wellFormed ? step.length : 0;
}

// The white space that trimming removes (the full Unicode set of space separators and controls).
bool IsWhiteSpace(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

std::string_view TrimStart(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8(text, pos, cp);
        if (length == 0 || !IsWhiteSpace(cp)) break;
        pos += length;
    }
    return text.substr(pos);
}

std::string_view TrimEnd(std::string_view text) {
    size_t end = text.size();
    while (end > 0) {
        size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) --start;
        char32_t cp = 0;
        if (DecodeUtf8(text, start, cp) != end - start || !IsWhiteSpace(cp)) break;
        end = start;
    }
    return text.substr(0, end);
}

std::string_view Trim(std::string_view text) { return TrimEnd(TrimStart(text)); }

// Every character is a number character (digits of any script, number letters, other numbers). Characters
// outside the basic plane never count, as the language has always treated them as two halves.
bool IsAllNumeric(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c >= '0' && c <= '9') {
            ++pos;
            continue;
        }
        char32_t cp = 0;
        const size_t length = DecodeUtf8(text, pos, cp);
        if (length == 0 || cp < 0x80 || cp > 0xFFFF) return false;
        const int8_t type = u_charType(static_cast<UChar32>(cp));
        if (type != U_DECIMAL_DIGIT_NUMBER && type != U_LETTER_NUMBER && type != U_OTHER_NUMBER) return false;
        pos += length;
    }
    return true;
}

// --- numbers --------------------------------------------------------------------------------------------------

// A signed decimal 32-bit integer with optional white space around it; nothing on any other text or overflow.
std::optional<int32_t> ParseInt(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    std::string_view body = text.substr(begin, end - begin);
    bool negative = false;
    if (!body.empty() && (body.front() == '-' || body.front() == '+')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (body.empty()) return std::nullopt;
    int64_t value = 0;
    for (const char c : body) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > int64_t{kIntMax} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < kIntMin || value > kIntMax) return std::nullopt;
    return static_cast<int32_t>(value);
}

void AppendInt(std::string& out, int64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

int32_t ToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value == std::numeric_limits<double>::infinity()) return kIntMin;  // 1 / 0 has always given this
    if (value >= 2147483648.0) return kIntMax;
    if (value <= -2147483649.0) return kIntMin;
    return static_cast<int32_t>(value);
}

// --- quotes ---------------------------------------------------------------------------------------------------

// Whether `prefix` leaves a quoted literal open: an odd number of quotes not written as \".
bool InsideQuotes(std::string_view prefix) {
    bool inside = false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (prefix[i] == '\\' && i + 1 < prefix.size() && prefix[i + 1] == '"') {
            ++i;
        } else if (prefix[i] == '"') {
            inside = !inside;
        }
    }
    return inside;
}

// The first `token` outside quoted literals, searching on from two characters after each occurrence inside.
size_t FindOutsideQuotes(std::string_view text, std::string_view token) {
    size_t from = 0;
    while (true) {
        const size_t at = text.find(token, from);
        if (at == std::string_view::npos) return at;
        if (!InsideQuotes(text.substr(0, at))) return at;
        from = at + token.size();
    }
}

bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

bool HasArithmetic(std::string_view text) { return text.find_first_of("*+-/%|&()") != std::string_view::npos; }

// Equal texts, or one empty and the other "0"; numbers are not normalised.
bool ValuesEqual(std::string_view a, std::string_view b) {
    return a == b || (a.empty() && b == "0") || (b.empty() && a == "0");
}

const std::string* Lookup(const StoryVariables& map, std::string_view name) {
    const auto it = map.find(name);
    if (it == map.end() || !it->second) return nullptr;
    return &*it->second;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

std::string_view ExpressionEvaluator::ValueOf(std::string_view name) const {
    if (name == "true" || name == "True" || name == "TRUE") return "1";
    if (name.empty()) return {};
    if (const std::string* value = Lookup(fixedVariables_, name)) return *value;
    if (const std::string* value = Lookup(variables_, name)) return *value;
    return {};
}

std::string ExpressionEvaluator::Eval(std::string_view expression) const {
    std::string buffer;
    const std::string_view value = EvalView(expression, buffer);
    if (value.data() == buffer.data() && value.size() == buffer.size()) return buffer;
    return std::string(value);
}

std::string_view ExpressionEvaluator::EvalView(std::string_view expression, std::string& buffer) const {
    if (expression.empty()) return expression;
    std::string_view rest = Trim(expression);
    size_t split = FindOutsideQuotes(rest, "..");
    if (split == std::string_view::npos) return AtomView(rest, buffer);
    // Concatenation: the first ".." outside quotes splits, and the right side is split again.
    buffer.clear();
    while (split != std::string_view::npos) {
        AppendAtom(Trim(rest.substr(0, split)), buffer);
        rest = Trim(rest.substr(split + 2));
        split = FindOutsideQuotes(rest, "..");
    }
    AppendAtom(rest, buffer);
    return buffer;
}

std::string_view ExpressionEvaluator::AtomView(std::string_view atom, std::string& buffer) const {
    if (atom.size() >= 1 && atom.front() == '"' && atom.back() == '"') {
        if (atom.size() < 3) return {};
        const std::string_view inner = atom.substr(1, atom.size() - 2);
        if (inner.find("\\\"") == std::string_view::npos) return inner;
        buffer.clear();
        AppendAtom(atom, buffer);
        return buffer;
    }
    if (HasArithmetic(atom)) {
        buffer.clear();
        AppendInt(buffer, EvalInt(atom));
        return buffer;
    }
    if (IsAllNumeric(atom)) return atom;
    return ValueOf(atom);
}

void ExpressionEvaluator::AppendAtom(std::string_view atom, std::string& out) const {
    if (atom.empty()) return;
    if (atom.front() == '"' && atom.back() == '"') {
        if (atom.size() < 3) return;
        const std::string_view inner = atom.substr(1, atom.size() - 2);
        for (size_t i = 0; i < inner.size(); ++i) {
            if (inner[i] == '\\' && i + 1 < inner.size() && inner[i + 1] == '"') {
                out.push_back('"');
                ++i;
            } else {
                out.push_back(inner[i]);
            }
        }
        return;
    }
    if (HasArithmetic(atom)) {
        AppendInt(out, EvalInt(atom));
        return;
    }
    if (IsAllNumeric(atom)) {
        out.append(atom);
        return;
    }
    out.append(ValueOf(atom));
}

int32_t ExpressionEvaluator::EvalInt(std::string_view expression) const {
    // Names become their integer values, operators get room, / and % become div and mod; the result is read as
    // a number expression wrapped in number(...).
    std::string& text = arithmetic_;
    text.assign("number(");
    for (size_t i = 0; i < expression.size();) {
        const char c = expression[i];
        if (IsIdentifierStart(c)) {
            size_t end = i + 1;
            while (end < expression.size() && IsIdentifierPart(expression[end])) ++end;
            const int32_t value = ParseInt(ValueOf(expression.substr(i, end - i))).value_or(0);
            if (value < 0) {
                text.append(" - ");
                AppendInt(text, -int64_t{value});
            } else {
                AppendInt(text, value);
            }
            i = end;
            continue;
        }
        switch (c) {
            case '+': text.append(" + "); break;
            case '-': text.append(" - "); break;
            case '*': text.append(" * "); break;
            case '/': text.append(" div "); break;
            case '%': text.append(" mod "); break;
            default: text.push_back(c); break;
        }
        ++i;
    }
    text.push_back(')');
    const std::optional<double> value = EvaluateNumberExpression(text);
    return value ? ToInt(*value) : 0;
}

bool ExpressionEvaluator::Compare(std::string_view condition) const {
    std::string_view c = condition;
    while (true) {
        if (c.empty()) return false;
        if (c.find('(') != std::string_view::npos && c.find('"') == std::string_view::npos) {
            return CompareArithmetic(c);
        }
        // Operators inside quoted literals are text, not operators.
        const size_t orAt = FindOutsideQuotes(c, "||");
        if (orAt != std::string_view::npos && orAt >= 1) {
            if (Compare(c.substr(0, orAt))) return true;
            c = c.substr(orAt + 2);
            continue;
        }
        const size_t andAt = FindOutsideQuotes(c, "&&");
        if (andAt != std::string_view::npos && andAt >= 1) {
            if (!Compare(c.substr(0, andAt))) return false;
            c = c.substr(andAt + 2);
            continue;
        }
        const auto toIndex = [](size_t at) { return at == std::string_view::npos ? int64_t{-1} : int64_t(at); };
        const int64_t e = toIndex(FindOutsideQuotes(c, "=="));
        const int64_t n = toIndex(FindOutsideQuotes(c, "!="));
        if (e >= 1 || n >= 1) {
            const bool notEqual = e < 1 || (n >= 0 && e >= n);
            const auto at = static_cast<size_t>(notEqual ? n : e);
            const std::string_view a = EvalView(c.substr(0, at), left_);
            const std::string_view b = EvalView(c.substr(at + 2), right_);
            const bool equal = ValuesEqual(a, b);
            return notEqual ? !equal : equal;
        }
        return CompareArithmetic(c);
    }
}

bool ExpressionEvaluator::CompareArithmetic(std::string_view condition) const {
    std::string& text = left_;
    text.clear();
    for (size_t i = 0; i < condition.size(); ++i) {
        const std::string_view pair = condition.substr(i, 2);
        if (pair == "||") {
            text.push_back('+');
            ++i;
        } else if (pair == "&&") {
            text.push_back('*');
            ++i;
        } else if (pair == "==") {
            text.push_back('=');
            ++i;
        } else {
            text.push_back(condition[i]);
        }
    }
    return EvalInt(text) > 0;
}

bool ExpressionEvaluator::Execute(std::string_view statement) {
    if (statement.empty()) return false;
    const size_t equals = statement.find('=');
    if (equals != std::string_view::npos && equals >= 1) {
        const std::string_view name = Trim(statement.substr(0, equals));
        if (name.empty()) return false;
        std::string value = Eval(statement.substr(equals + 1));
        variables_.insert_or_assign(std::string(name), std::move(value));
        return true;
    }
    const std::string_view trimmed = Trim(statement);
    const bool increment = trimmed.ends_with("++");
    if (!increment && !trimmed.ends_with("--")) return false;
    const std::string_view name = TrimEnd(trimmed.substr(0, trimmed.size() - 2));
    if (name.empty()) return false;
    const int64_t current = ParseInt(ValueOf(name)).value_or(0);
    // Saturates at the ends of the 32-bit range instead of wrapping around.
    const int64_t next = std::clamp<int64_t>(current + (increment ? 1 : -1), kIntMin, kIntMax);
    std::string text;
    AppendInt(text, next);
    variables_.insert_or_assign(std::string(name), std::move(text));
    return true;
}

std::string ExpressionEvaluator::SubstituteVariables(std::string_view input) const {
    std::string text(input);
    if (text.empty()) return text;
    size_t p = text.rfind(kTagOpen);
    while (p != std::string::npos) {
        const size_t close = text.find(kTagClose, p);
        if (close == std::string::npos) return text;
        std::string_view name = std::string_view(text).substr(p + kTagOpen.size(), close - p - kTagOpen.size());
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.front() == '=') name.remove_prefix(1);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        // The value lives in the map, not in the text, so it survives the edit below.
        const std::string* value = Lookup(variables_, name);
        text.erase(p, close + kTagClose.size() - p);
        if (value) text.insert(p, *value);
        // The next tag must end at or before p + 1: the search goes on backwards from the tag just replaced.
        if (p + 1 < kTagOpen.size()) break;
        p = text.rfind(kTagOpen, p + 1 - kTagOpen.size());
    }
    return text;
}

}  // namespace plotwave::story
