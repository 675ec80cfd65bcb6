// Story texts, conditions and assignments come from story files: every operation must take any text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "story/ExpressionEvaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    plotwave::story::ExpressionEvaluator evaluator;
    evaluator.Variables()["a"] = "1";
    evaluator.Variables()["name"] = "<variable a/>";
    evaluator.Variables()["big"] = "2147483647";
    evaluator.FixedVariables()["player"] = "Ann";
    (void)evaluator.Eval(text);
    (void)evaluator.EvalInt(text);
    (void)evaluator.Compare(text);
    (void)evaluator.SubstituteVariables(text);
    (void)evaluator.Execute(text);
    return 0;
}
