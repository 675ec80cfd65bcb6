#include "story/ExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "story/NumberExpression.h"

namespace plotwave::story {
namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

ExpressionEvaluator With(const Vars& vars, const Vars& fixed = {}) {
    ExpressionEvaluator evaluator;
    for (const auto& [name, value] : vars) evaluator.Variables()[name] = value;
    for (const auto& [name, value] : fixed) evaluator.FixedVariables()[name] = value;
    return evaluator;
}

std::string Describe(const Vars& vars) {
    std::string out;
    for (const auto& [name, value] : vars) out += " " + name + "='" + value + "'";
    return out;
}

// --- values ----------------------------------------------------------------------------------------------------

TEST(ExpressionEvaluatorTest, EvalTable) {
    struct Case {
        const char* expression;
        Vars vars;
        const char* expected;
    };
    const Case cases[] = {
        // concatenation, split at the first ".." outside quotes
        {R"("Hello " .. name)", {{"name", "Ann"}}, "Hello Ann"},
        {R"("a..b")", {}, "a..b"},
        {R"("x" .. "a..b" .. y)", {{"y", "!"}}, "xa..b!"},
        {R"(a .. "-" .. b)", {{"a", "1"}, {"b", "2"}}, "1-2"},
        {R"("n=" .. 1 + 2)", {}, "n=3"},
        {"..", {}, ""},
        // literals
        {R"("say \"hi\"")", {}, R"(say "hi")"},
        {R"("")", {}, ""},
        {R"(")", {}, ""},
        {"  \"padded\"  ", {}, "padded"},
        // numbers stay as written, names give their values
        {"007", {}, "007"},
        {"\xD9\xA3", {}, "\xD9\xA3"},  // an Arabic-Indic digit is a number character
        {"1.5", {}, ""},               // '.' is not: a name without a value
        {"name", {{"name", "Ann"}}, "Ann"},
        {"\xE3\x80\x80name\t", {{"name", "Ann"}}, "Ann"},  // ideographic space trimmed
        {"missing", {}, ""},
        {"true", {}, "1"},
        {"TRUE", {{"TRUE", "no"}}, "1"},
        // integer arithmetic
        {"x + 1", {{"x", "41"}}, "42"},
        {"x + 1", {}, "1"},
        {"x + 1", {{"x", " 12 "}}, "13"},
        {"x + 1", {{"x", "12abc"}}, "1"},
        {"x + 1", {{"x", "99999999999"}}, "1"},
        {"x + 1", {{"x", "-5"}}, "-4"},
        {"7 / 2", {}, "3"},
        {"-7 / 2", {}, "-3"},
        {"7 % 3", {}, "1"},
        {"-7 % 3", {}, "-1"},
        {"2 + 3 * 4", {}, "14"},
        {"(2 + 3) * 4", {}, "20"},
        {"10 - 2 - 3", {}, "5"},
        {"8 / 2 / 2", {}, "2"},
        {"- -1", {}, "1"},
        {"2.9 * 1", {}, "2"},
        {"a*b", {{"a", "6"}, {"b", "7"}}, "42"},
        {"2147483647 + 1", {}, "2147483647"},
        {"0 - 2147483647 - 5", {}, "-2147483648"},
        // division by zero: a positive infinity reads as the most negative integer; NaN as 0
        {"1 / 0", {}, "-2147483648"},
        {"-1 / 0", {}, "-2147483648"},
        {"0 / 0", {}, "0"},
        {"5 % 0", {}, "0"},
        // malformed arithmetic is 0
        {"1 +", {}, "0"},
        {"(1", {}, "0"},
        {"1 | 2", {}, "0"},
        {"3 & 1", {}, "0"},
        {"()", {}, "0"},
    };
    for (const Case& c : cases) {
        const ExpressionEvaluator evaluator = With(c.vars);
        EXPECT_EQ(evaluator.Eval(c.expression), c.expected) << "Eval(" << c.expression << ")" << Describe(c.vars);
    }
}

TEST(ExpressionEvaluatorTest, FixedVariablesComeFirstAndTrueIsOne) {
    ExpressionEvaluator evaluator = With({{"name", "Ann"}, {"level", "3"}}, {{"name", "Bob"}, {"empty", ""}});
    evaluator.Variables()["empty"] = "story";
    evaluator.Variables()["absent"] = std::nullopt;
    EXPECT_EQ(evaluator.GetValue("name"), "Bob");
    EXPECT_EQ(evaluator.GetValue("level"), "3");
    EXPECT_EQ(evaluator.GetValue("empty"), "");  // a present empty fixed value still wins
    EXPECT_EQ(evaluator.GetValue("absent"), "");
    EXPECT_EQ(evaluator.GetValue("True"), "1");
    EXPECT_EQ(evaluator.GetValue(""), "");
    EXPECT_EQ(evaluator.EvalInt("level * 2"), 6);
}

TEST(ExpressionEvaluatorTest, NumberExpressionsFollowXPathSemantics) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"number(1 + 2 * 3)", 7.0},
        {"number(- 2 * 3)", -6.0},
        {"number(7 mod -3)", 1.0},
        {"number(1 < 2)", 1.0},
        {"number(1 < 2 < 3)", 1.0},  // (1 < 2) is true, read as 1
        {"number(2 = 2 != 0)", 1.0},
        {"number('12' + 1)", 13.0},
        {"number(\" 1.5 \" * 2)", 3.0},
        {"number('a' = 'a')", 1.0},
        {"number('a' != 'b')", 1.0},
        {"number(.5 + 5.)", 5.5},
        {"number(1) + (2)", 3.0},
        {"number(1, 2)", std::nullopt},
        {"number(1 +)", std::nullopt},
        {"number(1 & 2)", std::nullopt},
        {"number(1 | 2)", std::nullopt},
        {"number(foo)", std::nullopt},
        {"number(1..2)", std::nullopt},
        {"number('open)", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto value = EvaluateNumberExpression(c.text);
        ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.text;
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *c.expected) << c.text;
        }
    }
    EXPECT_TRUE(std::isnan(*EvaluateNumberExpression("number()")));
    EXPECT_TRUE(std::isnan(*EvaluateNumberExpression("number('+1')")));
    EXPECT_TRUE(std::isnan(XPathStringToNumber("1e5")));
    EXPECT_EQ(XPathStringToNumber(" -2.5 "), -2.5);

    // Deep nesting is refused rather than exhausting the stack.
    const std::string deep = "number(" + std::string(100000, '(') + "1" + std::string(100000, ')') + ")";
    EXPECT_FALSE(EvaluateNumberExpression(deep).has_value());
    const std::string minuses = "number(" + std::string(100000, '-') + "1)";
    EXPECT_EQ(EvaluateNumberExpression(minuses), 1.0);
}

