/*
 * Compiles a formula once into a register program that can be run many times. The constructor has
 * the parser produce postfix items, sizes the registers with stack_depth, and lets Generator walk
 * the items, folding constants and emitting instructions. One array holds variables, then
 * temporaries, then constants; instructions write just to temporaries, so the other two survive a
 * run. A parse error is stored and thrown by evaluate.
 */
#include "engine/compiled_expression.h"

#include "engine/expression_parser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tessary {

namespace formula_arithmetic {

bool remainder_by_zero(double b)
{
    // A fraction counts as zero: 10 % 0.5 is a division by zero. NaN does not, and remainder then
    // returns NaN.
    return std::trunc(b) == 0.0;
}

double remainder(double a, double b)
{
    // The whole parts, not a conversion to int: NaN, infinities and values
    // beyond 32 bits have a defined result, and INT_MIN % -1 does not trap.
    if (!std::isfinite(a) || !std::isfinite(b))
        return std::numeric_limits<double>::quiet_NaN();
    // 7.9 % 3.2 is fmod(7, 3) = 1, and -7 % 3 is -1. Callers first rule out a zero whole part of b
    // with remainder_by_zero.
    return std::fmod(std::trunc(a), std::trunc(b)) + 0.0; // + 0.0 turns −0 into 0, as an integer would
}

} // namespace formula_arithmetic

