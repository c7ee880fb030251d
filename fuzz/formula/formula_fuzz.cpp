// Any bytes, as a formula: the checker and the compiler must answer with a
// code, never crash, hang or read out of bounds; evaluation may only throw
// ExpressionError. A text the checker accepts must compile, and the stored
// (normalised) text must compile to the same variables.

#include "formula/compiled_expression.h"
#include "formula/expression_checker.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tessary::ExpressionChecker checker(text);
    const int code = checker.check();

    tessary::CompiledExpression compiled(text);
    if (code == 0) {
        if (!compiled.ok())
            std::abort();
        tessary::CompiledExpression stored(checker.normalised_text());
        if (!stored.ok() || stored.variables() != checker.variables().names())
            std::abort();
    }
    const double values[] = {0.0, 1.5, -2.0, 1e308, -0.0};
    for (const double value : values) {
        for (int slot = 0; slot < compiled.variable_count(); ++slot)
            compiled.set_slot(slot, value + slot);
        try {
            compiled.evaluate();
        } catch (const tessary::ExpressionError& error) {
            if (error.code() == 0)
                std::abort();
        }
    }
    return 0;
}
