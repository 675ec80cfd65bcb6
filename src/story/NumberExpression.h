#pragma once
// The number expressions behind the expression language's arithmetic: the XPath 1.0 expression grammar restricted
// to what the language produces (numbers, string literals, unary minus, * div mod, + -, < <= > >=, = !=,
// parentheses and the number() function), evaluated in double precision against an empty document.

#include <optional>
#include <string_view>

namespace plotwave::story {

// The value of `text` converted to a number, or nothing when `text` is not a valid expression.
std::optional<double> EvaluateNumberExpression(std::string_view text);

// XPath's string-to-number conversion: optional white space, an optional minus, digits with an optional
// fraction; anything else is NaN.
double XPathStringToNumber(std::string_view text);

}  // namespace plotwave::story
