/*
 * Compiles a formula text into a short program for an accumulator machine and runs that program
 * over one flat array of doubles. The constructor parses to postfix, lets Generator walk it with a
 * compile-time stack that folds constants and postpones sign-of-zero corrections, then joins
 * neighbouring steps with fuse and picks a direct kernel when no step or one step is left. The
 * array holds variables first, then temporaries, then constants, and code generation, variable
 * access and execution all depend on that layout. Parse errors are stored and thrown at
 * evaluation, as are divisions by zero. Evaluation writes temporaries into the same array, so two
 * evaluations of one object must not overlap.
 */
#include "formula/compiled_expression.h"

#include "formula/expression_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace tessary {

namespace formula_arithmetic {

// The divisor is cut to its whole part first, so 0.5 and -0.9 count as zero just like 0. NaN does
// not, and goes on to remainder, which returns NaN.
bool remainder_by_zero(double b)
{
    return std::trunc(b) == 0.0;
}

// Expects a divisor that remainder_by_zero has already turned down; for a zero whole part fmod
// would give NaN instead of an error. Example: -7.9 and 3.2 become -7 and 3, and the result is -1,
// with the sign of the dividend.
double remainder(double a, double b)
{
    // The whole parts, not a conversion to int: NaN, infinities and values
    // beyond 32 bits have a defined result, and INT_MIN % -1 does not trap.
    if (!std::isfinite(a) || !std::isfinite(b))
        return std::numeric_limits<double>::quiet_NaN();
    return std::fmod(std::trunc(a), std::trunc(b)) + 0.0; // + 0.0 turns −0 into 0, as an integer would
}

namespace {

// x³ from the exact square x² = square + low; fma is exact by definition, so
// the hardware instruction and the library call give the same result.
#define TESSARY_CUBE_BODY(fma)                                                                                         \
    const double square = x * x;                                                                                       \
    /* Outside this range (and for NaN) the library's pow handles overflow, */                                         \
    /* underflow and the special values. */                                                                            \
    if (!(std::fabs(square) >= 0x1p-600 && std::fabs(square) <= 0x1p+600))                                             \
        return std::pow(x, 3.0);                                                                                       \
    const double low = fma(x, x, -square);                                                                             \
    if (low == 0.0) {                                                                                                  \
        const double product = square * x;                                                                             \
        if (fma(square, x, -product) == 0.0)                                                                           \
            return product; /* exact */                                                                                \
        return std::pow(x, 3.0); /* possibly a tie: leave it to the library */                                         \
    }                                                                                                                  \
    return fma(square, x, low * x);

// The last fma rounds square * x + low * x once, which brings the rounding error of x * x back
// into the result. For x = 3 the square 9 is exact, low is 0, the product 27 leaves no residue and
// is returned at once. For x = 0 the square lies below the range, so pow answers.
double cube_portable(double x)
{
    TESSARY_CUBE_BODY(std::fma)
}

#if defined(__x86_64__) || defined(__i386__)
// Without -mfma the compiler calls the library for every fma; the CPUs we
// run on almost all have the instruction.
[[gnu::target("fma")]] double cube_fma3(double x)
{
    TESSARY_CUBE_BODY(__builtin_fma)
}

// Set during static initialisation. A call of cube from another static initialiser that runs
// earlier sees false and takes the portable path, which gives the same value more slowly.
const bool cpu_has_fma = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") != 0;
}();
#endif

#undef TESSARY_CUBE_BODY

} // namespace

double cube(double x)
{
#if defined(__x86_64__) || defined(__i386__)
    // The test must come before the call: cube_fma3 is built with an instruction that stops the
    // program on a processor without it.
    if (cpu_has_fma)
        return cube_fma3(x);
#endif
    return cube_portable(x);
}

} // namespace formula_arithmetic