// --- conditions ------------------------------------------------------------------------------------------------

TEST(ExpressionEvaluatorTest, CompareTable) {
    struct Case {
        const char* condition;
        Vars vars;
        bool expected;
    };
    const Case cases[] = {
        {"a == 1 && b != 2", {{"a", "1"}}, true},
        {"a == 1 && b != 2", {{"a", "1"}, {"b", "2"}}, false},
        {"a == 0", {}, true},
        {"a == \"\"", {{"a", "0"}}, true},
        {"a == b", {}, true},
        {"v == 1", {{"v", "01"}}, false},  // texts are not normalised
        {"(a + b) > 3", {{"a", "5"}}, true},
        {"a > 3", {{"a", "5"}}, true},
        {"a > 3", {{"a", "2"}}, false},
        {"a >= 5 && a <= 10", {{"a", "7"}}, true},
        {"a >= 5 && a <= 10", {{"a", "11"}}, false},
        {"x || y", {{"x", "0"}, {"y", "2"}}, true},
        {"x || y", {{"x", "0"}, {"y", "0"}}, false},
        {"a == 1 || b == 1", {{"b", "1"}}, true},
        {"a == 1 || b == 1 && c == 1", {{"b", "1"}}, false},  // || splits first, then && on the rest
        {"name == \"Ann\"", {{"name", "Ann"}}, true},
        {"name != \"Ann\"", {{"name", "Ann"}}, false},
        {"name == \"a..b\"", {{"name", "a..b"}}, true},
        {"greeting == \"Hi \" .. name", {{"greeting", "Hi Ann"}, {"name", "Ann"}}, true},
        {"1 < 2", {}, true},
        {"a = 1", {{"a", "1"}}, true},  // a single '=' is the arithmetic equality
        // A comparison is decided on the unconverted quotient (+infinity); a bare quotient is converted first
        // and reads as the most negative integer.
        {"x / 0 > 0", {{"x", "1"}}, true},
        {"x / 0", {{"x", "1"}}, false},
        {"flag", {{"flag", "1"}}, true},
        {"flag", {}, false},
        {"(flag)", {{"flag", "3"}}, true},
        {"", {}, false},
        {"garbage )(", {}, false},
        {"== 1", {}, false},
        // Operators inside quoted literals are text.
        {"name == \"a||b\"", {{"name", "a||b"}}, true},
        {"name == \"x && y\"", {{"name", "x && y"}}, true},
        {"name != \"a==b\"", {{"name", "a==b"}}, false},
    };
    for (const Case& c : cases) {
        const ExpressionEvaluator evaluator = With(c.vars);
        EXPECT_EQ(evaluator.Compare(c.condition), c.expected) << "Compare(" << c.condition << ")" << Describe(c.vars);
    }
}

