#include "story/NumberExpression.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace plotwave::story {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Deeper nesting than this is refused as invalid rather than risking the stack.
constexpr int kMaxDepth = 200;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Parses Digits ('.' Digits?)? | '.' Digits at the start of `text`; returns the length used, 0 when none.
size_t NumberLength(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsDigit(text[i])) ++i;
    const size_t whole = i;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const size_t fractionStart = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        if (whole == 0 && i == fractionStart) return 0;
    }
    return i;
}

double ParseNumber(std::string_view digits) {
    double value = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
        // Only overflow is possible for plain digits: the value is larger than any double.
        return std::numeric_limits<double>::infinity();
    }
    return result.ec == std::errc() ? value : kNaN;
}

enum class Token {
    End,
    Invalid,
    Number,
    Literal,
    Open,
    Close,
    Comma,
    Minus,
    Plus,
    Star,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Equal,
    NotEqual,
    Name,
};

struct Value {
    enum class Kind { Number, String, Boolean } kind = Kind::Number;
    double number = 0.0;
    std::string_view text;
    bool boolean = false;

    static Value Num(double n) { return Value{Kind::Number, n, {}, false}; }
    static Value Str(std::string_view s) { return Value{Kind::String, 0.0, s, false}; }
    static Value Bool(bool b) { return Value{Kind::Boolean, 0.0, {}, b}; }

    double ToNumber() const {
        switch (kind) {
            case Kind::Number: return number;
            case Kind::Boolean: return boolean ? 1.0 : 0.0;
            case Kind::String: return XPathStringToNumber(text);
        }
        return kNaN;
    }
    bool ToBoolean() const {
        switch (kind) {
            case Kind::Number: return number != 0.0 && !std::isnan(number);
            case Kind::Boolean: return boolean;
            case Kind::String: return !text.empty();
        }
        return false;
    }
};

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) { Next(); }

    std::optional<double> Run() {
        Value value;
        if (!Expr(value, 0) || token_ != Token::End) return std::nullopt;
        return value.ToNumber();
    }