namespace {

using formula_parser::PostfixItem;
using Op = CompiledExpression::Op;
using Instruction = CompiledExpression::Instruction;

[[noreturn]] void throw_division_by_zero()
{
    throw ExpressionError(expression_code::division_by_zero, "Division by zero");
}

// The values are used as numbers: op_of multiplies them by three to find the operator's group in
// Op, so the order here must follow the order of those groups. The first four are also the
// operator numbers 0 to 3 used in fused codes.
enum class Binary { add, subtract, multiply, divide, remainder, power };

Binary binary_of(char c)
{
    switch (c) {
    case '+':
        return Binary::add;
    case '-':
        return Binary::subtract;
    case '*':
        return Binary::multiply;
    case '/':
        return Binary::divide;
    case '%':
        return Binary::remainder;
    // Whatever is not one of the five characters above compiles as a power, so a new operator
    // needs its own case.
    default:
        return Binary::power;
    }
}

// The left operand is named first: accumulator_register means acc ∘ register. The numbers are
// offsets inside a group of three in Op, and arithmetic_of gets them back with code % 3.
enum Form { accumulator_register = 0, register_accumulator = 1, register_register = 2 };

// The three forms of each operator are consecutive in Op: _ar, _ra, _rr.
Op op_of(Binary binary, Form form)
{
    // Multiply with register_accumulator gives add_ar + 3 * 2 + 1, which is multiply_ra.
    return static_cast<Op>(static_cast<int>(Op::add_ar) + 3 * static_cast<int>(binary) + form);
}

// Plain == takes −0 and +0 as equal, but the identities in Generator::binary must tell them apart:
// x + (−0) is x for every x, while −0 + 0 is +0.
bool same_bits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Folding at compile time must never hide an error that evaluation reports.
bool foldable(Binary op, double b)
{
    // A refused pair is compiled as an ordinary instruction, so 1/0 still compiles and throws when
    // it is evaluated.
    if (op == Binary::divide)
        return b != 0.0;
    if (op == Binary::remainder)
        return !formula_arithmetic::remainder_by_zero(b);
    return true;
}

// Runs after foldable has accepted the pair, which is why division and remainder have no zero test
// here.
double apply(Binary op, double a, double b)
{
    switch (op) {
    case Binary::add:
        return a + b;
    case Binary::subtract:
        return a - b;
    case Binary::multiply:
        return a * b;
    case Binary::divide:
        return a / b;
    case Binary::remainder:
        return formula_arithmetic::remainder(a, b);
    case Binary::power:
        break;
    }
    return std::pow(a, b);
}

// Which of + - * / an operator form belongs to (0..3), and its form; −1 for
// anything else.
int arithmetic_of(Op op, int& form)
{
    // Twelve codes are four operators times three forms. divide_ra is code 10, so form becomes 1
    // and the result is 3; remainder_ar is code 12 and gives −1. In the −1 case form keeps its old
    // value.
    const int code = static_cast<int>(op) - static_cast<int>(Op::add_ar);
    if (code < 0 || code >= 12)
        return -1;
    form = code % 3;
    return code / 3;
}

// Where a value of the compile-time stack lives.
struct Operand {
    // A constant lives only in the operand until an instruction needs it in a register, so
    // intermediate results of folding take no register. The field value counts for constants
    // alone, and reg for registers alone.
    enum class Kind : unsigned char { constant, reg, accumulator };
    Kind kind = Kind::constant;
    double value = 0.0;
    std::uint32_t reg = 0;
    // The value is right except that a −0 must still become +0: the
    // operand stands for value + 0 (a deferred "+0" or a negation, see
    // Generator::binary).
    bool zero_sign_pending = false;
    bool constant() const { return kind == Kind::constant; }
    bool in_accumulator() const { return kind == Kind::accumulator; }
};

const Operand accumulator{Operand::Kind::accumulator, 0.0, 0};

// Turns the postfix form into accumulator code. Values waiting on the stack
// live in variables, constants or temporaries; temporary i belongs to stack
// position i, and at most one stack value sits in the accumulator.
class Generator {
public:
    // Fixes the register layout. With 2 variables and depth 3, registers 0 and 1 are variables, 2
    // to 4 temporaries, and constants are appended from 5 on. Later code tells the three groups
    // apart by index alone, so nothing else may be inserted between them. Variables start at 0.
    Generator(std::vector<double>& registers, std::vector<Instruction>& program, const FunctionTable* functions,
        std::uint32_t variable_count, std::uint32_t depth)
        : registers_(registers)
        , program_(program)
        , functions_(functions)
        , temporaries_(variable_count)
        , first_constant_(variable_count + depth)
    {
        registers_.assign(variable_count + depth, 0.0);
    }

