#pragma once
// The story's expression language over its text variables: values, integer arithmetic, conditions, assignments
// and increments, and the variable tags ("<variable name/>") in story texts.
//
// Values: "x" (a name), "\"text\"" (a literal, \" for a quote), "007" (a number, kept as written), "a .. b"
// (concatenation), anything with * + - / % | & ( ) (integer arithmetic). Conditions: == and != compare texts,
// || and && combine, and anything else (< > <= >=, parentheses) is decided by arithmetic: true when above 0.
//
// Only the main thread uses an evaluator: its operations share scratch buffers.

#include <cstdint>
#include <string>
#include <string_view>

#include "story/StoryVariables.h"

namespace plotwave::story {

class ExpressionEvaluator {
public:
    // The story variables: cleared with the story, saved with the game; assignments write only here.
    StoryVariables& Variables() { return variables_; }
    const StoryVariables& Variables() const { return variables_; }
    // Values the application sets (the player's name, say); consulted before the story variables.
    StoryVariables& FixedVariables() { return fixedVariables_; }
    const StoryVariables& FixedVariables() const { return fixedVariables_; }

    // The value of an expression; an empty expression gives itself.
    std::string Eval(std::string_view expression) const;

    // The integer value of an arithmetic expression; 0 when it is malformed. Division by zero gives
    // −2147483648 (a positive infinity), other results beyond the 32-bit range saturate.
    int32_t EvalInt(std::string_view expression) const;

    // Whether a condition holds; an empty or malformed condition does not.
    bool Compare(std::string_view condition) const;

    // Performs "name = value", "name++" or "name--"; true when the statement had one of these forms.
    bool Execute(std::string_view statement);

    // "true" / "True" / "TRUE" give "1"; then a fixed variable, then a story variable; else empty.
    std::string GetValue(std::string_view name) const { return std::string(ValueOf(name)); }

    // Replaces every "<variable" name "/>" tag by the story variable of that name (fixed ones are not used),
    // or by nothing when it has no value. A tag without "/>" stops the replacement there.
    std::string SubstituteVariables(std::string_view text) const;

private:
    // GetValue without a copy; valid until the maps change.
    std::string_view ValueOf(std::string_view name) const;
    // Eval into a view of the input, of a variable or of `buffer`.
    std::string_view EvalView(std::string_view expression, std::string& buffer) const;
    // Eval of text without concatenation, already trimmed, appended to `out`.
    void AppendAtom(std::string_view atom, std::string& out) const;
    std::string_view AtomView(std::string_view atom, std::string& buffer) const;
    bool CompareArithmetic(std::string_view condition) const;

    StoryVariables variables_;
    StoryVariables fixedVariables_;
    mutable std::string arithmetic_;  // EvalInt's rewritten expression
    mutable std::string left_;        // the two sides of == and !=
    mutable std::string right_;
};

}  // namespace plotwave::story