// --- statements ------------------------------------------------------------------------------------------------

TEST(ExpressionEvaluatorTest, ExecuteTable) {
    struct Case {
        const char* statement;
        Vars vars;
        bool handled;
        const char* name;      // variable to read afterwards
        const char* expected;  // its story value, or nullptr when it must not exist
    };
    const Case cases[] = {
        {"count++", {}, true, "count", "1"},
        {"count--", {{"count", "abc"}}, true, "count", "-1"},
        {"count ++", {{"count", "41"}}, true, "count", "42"},
        {"  count--  ", {{"count", "0"}}, true, "count", "-1"},
        {"big++", {{"big", "2147483647"}}, true, "big", "2147483647"},
        {"small--", {{"small", "-2147483648"}}, true, "small", "-2147483648"},
        {" = 5", {}, false, "", nullptr},
        {"=5", {}, false, "", nullptr},
        {"++", {}, false, "", nullptr},
        {"", {}, false, "", nullptr},
        {"just words", {}, false, "just words", nullptr},
        {"name = \"Bob\"", {}, true, "name", "Bob"},
        {"flag = true", {}, true, "flag", "1"},
        {"x = y + 2", {{"y", "3"}}, true, "x", "5"},
        {" spaced  =  \"v\" .. w", {{"w", "!"}}, true, "spaced", "v!"},
        {"copy = missing", {}, true, "copy", ""},
    };
    for (const Case& c : cases) {
        ExpressionEvaluator evaluator = With(c.vars);
        EXPECT_EQ(evaluator.Execute(c.statement), c.handled) << "Execute(" << c.statement << ")";
        const auto it = evaluator.Variables().find(std::string_view(c.name));
        if (c.expected == nullptr) {
            EXPECT_TRUE(it == evaluator.Variables().end()) << "Execute(" << c.statement << ")";
        } else {
            ASSERT_TRUE(it != evaluator.Variables().end()) << "Execute(" << c.statement << ")";
            EXPECT_EQ(it->second, c.expected) << "Execute(" << c.statement << ")";
        }
    }
}

TEST(ExpressionEvaluatorTest, IncrementReadsFixedVariablesButWritesStoryVariables) {
    ExpressionEvaluator evaluator = With({}, {{"level", "5"}});
    EXPECT_TRUE(evaluator.Execute("level++"));
    EXPECT_EQ(evaluator.Variables().at("level"), "6");
    EXPECT_EQ(evaluator.FixedVariables().at("level"), "5");
    EXPECT_TRUE(evaluator.Execute("level++"));  // fixed still wins on reading
    EXPECT_EQ(evaluator.Variables().at("level"), "6");
}

// --- variable tags ---------------------------------------------------------------------------------------------

TEST(ExpressionEvaluatorTest, SubstituteVariablesTable) {
    struct Case {
        const char* text;
        Vars vars;
        const char* expected;
    };
    const Case cases[] = {
        {"Hi <variable name/>!", {{"name", "Ann"}}, "Hi Ann!"},
        {"Hi <variable name/>!", {}, "Hi !"},
        {"<variable=name />", {{"name", "Ann"}}, "Ann"},
        {"<variable  == name  />", {{"name", "Ann"}}, "Ann"},
        {"<variable a/> and <variable b/>", {{"a", "1"}, {"b", "2"}}, "1 and 2"},
        {"<variable a/><variable a/>", {{"a", "x"}}, "xx"},
        {"<variable v/>", {{"v", "<variable x/>"}, {"x", "no"}}, "<variable x/>"},  // inserted literally
        {"x <variable a y <variable b/>", {{"a", "1"}, {"b", "2"}}, "x <variable a y 2"},
        {"<variable a/> then <variable b", {{"a", "1"}}, "<variable a/> then <variable b"},
        {"no tags", {}, "no tags"},
        {"", {}, ""},
        {"<variable/>", {}, ""},
    };
    for (const Case& c : cases) {
        const ExpressionEvaluator evaluator = With(c.vars);
        EXPECT_EQ(evaluator.SubstituteVariables(c.text), c.expected) << c.text << Describe(c.vars);
    }
}

TEST(ExpressionEvaluatorTest, SubstitutionUsesOnlyStoryVariables) {
    ExpressionEvaluator evaluator = With({}, {{"player", "Ann"}});
    EXPECT_EQ(evaluator.SubstituteVariables("Hello <variable player/>"), "Hello ");
    evaluator.Variables()["player"] = "Story Ann";
    EXPECT_EQ(evaluator.SubstituteVariables("Hello <variable player/>"), "Hello Story Ann");
    evaluator.Variables()["player"] = std::nullopt;
    EXPECT_EQ(evaluator.SubstituteVariables("Hello <variable player/>"), "Hello ");
}

}  // namespace
}  // namespace plotwave::story