    // The operand that holds the result: a register or the accumulator.
    Operand run(const std::vector<PostfixItem>& postfix)
    {
        for (const PostfixItem& item : postfix) {
            switch (item.kind) {
            case PostfixItem::Kind::number:
                stack_.push_back(Operand{Operand::Kind::constant, item.value, 0});
                break;
            case PostfixItem::Kind::variable:
                stack_.push_back(Operand{Operand::Kind::reg, 0.0, static_cast<std::uint32_t>(item.index)});
                break;
            case PostfixItem::Kind::binary:
                binary(binary_of(item.op));
                break;
            case PostfixItem::Kind::call:
                call(item.index, item.argument_count);
                break;
            }
        }
        // The formula's value may still owe its +0, as in 'x+0' with x = −0, and no later operator
        // will take that over. The postfix form must have left a value on the stack.
        settle(stack_.size() - 1);
        Operand result = stack_.back();
        // Evaluation reads its result from the accumulator or from a register, so a formula that
        // folds to a constant needs a register although it has no instructions.
        if (result.constant())
            result = Operand{Operand::Kind::reg, 0.0, materialise(result)};
        return result;
    }

private:
    std::uint32_t temporary(size_t position) const { return temporaries_ + static_cast<std::uint32_t>(position); }
    bool is_temporary(std::uint32_t reg) const { return reg >= temporaries_ && reg < first_constant_; }

    // The returned reference lasts until the next emit, which may move the vector. Callers use it
    // at once to fill in a function pointer.
    Instruction& emit(Op op, std::uint32_t a = 0, std::uint32_t b = 0)
    {
        Instruction instruction;
        instruction.op = op;
        // Registers beyond 16 bits are caught after generation.
        instruction.a = static_cast<std::uint16_t>(a);
        instruction.b = static_cast<std::uint16_t>(b);
        program_.push_back(instruction);
        return program_.back();
    }

    // Every constant gets a new register even when an equal one exists; '2*x+2' stores 2 twice.
    // negate_last_constant depends on this. Do not pass an operand that is in the accumulator: its
    // reg is just a placeholder 0.
    std::uint32_t materialise(const Operand& operand)
    {
        if (!operand.constant())
            return operand.reg;
        registers_.push_back(operand.value);
        return static_cast<std::uint32_t>(registers_.size() - 1);
    }

    // Frees the accumulator: its value goes to the temporary of its position.
    void spill()
    {
        // Needed before an instruction that loads the accumulator from registers alone. In
        // '(x+y)*(x-y)' the sum is in the accumulator when the difference is about to be computed;
        // it is stored in the temporary of position 0, and the product then takes that temporary
        // on the left and the accumulator on the right.
        for (size_t position = 0; position < stack_.size(); ++position) {
            if (stack_[position].in_accumulator()) {
                emit(Op::store, temporary(position));
                stack_[position].kind = Operand::Kind::reg; // keeps a pending "+0"
                stack_[position].reg = temporary(position);
            }
        }
    }

    void replace_top(size_t position, const Operand& operand)
    {
        stack_.resize(position);
        stack_.push_back(operand);
    }

    // Keeps `survivor` as the result at `position` when that needs no copy.
    bool keep(const Operand& survivor, size_t position)
    {
        // A temporary kept at a position other than its own could be overwritten by a later spill
        // of whatever then occupies its old position. On false the stack is unchanged and the
        // caller goes on to emit a normal instruction.
        if (survivor.kind == Operand::Kind::reg && is_temporary(survivor.reg) && survivor.reg != temporary(position))
            return false;
        replace_top(position, survivor);
        return true;
    }

    static bool is(const Operand& operand, double value)
    {
        return operand.constant() && same_bits(operand.value, value);
    }

    // Emits the deferred "+0" of the operand at `position`; it is then in
    // the accumulator.
    void settle(size_t position)
    {
        // Taken as a copy because spill changes the stack. Adding +0 turns −0 into +0 and leaves
        // other values as they are. If another operand was in the accumulator it moves to its
        // temporary, so copies of stack entries made before this call are out of date afterwards.
        const Operand operand = stack_[position];
        if (!operand.zero_sign_pending)
            return;
        const std::uint32_t zero = materialise(Operand{Operand::Kind::constant, 0.0, 0});
        if (operand.in_accumulator()) {
            emit(Op::add_ar, 0, zero);
        } else {
            spill();
            emit(Op::add_rr, operand.reg, zero);
        }
        stack_[position] = accumulator;
    }

    // When the accumulator was just computed by a multiplication or division
    // with a constant, negates that constant (exact: rounding is symmetric)
    // and says so.
    bool negate_last_constant()
    {
        // The caller must know that the top operand is in the accumulator, since then the last
        // instruction is the one that computed it. In '0-2*x' that is 2 * x; its constant becomes
        // −2 and no subtraction is emitted. A constant divisor or dividend works the same way: x/4
        // becomes x/−4.
        if (program_.empty())
            return false;
        Instruction& last = program_.back();
        int form = 0;
        const int x = arithmetic_of(last.op, form);
        if (x != 2 && x != 3)
            return false;
        const bool a_used = form != accumulator_register;
        const bool b_used = form != register_accumulator;
        std::uint32_t constant = 0;
        if (a_used && last.a >= first_constant_)
            constant = last.a;
        else if (b_used && last.b >= first_constant_)
            constant = last.b;
        else
            return false;
        // Changing the register in place is possible because no other instruction reads this
        // constant.
        registers_[constant] = -registers_[constant];
        return true;
    }