private:
    void Next() {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
        tokenText_ = {};
        if (pos_ >= text_.size()) {
            token_ = Token::End;
            return;
        }
        const char c = text_[pos_];
        const std::string_view rest = text_.substr(pos_);
        if (IsDigit(c) || c == '.') {
            const size_t length = NumberLength(rest);
            if (length == 0) {
                token_ = Token::Invalid;
                return;
            }
            token_ = Token::Number;
            tokenText_ = rest.substr(0, length);
            pos_ += length;
            return;
        }
        if (c == '"' || c == '\'') {
            const size_t close = rest.find(c, 1);
            if (close == std::string_view::npos) {
                token_ = Token::Invalid;
                return;
            }
            token_ = Token::Literal;
            tokenText_ = rest.substr(1, close - 1);
            pos_ += close + 1;
            return;
        }
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
            size_t i = 1;
            while (i < rest.size() && ((rest[i] >= 'a' && rest[i] <= 'z') || (rest[i] >= 'A' && rest[i] <= 'Z') ||
                                       IsDigit(rest[i]) || rest[i] == '_' || rest[i] == '-' || rest[i] == '.')) {
                ++i;
            }
            token_ = Token::Name;
            tokenText_ = rest.substr(0, i);
            pos_ += i;
            return;
        }
        const bool nextIsEqual = rest.size() > 1 && rest[1] == '=';
        pos_ += 1;
        switch (c) {
            case '(': token_ = Token::Open; return;
            case ')': token_ = Token::Close; return;
            case ',': token_ = Token::Comma; return;
            case '-': token_ = Token::Minus; return;
            case '+': token_ = Token::Plus; return;
            case '*': token_ = Token::Star; return;
            case '=': token_ = Token::Equal; return;
            case '<':
                if (nextIsEqual) ++pos_;
                token_ = nextIsEqual ? Token::LessEqual : Token::Less;
                return;
            case '>':
                if (nextIsEqual) ++pos_;
                token_ = nextIsEqual ? Token::GreaterEqual : Token::Greater;
                return;
            case '!':
                if (nextIsEqual) {
                    ++pos_;
                    token_ = Token::NotEqual;
                    return;
                }
                break;
            default: break;
        }
        token_ = Token::Invalid;
    }

    // Expr: equality of relational expressions (no node sets, so no or / and / union).
    bool Expr(Value& out, int depth) {
        if (depth > kMaxDepth) return false;
        if (!Relational(out, depth)) return false;
        while (token_ == Token::Equal || token_ == Token::NotEqual) {
            const bool negate = token_ == Token::NotEqual;
            Next();
            Value right;
            if (!Relational(right, depth)) return false;
            const bool equal = Equals(out, right);
            out = Value::Bool(negate ? !equal : equal);
        }
        return true;
    }

    static bool Equals(const Value& a, const Value& b) {
        using Kind = Value::Kind;
        if (a.kind == Kind::Boolean || b.kind == Kind::Boolean) return a.ToBoolean() == b.ToBoolean();
        if (a.kind == Kind::Number || b.kind == Kind::Number) return a.ToNumber() == b.ToNumber();
        return a.text == b.text;
    }

    bool Relational(Value& out, int depth) {
        if (!Additive(out, depth)) return false;
        while (token_ == Token::Less || token_ == Token::LessEqual || token_ == Token::Greater ||
               token_ == Token::GreaterEqual) {
            const Token op = token_;
            Next();
            Value right;
            if (!Additive(right, depth)) return false;
            const double a = out.ToNumber();
            const double b = right.ToNumber();
            bool result = false;
            switch (op) {
                case Token::Less: result = a < b; break;
                case Token::LessEqual: result = a <= b; break;
                case Token::Greater: result = a > b; break;
                default: result = a >= b; break;
            }
            out = Value::Bool(result);
        }
        return true;
    }

    bool Additive(Value& out, int depth) {
        if (!Multiplicative(out, depth)) return false;
        while (token_ == Token::Plus || token_ == Token::Minus) {
            const bool add = token_ == Token::Plus;
            Next();
            Value right;
            if (!Multiplicative(right, depth)) return false;
            out = Value::Num(add ? out.ToNumber() + right.ToNumber() : out.ToNumber() - right.ToNumber());
        }
        return true;
    }

    bool IsOperatorName(std::string_view name) const { return token_ == Token::Name && tokenText_ == name; }

    bool Multiplicative(Value& out, int depth) {
        if (!Unary(out, depth)) return false;
        while (token_ == Token::Star || IsOperatorName("div") || IsOperatorName("mod")) {
            const bool multiply = token_ == Token::Star;
            const bool divide = IsOperatorName("div");
            Next();
            Value right;
            if (!Unary(right, depth)) return false;
            const double a = out.ToNumber();
            const double b = right.ToNumber();
            out = Value::Num(multiply ? a * b : (divide ? a / b : std::fmod(a, b)));
        }
        return true;
    }

    bool Unary(Value& out, int depth) {
        if (token_ == Token::Minus) {
            // Iterative so that a long run of minus signs cannot exhaust the stack.
            bool negate = false;
            while (token_ == Token::Minus) {
                negate = !negate;
                Next();
            }
            if (!Primary(out, depth)) return false;
            const double value = out.ToNumber();
            out = Value::Num(negate ? -value : value);
            return true;
        }
        return Primary(out, depth);
    }

    bool Primary(Value& out, int depth) {
        switch (token_) {
            case Token::Number:
                out = Value::Num(ParseNumber(tokenText_));
                Next();
                return true;
            case Token::Literal:
                out = Value::Str(tokenText_);
                Next();
                return true;
            case Token::Open:
                Next();
                if (!Expr(out, depth + 1) || token_ != Token::Close) return false;
                Next();
                return true;
            case Token::Name: {
                // The only function the language produces is number().
                if (tokenText_ != "number") return false;
                Next();
                if (token_ != Token::Open) return false;
                Next();
                if (token_ == Token::Close) {
                    Next();
                    out = Value::Num(kNaN);  // the string value of an empty document
                    return true;
                }
                Value argument;
                if (!Expr(argument, depth + 1) || token_ != Token::Close) return false;
                Next();
                out = Value::Num(argument.ToNumber());
                return true;
            }
            default: return false;
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
    Token token_ = Token::End;
    std::string_view tokenText_;
};

}  // namespace

double XPathStringToNumber(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    std::string_view body = text.substr(begin, end - begin);
    bool negative = false;
    if (!body.empty() && body.front() == '-') {
        negative = true;
        body.remove_prefix(1);
    }
    if (body.empty() || NumberLength(body) != body.size()) return kNaN;
    const double value = ParseNumber(body);
    return negative ? -value : value;
}

std::optional<double> EvaluateNumberExpression(std::string_view text) { return Parser(text).Run(); }

}  // namespace plotwave::story