namespace {

using formula_parser::PostfixItem;
using Op = CompiledExpression::Op;
using Instruction = CompiledExpression::Instruction;

const char* const text_division_by_zero = "Division by zero";

[[noreturn]] void throw_division_by_zero()
{
    throw ExpressionError(expression_code::division_by_zero, text_division_by_zero);
}

Op op_of(char c)
{
    // Any other character becomes power, so a new operator needs its own case here, in apply and
    // in evaluate.
    switch (c) {
    case '+':
        return Op::add;
    case '-':
        return Op::subtract;
    case '*':
        return Op::multiply;
    case '/':
        return Op::divide;
    case '%':
        return Op::remainder;
    default:
        return Op::power;
    }
}

bool same_bits(double a, double b)
{
    // Unlike ==, this tells 0 from −0 and lets a NaN match one with the same bits.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Folding at compile time must never hide an error that evaluation reports.
bool foldable(Op op, double b)
{
    // 1/0 therefore stays in the program: construction succeeds and evaluate throws.
    if (op == Op::divide)
        return b != 0.0;
    if (op == Op::remainder)
        return !formula_arithmetic::remainder_by_zero(b);
    return true;
}

double apply(Op op, double a, double b)
{
    // Must agree with evaluate, or a formula would change its value when its operands happen to be
    // constants. The operators come from op_of, so square, call and copy do not arrive here.
    switch (op) {
    case Op::add:
        return a + b;
    case Op::subtract:
        return a - b;
    case Op::multiply:
        return a * b;
    case Op::divide:
        return a / b;
    case Op::remainder:
        return formula_arithmetic::remainder(a, b);
    default:
        return std::pow(a, b);
    }
}

struct Operand {
    // A constant stays a plain value until an instruction needs it in a register; reg counts just
    // for operands that are not constant.
    bool constant = false;
    double value = 0.0;
    std::uint32_t reg = 0;
};

// Keeps one rule: an operand in a temporary at stack position p is in temporary(p), so a result
// written at its first operand's position cannot destroy operands waiting below. For a*b+1 with a
// and b in r0 and r1, the depth is 2, the temporaries are r2 and r3, and the constant 1 goes to
// r4. The program is r2 = r0 * r1, then r2 = r2 + r4.
class Generator {
public:
    Generator(std::vector<double>& registers, std::vector<Instruction>& program, const FunctionTable* functions,
        std::uint32_t variable_count, std::uint32_t depth)
        : registers_(registers)
        , program_(program)
        , functions_(functions)
        , temporaries_(variable_count)
        , first_constant_(variable_count + depth)
    {
        // Constants are appended behind this block, so it must have its full size before the first
        // one.
        registers_.assign(variable_count + depth, 0.0);
    }

    std::uint32_t run(const std::vector<PostfixItem>& postfix)
    {
        for (const PostfixItem& item : postfix) {
            switch (item.kind) {
            case PostfixItem::Kind::number:
                stack_.push_back(Operand{true, item.value, 0});
                break;
            case PostfixItem::Kind::variable:
                stack_.push_back(Operand{false, 0.0, static_cast<std::uint32_t>(item.index)});
                break;
            case PostfixItem::Kind::binary:
                binary(op_of(item.op));
                break;
            case PostfixItem::Kind::call:
                call(item.index, item.argument_count);
                break;
            }
        }
        // A formula that folds completely leaves an empty program and its value in a constant
        // register. An empty postfix list is not allowed, since back() needs an operand.
        return materialise(stack_.back());
    }

private:
    std::uint32_t temporary(size_t position) const { return temporaries_ + static_cast<std::uint32_t>(position); }
    bool is_temporary(std::uint32_t reg) const { return reg >= temporaries_ && reg < first_constant_; }

    std::uint32_t materialise(const Operand& operand)
    {
        if (!operand.constant)
            return operand.reg;
        // Appending may move the array, so operands and instructions hold indices, not pointers.
        registers_.push_back(operand.value);
        return static_cast<std::uint32_t>(registers_.size() - 1);
    }

    // Keeps `survivor` as the result at `position` when that needs no copy.
    bool keep(const Operand& survivor, size_t position)
    {
        // In 1*(a+b) the sum is in temporary(1) but the result belongs in temporary(0). The answer
        // is false, and the caller emits the multiplication, which also moves the value. Variables
        // can stand at any position.
        if (!survivor.constant && is_temporary(survivor.reg) && survivor.reg != temporary(position))
            return false;
        stack_.resize(position);
        stack_.push_back(survivor);
        return true;
    }

    void binary(Op op)
    {
        const Operand b = stack_.back();
        const Operand a = stack_[stack_.size() - 2];
        const size_t position = stack_.size() - 2;
        // Folding takes operands as the postfix order pairs them: 2*3*x becomes 6*x, while x*2*3
        // keeps both multiplications.
        if (a.constant && b.constant && foldable(op, b.value)) {
            stack_.resize(position);
            stack_.push_back(Operand{true, apply(op, a.value, b.value), 0});
            return;
        }
        // 1*x and x^1 are x for every x, NaN and −0 included.
        if (op == Op::multiply && a.constant && same_bits(a.value, 1.0) && keep(b, position))
            return;
        if ((op == Op::multiply || op == Op::power) && b.constant && same_bits(b.value, 1.0) && keep(a, position))
            return;
        const std::uint32_t left = materialise(a);
        Instruction instruction{op, temporary(position), left, 0, nullptr};
        // The constant 2 gets no register, and right stays 0 because square does not read it.
        if (op == Op::power && b.constant && same_bits(b.value, 2.0))
            instruction.op = Op::square; // x*x is the exactly rounded square
        else
            instruction.right = materialise(b);
        program_.push_back(instruction);
        stack_.resize(position);
        stack_.push_back(Operand{false, 0.0, instruction.target});
    }

    void call(int function_index, int count)
    {
        const FunctionTable::Function function = functions_->function(function_index);
        const size_t position = stack_.size() - static_cast<size_t>(count);
        // Without arguments the range is empty and all_of is true, so such a call is folded too.
        const bool all_constant = std::all_of(stack_.begin() + static_cast<std::ptrdiff_t>(position), stack_.end(),
            [](const Operand& o) { return o.constant; });
        if (all_constant) {
            double arguments[FunctionTable::max_arguments];
            for (int i = 0; i < count; ++i)
                arguments[i] = stack_[position + static_cast<size_t>(i)].value;
            // Runs once, during construction, and its result is frozen; the function's value must
            // depend on its arguments alone.
            const double value = function(arguments);
            stack_.resize(position);
            stack_.push_back(Operand{true, value, 0});
            return;
        }
        Instruction instruction{Op::call, temporary(position), 0, 0, function};
        if (count == 1) {
            // A single argument can be read in place, even from a variable or constant register.
            instruction.left = materialise(stack_[position]);
        } else {
            // Several arguments go to consecutive registers.
            for (int i = 0; i < count; ++i) {
                // An argument in a temporary is already at its target, so copying a variable or
                // constant into an earlier slot overwrites no later argument. In f(a, x+y), a is
                // copied to temporary(0) and the sum is already in temporary(1).
                const std::uint32_t target = temporary(position + static_cast<size_t>(i));
                const std::uint32_t reg = materialise(stack_[position + static_cast<size_t>(i)]);
                if (reg != target)
                    program_.push_back(Instruction{Op::copy, target, reg, 0, nullptr});
            }
            instruction.left = temporary(position);
        }
        program_.push_back(instruction);
        stack_.resize(position);
        stack_.push_back(Operand{false, 0.0, instruction.target});
    }

    std::vector<double>& registers_;
    std::vector<Instruction>& program_;
    const FunctionTable* functions_;
    std::uint32_t temporaries_;
    std::uint32_t first_constant_;
    std::vector<Operand> stack_;
};

// The deepest the value stack gets while the postfix form is walked.
std::uint32_t stack_depth(const std::vector<PostfixItem>& postfix)
{
    // Sizes the block of temporaries; too small a result would let them run into the constants.
    // For a*b+1 the depth goes 1, 2, 1, 2, 1, so the answer is 2.
    std::int64_t depth = 0;
    std::int64_t deepest = 0;
    for (const PostfixItem& item : postfix) {
        switch (item.kind) {
        case PostfixItem::Kind::number:
        case PostfixItem::Kind::variable:
            ++depth;
            break;
        case PostfixItem::Kind::binary:
            --depth;
            break;
        case PostfixItem::Kind::call:
            // Takes the arguments off and puts one result on: three arguments lower the depth by
            // 2, none raises it by 1.
            depth -= item.argument_count - 1;
            break;
        }
        deepest = std::max(deepest, depth);
    }
    return static_cast<std::uint32_t>(deepest);
}

const char* op_name(Op op)
{
    switch (op) {
    case Op::add:
        return "add";
    case Op::subtract:
        return "subtract";
    case Op::multiply:
        return "multiply";
    case Op::divide:
        return "divide";
    case Op::remainder:
        return "remainder";
    case Op::power:
        return "power";
    case Op::square:
        return "square";
    case Op::call:
        return "call";
    case Op::copy:
        return "copy";
    }
    return "?";
}

} // namespace

CompiledExpression::CompiledExpression(std::string_view formula, const FunctionTable* functions)
{
    VariableTable variables;
    std::vector<PostfixItem> postfix;
    formula_parser::Parser parser(functions, variables, formula_parser::Mode::compile, &postfix);
    std::string normalised;
    error_ = parser.read_formula(formula, normalised, lhs_);
    if (error_.code() != 0) {
        // names_ stays empty, so variable lookups find nothing, and evaluate throws before it
        // reads a register.
        registers_.assign(1, 0.0);
        return;
    }
    // A name's place in this list is also its register number, which slot_of relies on.
    names_ = variables.names();
    Generator generator(
        registers_, program_, functions, static_cast<std::uint32_t>(names_.size()), stack_depth(postfix));
    result_ = generator.run(postfix);
}

int CompiledExpression::slot_of(std::string_view name) const
{
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

void CompiledExpression::set_variable(std::string_view name, double value)
{
    const int slot = slot_of(name);
    // A name the formula does not use is ignored. A value set here stays for later runs until it
    // is set again.
    if (slot >= 0)
        registers_[static_cast<size_t>(slot)] = value;
}

double CompiledExpression::variable(std::string_view name) const
{
    const int slot = slot_of(name);
    // A variable not yet set also gives 0.0, so the result does not tell whether the name exists.
    return slot >= 0 ? registers_[static_cast<size_t>(slot)] : 0.0;
}

double CompiledExpression::evaluate()
{
    if (error_.code() != 0)
        throw error_;
    // The array no longer grows after construction, so the pointer holds for the whole run.
    // Temporaries are overwritten, so two threads must not evaluate the same object at once.
    double* const r = registers_.data();
    for (const Instruction& i : program_) {
        switch (i.op) {
        case Op::add:
            r[i.target] = r[i.left] + r[i.right];
            break;
        case Op::subtract:
            r[i.target] = r[i.left] - r[i.right];
            break;
        case Op::multiply:
            r[i.target] = r[i.left] * r[i.right];
            break;
        case Op::divide: {
            // The test also catches −0; a NaN divisor passes and gives NaN.
            const double b = r[i.right];
            if (b == 0.0)
                throw_division_by_zero();
            r[i.target] = r[i.left] / b;
            break;
        }
        case Op::remainder: {
            const double b = r[i.right];
            if (formula_arithmetic::remainder_by_zero(b))
                throw_division_by_zero();
            r[i.target] = formula_arithmetic::remainder(r[i.left], b);
            break;
        }
        case Op::power:
            r[i.target] = std::pow(r[i.left], r[i.right]);
            break;
        case Op::square:
            r[i.target] = r[i.left] * r[i.left];
            break;
        case Op::call:
            // The function finds its arguments in consecutive registers from left on, as
            // Generator::call laid them out.
            r[i.target] = i.function(r + i.left);
            break;
        case Op::copy:
            r[i.target] = r[i.left];
            break;
        }
    }
    return r[result_];
}

std::string CompiledExpression::describe() const
{
    if (!ok())
        return "error " + std::to_string(error_.code());
    const auto reg = [this](std::uint32_t index) {
        if (index < names_.size())
            return names_[index];
        // Shows the current value: a temporary prints 0.000000 before the first run and what the
        // last run left afterwards. Six decimals can make a tiny constant look like zero.
        return "r" + std::to_string(index) + "(" + std::to_string(registers_[index]) + ")";
    };
    std::string out;
    for (const Instruction& i : program_) {
        out += "r" + std::to_string(i.target) + " = " + op_name(i.op) + " " + reg(i.left);
        // These have no right operand. A call shows just its first argument register, since the
        // instruction does not hold the count.
        if (i.op != Op::square && i.op != Op::call && i.op != Op::copy)
            out += " " + reg(i.right);
        out += "\n";
    }
    out += "result " + reg(result_) + "\n";
    return out;
}

} // namespace tessary