    void binary(Binary op)
    {
        // The two operands are the top two stack entries, and the result takes the position of the
        // left one. Every path below either emits code or proves that none is needed, and then
        // leaves one entry at that position.
        const size_t position = stack_.size() - 2;
        Operand a = stack_[position];
        Operand b = stack_[position + 1];
        if (a.constant() && b.constant() && foldable(op, b.value)) {
            replace_top(position, Operand{Operand::Kind::constant, apply(op, a.value, b.value), 0});
            return;
        }
        // Identities that hold for every double, NaN and −0 included.
        if (op == Binary::multiply && is(a, 1.0) && keep(b, position))
            return;
        // The remainder is not in this list, because x % 1 is 0 and not x.
        if ((op == Binary::multiply || op == Binary::divide || op == Binary::power) && is(b, 1.0) && keep(a, position))
            return;
        if (((op == Binary::subtract && is(b, 0.0)) || (op == Binary::add && is(b, -0.0))) && keep(a, position))
            return;

        // x + 0 is x except that −0 becomes +0; that step is deferred, and
        // often never needed (the coefficients of '0-2*x+0-5').
        if (op == Binary::add && (is(b, 0.0) || is(a, 0.0))) {
            // If keep refuses, the flagged copy is dropped and an ordinary addition with 0 is
            // emitted further down. For '0-2*x+0-5' the negated product already owes a +0, this
            // step adds nothing new, and the −5 absorbs it: what remains is −2 * x − 5, a single
            // fused instruction.
            Operand survivor = is(b, 0.0) ? a : b;
            survivor.zero_sign_pending = true;
            if (keep(survivor, position))
                return;
        }
        // 0 - t is −t except that −0 becomes +0; when t was just computed
        // with a constant factor, negating that factor costs nothing.
        if (op == Binary::subtract && is(a, 0.0) && b.in_accumulator() && negate_last_constant()) {
            // The flag is needed for a zero product: with x = 0, −2 * 0 is −0, but 0 − 0 is +0.
            replace_top(position, Operand{Operand::Kind::accumulator, 0.0, 0, true});
            return;
        }

        // A pending "+0" changes nothing when the other operand of + or − is a
        // constant other than zero (±0 ± c is ±c); and nothing under a square.
        const bool absorbs_a = ((op == Binary::add || op == Binary::subtract) && b.constant() && b.value != 0.0)
            || (op == Binary::power && is(b, 2.0));
        const bool absorbs_b = (op == Binary::add || op == Binary::subtract) && a.constant() && a.value != 0.0;
        // (t+0) + u, t + (u+0) and (t+0) - u all equal (t ∘ u) + 0: the pending
        // step moves on to the result. u - (t+0) does not (u = t = −0).
        const bool a_moves_on = op == Binary::add || op == Binary::subtract;
        const bool b_moves_on = op == Binary::add;
        const bool a_pending = a.zero_sign_pending && !absorbs_a;
        const bool b_pending = b.zero_sign_pending && !absorbs_b;
        // Multiplication, division, remainder and powers would carry the wrong sign on: for x =
        // −0, (x+0)*3 must be 0, while −0 * 3 is −0.
        if (a_pending && !a_moves_on)
            settle(position);
        if (b_pending && !b_moves_on)
            settle(position + 1);
        const bool result_pending = (a_pending && a_moves_on) || (b_pending && b_moves_on);
        // Read again because settling moves an operand into the accumulator and can push the other
        // one out to its temporary.
        a = stack_[position];
        b = stack_[position + 1];

        if (op == Binary::power && (is(b, 2.0) || is(b, 3.0))) {
            const bool square = is(b, 2.0);
            if (a.in_accumulator()) {
                // Squares and cubes avoid the general pow. A square needs no correction afterwards
                // because (−0)² is already +0; for a cube a pending +0 was settled above.
                emit(square ? Op::square : Op::cube);
            } else {
                spill();
                if (square)
                    emit(Op::multiply_rr, a.reg, a.reg); // x*x is the correctly rounded square
                else
                    emit(Op::cube_r, a.reg);
            }
            replace_top(position, accumulator);
            return;
        }
        // The accumulator holds at most one stack value, so if it is the right operand the left
        // one is a register or a constant, and the reverse.
        if (b.in_accumulator()) {
            emit(op_of(op, register_accumulator), materialise(a));
        } else if (a.in_accumulator()) {
            emit(op_of(op, accumulator_register), 0, materialise(b));
        } else {
            spill();
            // Placed in a statement of its own because C++ leaves the order of call arguments
            // open; this way the left constant gets the lower register number with every compiler.
            const std::uint32_t left = materialise(a);
            emit(op_of(op, register_register), left, materialise(b));
        }
        replace_top(position, Operand{Operand::Kind::accumulator, 0.0, 0, result_pending});
    }

