#pragma once
// A formula compiled once for fast, repeated evaluation.
//
// Compiling turns "name=expression" into a short program for an accumulator
// machine over one flat array of doubles: the variables take slots
// 0..variable_count()-1 in order of first appearance, constant sub-expressions
// are folded, and pairs of operators run as one step. Evaluating walks that
// program: no allocation, no string work, no lookups. Results are those of
// the operators applied one by one, the sign of zero included; only x^3 with
// a literal 3 is rounded correctly where the library's pow may be one unit off
// in the last place.
//
// Hostile text is bounded: 64 KiB after blanks are removed (code 90), 64
// levels of parentheses and calls (85), 128 variables (95).
//
// Two ways to set the variables:
//   by name (slow path, a scan of the names; unknown names are ignored):
//       CompiledExpression f("y=a*x+3");
//       f.set_variable("x", 2.0);
//       double y = f.evaluate();
//   by slot (the run engine binds once, then sets values by index):
//       const int x = f.slot_of("x");              // −1 when the formula has no x
//       for (...) { f.set_slot(x, value); y = f.evaluate(); }
// A variable never set stays 0.0.
//
// Compiling never throws: text that is not a sound formula (it may come from a
// model file or a plug-in without having been checked) leaves ok() false and
// error() set, and evaluate() then throws that error. Evaluation throws
// ExpressionError{10, "Division by zero"} for "/" by 0.0 and for "%" by a
// divisor whose whole part is 0; the object stays usable afterwards.
//
// One object is not meant to be evaluated from two threads at once (it
// keeps its intermediate values in its own array); copies are independent.

#include "formula/expression_error.h"
#include "formula/function_table.h"

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

class CompiledExpression {
public:
    // `functions` may be null: every name is then a variable. The table need
    // not outlive the expression: function pointers are copied when compiling.
    explicit CompiledExpression(std::string_view formula, const FunctionTable* functions = &FunctionTable::global());

    bool ok() const { return error_.code() == 0; }
    const ExpressionError& error() const { return error_; }

    // The text left of the first "=".
    const std::string& lhs_name() const { return lhs_; }

    int variable_count() const { return static_cast<int>(names_.size()); }
    const std::vector<std::string>& variables() const { return names_; }
    const std::string& variable_name(int slot) const { return names_.at(static_cast<size_t>(slot)); }
    int slot_of(std::string_view name) const;

    void set_variable(std::string_view name, double value);
    double variable(std::string_view name) const;
    // `slot` must be in 0..variable_count()-1 (checked only in debug builds).
    void set_slot(int slot, double value)
    {
        assert(slot >= 0 && slot < variable_count());
        registers_[static_cast<size_t>(slot)] = value;
    }
    double slot_value(int slot) const { return registers_[static_cast<size_t>(slot)]; }

    double evaluate()
    {
        // Most relations compile to a single step: no loop for them.
        if (single_kernel_)
            return single_kernel_(registers_.data(), single_);
        return evaluate_program();
    }

    // The program in readable form, for the diagnostic log and for tests.
    std::string describe() const;

    // One accumulator machine: most instructions combine the accumulator
    // with one register, so a chain of operations stays in a CPU register.
    // Suffixes: _ar acc = acc ∘ r[b]; _ra acc = r[a] ∘ acc; _rr acc = r[a] ∘ r[b].
    enum class Op : std::uint8_t {
        load, // acc = r[a]
        store, // r[a] = acc
        copy, // r[a] = r[b]
        add_ar,
        add_ra,
        add_rr,
        subtract_ar,
        subtract_ra,
        subtract_rr,
        multiply_ar,
        multiply_ra,
        multiply_rr,
        divide_ar,
        divide_ra,
        divide_rr,
        remainder_ar,
        remainder_ra,
        remainder_rr,
        power_ar,
        power_ra,
        power_rr,
        square, // acc = acc * acc
        cube, // acc = acc³
        cube_r, // acc = r[a]³
        unary, // acc = unary(acc)
        unary_r, // acc = unary(r[a])
        call, // acc = function(&r[a])
        // Two operators in one step, each rounded as on its own: codes
        // fused_first + (shape * 4 + first) * 4 + second, with the operators
        // + - * / numbered 0..3 and the shapes
        //   0 (r[a] ∘ r[b]) ∘ r[c]   1 r[c] ∘ (r[a] ∘ r[b])
        //   2 (acc ∘ r[b]) ∘ r[c]    3 r[c] ∘ (acc ∘ r[b])
        //   4 (r[a] ∘ acc) ∘ r[c]    5 r[c] ∘ (r[a] ∘ acc)
        fused_first = 32,
    };
    // Only one member of the union below can carry an initialiser.
    struct Instruction { // NOLINT(cppcoreguidelines-pro-type-member-init)
        Op op = Op::load;
        std::uint16_t a = 0;
        std::uint16_t b = 0;
        std::uint16_t c = 0; // the second operator's register in fused steps
        union {
            FunctionTable::Function function = nullptr;
            FunctionTable::UnaryFunction unary;
        };
    };

private:
    using Kernel = double (*)(double* registers, const Instruction& instruction);
    static Kernel kernel_for(const Instruction& instruction);
    double evaluate_program();

    std::string lhs_;
    std::vector<std::string> names_;
    std::vector<double> registers_; // variables, then temporaries, then constants
    std::vector<Instruction> program_;
    std::uint32_t result_ = 0; // the register of the result when it is not in the accumulator
    bool result_in_accumulator_ = false;
    Instruction single_;
    Kernel single_kernel_ = nullptr; // set when the program is at most one step
    ExpressionError error_;
};

// The arithmetic of the language, shared by evaluation and constant folding.
namespace formula_arithmetic {
// x³ correctly rounded (pow(x, 3) may be off by one unit in the last place).
double cube(double x);
// True when a % b must fail: the whole part of b is 0.
bool remainder_by_zero(double b);
// The remainder of the whole parts of a and b with the sign of a; NaN when
// either is NaN or infinite. Callers rule out remainder_by_zero(b) first.
double remainder(double a, double b);
} // namespace formula_arithmetic

} // namespace tessary