    void call(int function_index, int count)
    {
        // The arguments are the top count entries. With no arguments the test below is true as
        // well, so such a call is folded too. A folded call runs once, at compile time, so a
        // function's result must depend on its arguments alone.
        const size_t position = stack_.size() - static_cast<size_t>(count);
        const bool all_constant = std::all_of(stack_.begin() + static_cast<std::ptrdiff_t>(position), stack_.end(),
            [](const Operand& o) { return o.constant(); });
        if (all_constant) {
            // The argument count must not exceed max_arguments; the array is filled without a
            // test.
            double arguments[FunctionTable::max_arguments];
            for (int i = 0; i < count; ++i)
                arguments[i] = stack_[position + static_cast<size_t>(i)].value;
            replace_top(position, Operand{Operand::Kind::constant, functions_->invoke(function_index, arguments), 0});
            return;
        }
        // A function can react to the sign of zero, so its arguments must be final. Settling one
        // argument may spill an earlier one, which the code below handles by reading the stack
        // again.
        for (int i = 0; i < count; ++i)
            settle(position + static_cast<size_t>(i));
        const FunctionTable::UnaryFunction unary = functions_->unary_function(function_index);
        if (unary) {
            const Operand argument = stack_[position];
            if (argument.in_accumulator()) {
                emit(Op::unary).unary = unary;
            } else {
                spill();
                emit(Op::unary_r, argument.reg).unary = unary;
            }
        } else {
            // The arguments go to consecutive registers.
            spill();
            // Take f(x, y+1) with x in register 0, y in 1 and temporaries from 2. The spill has
            // stored y+1 in 3, its own place, so the loop copies just x to 2, and the call gets
            // the address of register 2. No copy destroys an argument still to be read, since a
            // temporary on the stack belongs to its own position.
            for (int i = 0; i < count; ++i) {
                const std::uint32_t target = temporary(position + static_cast<size_t>(i));
                const std::uint32_t reg = materialise(stack_[position + static_cast<size_t>(i)]);
                if (reg != target)
                    emit(Op::copy, target, reg);
            }
            emit(Op::call, temporary(position)).function = functions_->function(function_index);
        }
        replace_top(position, accumulator);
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
    // Signed, because a call without arguments subtracts −1 and so raises the depth by one.
    // '2*x+1' runs through 1, 2, 1, 2, 1 and needs two temporaries.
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
            depth -= item.argument_count - 1;
            break;
        }
        deepest = std::max(deepest, depth);
    }
    return static_cast<std::uint32_t>(deepest);
}

// Joins two consecutive operator steps where the second takes the first's
// result from the accumulator: one dispatch instead of two.
std::vector<Instruction> fuse(const std::vector<Instruction>& program)
{
    std::vector<Instruction> out;
    out.reserve(program.size());
    // Pairs are taken greedily from the left: three chained steps become one fused step and one
    // plain step. A second step that reads two registers does not use the first one's result and
    // is not joined.
    for (size_t n = 0; n < program.size(); ++n) {
        const Instruction& first = program[n];
        int first_form = 0;
        int second_form = 0;
        const int x = arithmetic_of(first.op, first_form);
        const int y = n + 1 < program.size() ? arithmetic_of(program[n + 1].op, second_form) : -1;
        if (x < 0 || y < 0 || second_form == register_register) {
            out.push_back(first);
            continue;
        }
        const Instruction& second = program[n + 1];
        // first_form: 0 _ar, 1 _ra, 2 _rr; second_form: 0 _ar, 1 _ra
        static constexpr int base_shape[3] = {2, 4, 0};
        const int shape = base_shape[first_form] + second_form;
        Instruction joined = first;
        // In '2*x+1' the first step is multiply_rr (x = 2) and the second add_ar (y = 0), so the
        // shape is 0 and the code fused_first + 8. The largest code is shape 5 with two divisions,
        // fused_first + 95. fused_code and describe use the same formula and must change with it.
        joined.op = static_cast<Op>(static_cast<int>(Op::fused_first) + (shape * 4 + x) * 4 + y);
        // The first step keeps its registers in a and b; c takes the one register that the second
        // step reads.
        joined.c = second_form == accumulator_register ? second.b : second.a;
        out.push_back(joined);
        ++n;
    }
    return out;
}

struct OpInfo {
    const char* name;
    bool uses_a;
    bool uses_b;
};

// The table is indexed by the op's number, so its rows must stay in the order of Op. Fused codes
// lie outside it and must not be passed in.
OpInfo op_info(Op op)
{
    static const OpInfo table[] = {{"load", true, false}, {"store", true, false}, {"copy", true, true},
        {"add_ar", false, true}, {"add_ra", true, false}, {"add_rr", true, true}, {"subtract_ar", false, true},
        {"subtract_ra", true, false}, {"subtract_rr", true, true}, {"multiply_ar", false, true},
        {"multiply_ra", true, false}, {"multiply_rr", true, true}, {"divide_ar", false, true},
        {"divide_ra", true, false}, {"divide_rr", true, true}, {"remainder_ar", false, true},
        {"remainder_ra", true, false}, {"remainder_rr", true, true}, {"power_ar", false, true},
        {"power_ra", true, false}, {"power_rr", true, true}, {"square", false, false}, {"cube", false, false},
        {"cube_r", true, false}, {"unary", false, false}, {"unary_r", true, false}, {"call", true, false}};
    return table[static_cast<int>(op)];
}

inline double checked_divide(double a, double b)
{
    // True for −0 too. A NaN divisor passes and the quotient is NaN.
    if (b == 0.0)
        throw_division_by_zero();
    return a / b;
}

inline double checked_remainder(double a, double b)
{
    if (formula_arithmetic::remainder_by_zero(b))
        throw_division_by_zero();
    return formula_arithmetic::remainder(a, b);
}

} // namespace

// A formula the parser rejects does not throw here: the error is kept, one zero register remains
// and there are no variable names.
CompiledExpression::CompiledExpression(std::string_view formula, const FunctionTable* functions)
{
    VariableTable variables;
    std::vector<PostfixItem> postfix;
    formula_parser::Parser parser(functions, variables, formula_parser::Mode::compile, &postfix);
    std::string normalised;
    error_ = parser.read_formula(formula, normalised, lhs_);
    if (error_.code() != 0) {
        registers_.assign(1, 0.0);
        return;
    }
    names_ = variables.names();
    Generator generator(
        registers_, program_, functions, static_cast<std::uint32_t>(names_.size()), stack_depth(postfix));
    const Operand result = generator.run(postfix);
    program_ = fuse(program_);
    result_in_accumulator_ = result.in_accumulator();
    result_ = result.reg;
    if (program_.empty()) {
        // The formula is a lone variable or a constant. Nothing has to be computed, but a load
        // step lets it run through a kernel as well.
        single_.op = Op::load;
        single_.a = static_cast<std::uint16_t>(result_);
        single_kernel_ = kernel_for(single_);
    } else if (program_.size() == 1 && result_in_accumulator_) {
        // A kernel returns the accumulator, so this shortcut requires the result to be there. The
        // copy is made after fusing, which is what often brings a program down to one step.
        single_ = program_.front();
        single_kernel_ = kernel_for(single_);
    }
    // Instructions address registers with 16 bits; the text limit keeps far
    // below that, but a limit elsewhere must not turn into wrong code.
    if (registers_.size() > 65535) {
        // The indices in the program have been cut to 16 bits by now, so the program and the
        // kernel chosen above are both dropped, and the object ends up in the same state as after
        // a parse error.
        error_ = ExpressionError(expression_code::text_too_long, "\nExpression too long!\n");
        program_.clear();
        names_.clear();
        registers_.assign(1, 0.0);
        result_ = 0;
        result_in_accumulator_ = false;
        single_kernel_ = nullptr;
    }
}

// The position of a name is also its register number. Returns −1 for a name the formula does not
// use.
int CompiledExpression::slot_of(std::string_view name) const
{
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Names that do not occur in the formula are ignored, so one set of variables can be offered to
// many formulas. A value stays in force for later evaluations, because generated store and copy
// steps write to temporaries and not to variables.
void CompiledExpression::set_variable(std::string_view name, double value)
{
    const int slot = slot_of(name);
    if (slot >= 0)
        registers_[static_cast<size_t>(slot)] = value;
}

double CompiledExpression::variable(std::string_view name) const
{
    const int slot = slot_of(name);
    return slot >= 0 ? registers_[static_cast<size_t>(slot)] : 0.0;
}

namespace {

// The operator numbers are those of arithmetic_of: 0 is +, 1 is −, 2 is *, and 3 is /, which
// checks for zero.
template <int op> inline double arithmetic(double a, double b)
{
    if constexpr (op == 0)
        return a + b;
    else if constexpr (op == 1)
        return a - b;
    else if constexpr (op == 2)
        return a * b;
    else
        return checked_divide(a, b);
}

// In even shapes the first step's result is the left operand of the second, in odd shapes the
// right one. Shapes 0 and 1 start from two registers, 2 and 3 have the accumulator on the left, 4
// and 5 on the right. '5-2*x' is shape 1: with x = 3 it gives r[c] − r[a] * r[b] = 5 − 6 = −1.
template <int shape, int x, int y> inline double fused(double acc, const double* r, const Instruction& i)
{
    if constexpr (shape == 0)
        return arithmetic<y>(arithmetic<x>(r[i.a], r[i.b]), r[i.c]);
    else if constexpr (shape == 1)
        return arithmetic<y>(r[i.c], arithmetic<x>(r[i.a], r[i.b]));
    else if constexpr (shape == 2)
        return arithmetic<y>(arithmetic<x>(acc, r[i.b]), r[i.c]);
    else if constexpr (shape == 3)
        return arithmetic<y>(r[i.c], arithmetic<x>(acc, r[i.b]));
    else if constexpr (shape == 4)
        return arithmetic<y>(arithmetic<x>(r[i.a], acc), r[i.c]);
    else
        return arithmetic<y>(r[i.c], arithmetic<x>(r[i.a], acc));
}

constexpr int code(Op op)
{
    return static_cast<int>(op);
}
constexpr int fused_code(int shape, int x, int y)
{
    return code(Op::fused_first) + (shape * 4 + x) * 4 + y;
}

} // namespace

// The three forms of one operator: acc ∘ r[b], r[a] ∘ acc, r[a] ∘ r[b].
#define TESSARY_BINARY_FORMS(name, expression)                                                                         \
    case code(Op::name##_ar): {                                                                                        \
        const double a = acc;                                                                                          \
        const double b = r[i.b];                                                                                       \
        acc = expression;                                                                                              \
        break;                                                                                                         \
    }                                                                                                                  \
    case code(Op::name##_ra): {                                                                                        \
        const double a = r[i.a];                                                                                       \
        const double b = acc;                                                                                          \
        acc = expression;                                                                                              \
        break;                                                                                                         \
    }                                                                                                                  \
    case code(Op::name##_rr): {                                                                                        \
        const double a = r[i.a];                                                                                       \
        const double b = r[i.b];                                                                                       \
        acc = expression;                                                                                              \
        break;                                                                                                         \
    }

// Shape and operators must be compile-time constants to select one version of fused, so each
// combination has its own case: six shapes with sixteen operator pairs make 96.
#define TESSARY_FUSED_CASE(shape, x, y)                                                                                \
    case fused_code(shape, x, y):                                                                                      \
        acc = fused<shape, x, y>(acc, r, i);                                                                           \
        break;
#define TESSARY_FUSED_SECOND(shape, x)                                                                                 \
    TESSARY_FUSED_CASE(shape, x, 0)                                                                                    \
    TESSARY_FUSED_CASE(shape, x, 1) TESSARY_FUSED_CASE(shape, x, 2) TESSARY_FUSED_CASE(shape, x, 3)
#define TESSARY_FUSED_SHAPE(shape)                                                                                     \
    TESSARY_FUSED_SECOND(shape, 0)                                                                                     \
    TESSARY_FUSED_SECOND(shape, 1) TESSARY_FUSED_SECOND(shape, 2) TESSARY_FUSED_SECOND(shape, 3)

namespace {

// One step of the machine; inlined into the loop and into the kernels.
[[gnu::always_inline]] inline double execute(double acc, double* r, const Instruction& i)
{
    // Works on plain numbers because fused codes are calculated from fused_first. The new
    // accumulator is returned, not stored, and the caller must pass it to the next step.
    switch (static_cast<int>(i.op)) {
        TESSARY_FUSED_SHAPE(0)
        TESSARY_FUSED_SHAPE(1)
        TESSARY_FUSED_SHAPE(2)
        TESSARY_FUSED_SHAPE(3)
        TESSARY_FUSED_SHAPE(4)
        TESSARY_FUSED_SHAPE(5)
    case code(Op::load):
        acc = r[i.a];
        break;
    case code(Op::store):
        r[i.a] = acc;
        break;
    case code(Op::copy):
        r[i.a] = r[i.b];
        break;
        TESSARY_BINARY_FORMS(add, a + b)
        TESSARY_BINARY_FORMS(subtract, a - b)
        TESSARY_BINARY_FORMS(multiply, a * b)
        TESSARY_BINARY_FORMS(divide, checked_divide(a, b))
        TESSARY_BINARY_FORMS(remainder, checked_remainder(a, b))
        TESSARY_BINARY_FORMS(power, std::pow(a, b))
    case code(Op::square):
        acc = acc * acc;
        break;
    case code(Op::cube):
        acc = formula_arithmetic::cube(acc);
        break;
    case code(Op::cube_r):
        acc = formula_arithmetic::cube(r[i.a]);
        break;
    case code(Op::unary):
        acc = i.unary(acc);
        break;
    case code(Op::unary_r):
        acc = i.unary(r[i.a]);
        break;
    case code(Op::call):
        // The function receives the address of its first argument and finds the others in the
        // registers after it.
        acc = i.function(r + i.a);
        break;
    default:
        break;
    }
    return acc;
}

// The code in the copy is known at compile time, so once execute is inlined the switch can shrink
// to one case. Starting from 0 is harmless: the first step of a generated program takes its
// operands from registers, not from the accumulator.
template <int code> double kernel(double* r, const Instruction& i)
{
    Instruction copy = i;
    copy.op = static_cast<Op>(code);
    return execute(0.0, r, copy);
}

using Kernel = double (*)(double* r, const Instruction& i);

// Entry n is the kernel for code n, which lets kernel_for index the table directly with the op.
template <int... codes>
constexpr std::array<Kernel, sizeof...(codes)> make_kernels(std::integer_sequence<int, codes...>)
{
    return {&kernel<codes>...};
}

// One kernel per code: a program of one step runs without the loop.
constexpr auto kernels = make_kernels(std::make_integer_sequence<int, code(Op::fused_first) + 96>());

} // namespace

CompiledExpression::Kernel CompiledExpression::kernel_for(const Instruction& instruction)
{
    return kernels[static_cast<size_t>(instruction.op)];
}

// Division by zero can leave this function halfway through the program. The next evaluation is not
// affected, since temporaries are written again before they are read.
double CompiledExpression::evaluate_program()
{
    if (error_.code() != 0)
        throw error_;
    double* const r = registers_.data();
    double acc = 0.0;
    for (const Instruction& i : program_)
        acc = execute(acc, r, i);
    return result_in_accumulator_ ? acc : r[result_];
}

#undef TESSARY_FUSED_SHAPE
#undef TESSARY_FUSED_SECOND
#undef TESSARY_FUSED_CASE

#undef TESSARY_BINARY_FORMS

// For '2*x+1' the output is 'fused0 * + r3(2.000000) x r4(1.000000)' and then 'result acc'.
// Variables appear by name, other registers with their current content, which for temporaries is
// what the last evaluation left.
std::string CompiledExpression::describe() const
{
    if (!ok())
        return "error " + std::to_string(error_.code());
    const auto reg = [this](std::uint32_t index) {
        if (index < names_.size())
            return names_[index];
        return "r" + std::to_string(index) + "(" + std::to_string(registers_[index]) + ")";
    };
    std::string out;
    for (const Instruction& i : program_) {
        if (i.op >= Op::fused_first) {
            // Takes the code apart again: the offset 8 gives shape 8 / 16 = 0, first operator 8 /
            // 4 % 4 = 2 and second operator 8 % 4 = 0. In shapes 2 to 5 one of a and b is unused;
            // it is printed as register 0 and has no meaning.
            const int fused = static_cast<int>(i.op) - static_cast<int>(Op::fused_first);
            out += "fused" + std::to_string(fused / 16) + " " + "+-*/"[fused / 4 % 4] + " " + "+-*/"[fused % 4];
            out += " " + reg(i.a) + " " + reg(i.b) + " " + reg(i.c) + "\n";
            continue;
        }
        const OpInfo info = op_info(i.op);
        out += info.name;
        if (info.uses_a)
            out += " " + reg(i.a);
        if (info.uses_b)
            out += " " + reg(i.b);
        out += "\n";
    }
    out += "result " + (result_in_accumulator_ ? std::string("acc") : reg(result_)) + "\n";
    return out;
}

} // namespace tessary
