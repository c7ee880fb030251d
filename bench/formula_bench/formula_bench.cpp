// Evaluation speed of the formula language: BM_Tessary/<case> (our compiled
// expression), BM_MuParser/<case> (muParser with the same formula and the
// same variable values) and BM_Native/<case> (the formula written in C++, the
// floor no interpreter can beat). BM_Compile/<case> times our compiler.
// Before timing, the program checks that all three agree on every input.
//
// Each timed step moves x along a sweep of 64 values, as a run does, and
// evaluates once.

#include "formula/compiled_expression.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tessary::CompiledExpression;

// Every variable a case may use, in this order; the values other than x stay
// fixed during a sweep.
constexpr std::array<const char*, 9> variable_names = {"x", "a", "y0", "b", "c", "d", "e", "f", "g"};
// Matched by index with variable_names, and unpacked in the same order by NATIVE. The 0.0 for x
// only holds its place until a sweep value replaces it.
constexpr std::array<double, 9> fixed_values = {0.0, 2.0, 5.0, 1.5, -2.0, 0.7, 7.3, 1.25, 4.0};
// Has to stay a power of two, because the timed loops wrap their index with a mask: after 63, 64 &
// 63 gives 0.
constexpr int sweep_length = 64;

std::array<double, sweep_length> make_sweep()
{
    std::array<double, sweep_length> xs{};
    for (int i = 0; i < sweep_length; ++i)
        xs[static_cast<size_t>(i)] = 0.3 + 0.0419 * i; // 0.3 .. 2.94: no divisor reaches 0
    return xs;
}
const std::array<double, sweep_length> sweep = make_sweep();

// Both operands lose their fraction before the division, so 7.3 % 3 becomes fmod(7, 3) = 1. Adding
// 0.0 turns a negative zero, as from -6 % 3, into plain zero.
double remainder_for_muparser(double a, double b)
{
    return std::fmod(std::trunc(a), std::trunc(b)) + 0.0;
}
// Has one signature, so its address can be handed to DefineFun; std::fabs is a set of overloads.
double fabs_for_muparser(double a)
{
    return std::fabs(a);
}
double ln_for_muparser(double a)
{
    return std::log(a);
}

// One formula in two spellings, text for the two interpreters and C++ for the floor. all_agree()
// takes the native result as the reference, so a change to one spelling needs the same change in
// the other.
struct Case {
    const char* name;
    const char* formula;
    double (*native)(const double* v);
};

// The lambda captures nothing, which lets it convert to the plain function pointer in Case. A
// comma in the body must stand inside parentheses, as in std::pow(x, 3.0), or the preprocessor
// takes it for a second macro argument.
#define NATIVE(body)                                                                                                   \
    [](const double* v) -> double {                                                                                    \
        [[maybe_unused]] const double x = v[0], a = v[1], y0 = v[2], b = v[3], c = v[4], d = v[5], e = v[6], f = v[7], \
                                      g = v[8];                                                                        \
        return body;                                                                                                   \
    }

// The registered benchmarks keep pointers to these elements, so the vector must not change once
// main has begun registering.
const std::vector<Case> cases = {
    // functional relations, default coefficients
    {"ax", "y=1*x", NATIVE(1 * x)},
    {"a_over_x", "y=1/x", NATIVE(1 / x)},
    {"ax2", "y=1*x^2", NATIVE(1 * (x * x))},
    {"ax_b", "y=1*x+1", NATIVE(1 * x + 1)},
    {"poly2", "y=1*x^2+1*x+1", NATIVE(1 * (x * x) + 1 * x + 1)},
    {"poly3", "y=1*x^3+1*x^2+1*x+1", NATIVE(1 * std::pow(x, 3.0) + 1 * (x * x) + 1 * x + 1)},
    {"sqrtx", "y=sqrt(x)", NATIVE(std::sqrt(x))},
    {"sinx", "y=sin(x)", NATIVE(std::sin(x))},
    {"cosx", "y=cos(x)", NATIVE(std::cos(x))},
    {"tanx", "y=tan(x)", NATIVE(std::tan(x))},
    {"logx", "y=log(x)", NATIVE(std::log(x))},
    {"expx", "y=exp(x)", NATIVE(std::exp(x))},
    {"homographic", "y=(1*x+1)/(1*x+1)", NATIVE((1 * x + 1) / (1 * x + 1))},
    {"ax3", "y=1*x^3", NATIVE(1 * std::pow(x, 3.0))},
    {"xN", "y=x^1", NATIVE(std::pow(x, 1.0))},
    // functional relations, negative coefficients
    {"ax_neg", "y=0-3*x", NATIVE(0 - 3 * x)},
    {"a_over_x_neg", "y=(0-4)/x", NATIVE((0 - 4) / x)},
    {"ax2_neg", "y=0-4*x^2", NATIVE(0 - 4 * (x * x))},
    {"ax_b_neg", "y=0-2*x+0-5", NATIVE(0 - 2 * x + 0 - 5)},
    {"poly2_neg", "y=0-2*x^2+3*x+0-1", NATIVE(0 - 2 * (x * x) + 3 * x + 0 - 1)},
    {"poly3_neg", "y=2*x^3+0-1*x^2+0*x+5", NATIVE(2 * std::pow(x, 3.0) + 0 - 1 * (x * x) + 0 * x + 5)},
    {"homographic_neg", "y=(0-2*x+3)/(4*x+0-1)", NATIVE((0 - 2 * x + 3) / (4 * x + 0 - 1))},
    {"ax3_neg", "y=0-2*x^3", NATIVE(0 - 2 * std::pow(x, 3.0))},
    {"xN_neg", "y=x^(0-3)", NATIVE(std::pow(x, 0.0 - 3))},
    // semi-quantitative relations
    {"sq_proportional", "y=a*x", NATIVE(a* x)},
    {"sq_inverse", "y=a/x", NATIVE(a / x)},
    {"sq_constant", "y=y0+(x-x)", NATIVE(y0 + (x - x))},
    {"sq_increase_decrease", "y=a-x", NATIVE(a - x)},
    {"sq_square", "y=a*x^2", NATIVE(a*(x* x))},
    {"sq_inverse_square", "y=a/x^2", NATIVE(a / (x * x))},
    {"sq_sqrt", "y=a*sqrt(x)", NATIVE(a* std::sqrt(x))},
    {"sq_sin", "y=a*sin(x)", NATIVE(a* std::sin(x))},
    {"sq_cos", "y=a*cos(x)", NATIVE(a* std::cos(x))},
    {"sq_log", "y=a*log(x)", NATIVE(a* std::log(x))},
    {"sq_exp", "y=a*exp(x)", NATIVE(a* std::exp(x))},
    {"sq_power", "y=x^a", NATIVE(std::pow(x, a))},
    // a formula typed by a user, with seven inputs
    {"user_seven_inputs", "y=(x*b+c)/(1+d*d)-e%3+fabs(f-g)*2",
        NATIVE((x * b + c) / (1 + d * d) - remainder_for_muparser(e, 3) + std::fabs(f - g) * 2)},
    // deeply nested
    {"deeply_nested", "y=sin(cos(sin(cos(sin(x*0.5+1)*2-1)/3+x)*0.5)+1-x)*((((x+1)*2+1)*3+1)*4+1)/(1+x*x)",
        NATIVE(std::sin(std::cos(std::sin(std::cos(std::sin(x * 0.5 + 1) * 2 - 1) / 3 + x) * 0.5) + 1 - x)
            * ((((x + 1) * 2 + 1) * 3 + 1) * 4 + 1) / (1 + x * x))},
};

// Our expression with its slots bound once, as the run engine does.
struct TessaryRunner {
    // Must be declared before x_slot: members are initialized in declaration order, and the slot
    // is looked up in the finished expression.
    CompiledExpression expression;
    int x_slot;
    explicit TessaryRunner(const char* formula)
        : expression(formula)
        , x_slot(expression.slot_of("x"))
    {
        // Sets all nine variables, whether or not the formula uses them. Later calls change x
        // alone, through its slot number and without a lookup by name.
        for (size_t i = 0; i < variable_names.size(); ++i)
            expression.set_variable(variable_names[i], fixed_values[i]);
    }
    double operator()(double x)
    {
        expression.set_slot(x_slot, x);
        return expression.evaluate();
    }
};

struct MuParserRunner {
    // The parser holds pointers to these elements, so storing into values[0] is all it takes to
    // change x. A copied runner's parser would still read the values of the runner it was copied
    // from.
    std::array<double, 9> values = fixed_values;
    mu::Parser parser;
    explicit MuParserRunner(const char* formula)
    {
        // Given the precedence of * and /, so in user_seven_inputs e%3 is worked out before the
        // subtraction to its left.
        parser.DefineOprt("%", remainder_for_muparser, mu::prMUL_DIV, mu::oaLEFT, true);
        parser.DefineFun("fabs", fabs_for_muparser);
        parser.DefineFun("log", ln_for_muparser); // natural logarithm, as in our language
        for (size_t i = 0; i < variable_names.size(); ++i)
            parser.DefineVar(variable_names[i], &values[i]);
        // Relies on each formula beginning with exactly these two characters: "y=a*x" becomes
        // "a*x".
        parser.SetExpr(std::string(formula).substr(2)); // without "y="
        // A formula muParser rejects throws here, and main catches that while all_agree() runs.
        parser.Eval(); // parse now, not in the timed loop
    }
    double operator()(double x)
    {
        values[0] = x;
        return parser.Eval();
    }
};

// The runner is built before the loop, so compiling and binding stay out of the time.
// DoNotOptimize keeps the compiler from dropping an evaluation whose result nobody uses.
void BM_Tessary(benchmark::State& state, const Case* c)
{
    TessaryRunner run(c->formula);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(run(sweep[i]));
        i = (i + 1) & (sweep_length - 1);
    }
}

void BM_MuParser(benchmark::State& state, const Case* c)
{
    MuParserRunner run(c->formula);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(run(sweep[i]));
        i = (i + 1) & (sweep_length - 1);
    }
}

void BM_Native(benchmark::State& state, const Case* c)
{
    std::array<double, 9> values = fixed_values;
    const auto native = c->native;
    size_t i = 0;
    for (auto _ : state) {
        // Storing x in the array is part of the timed step, as setting x is in the other two
        // benchmarks.
        values[0] = sweep[i];
        benchmark::DoNotOptimize(native(values.data()));
        i = (i + 1) & (sweep_length - 1);
    }
}

void BM_Compile(benchmark::State& state, const Case* c)
{
    // Each iteration builds and destroys a whole expression, so the time covers both.
    for (auto _ : state) {
        CompiledExpression expression(c->formula);
        benchmark::DoNotOptimize(expression.ok());
    }
}

// NaN matches only NaN. Otherwise the tolerance is absolute up to a reference b of size 1 and
// relative above it: 1e-12 for b = 0.5, but 5e-10 for b = 500.
bool same(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
}

// The three must agree before their times mean anything.
bool all_agree()
{
    // Cleared on a failure instead of returning at once, so one run reports every case that
    // disagrees.
    bool agree = true;
    for (const Case& c : cases) {
        TessaryRunner ours(c.formula);
        MuParserRunner theirs(c.formula);
        // Without a compiled expression there is nothing to compare, so the case is reported and
        // the sweep skipped.
        if (!ours.expression.ok()) {
            std::fprintf(stderr, "%s: does not compile (%d)\n", c.name, ours.expression.error().code());
            agree = false;
            continue;
        }
        std::array<double, 9> values = fixed_values;
        for (const double x : sweep) {
            values[0] = x;
            const double expected = c.native(values.data());
            const double a = ours(x);
            const double b = theirs(x);
            if (!same(a, expected) || !same(b, expected)) {
                std::fprintf(
                    stderr, "%s at x=%g: tessary %.17g, muparser %.17g, native %.17g\n", c.name, x, a, b, expected);
                agree = false;
                // One line per case is enough; the remaining x values are skipped and the next
                // case follows.
                break;
            }
        }
    }
    return agree;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        // Runs before the benchmark flags are read, so every case is checked even when a filter
        // selects only a few.
        if (!all_agree())
            return 1;
    } catch (const mu::Parser::exception_type& error) {
        std::fprintf(stderr, "muParser: %s\n", error.GetMsg().c_str());
        return 1;
    }
    // c must be a reference: &c then points into cases, which outlives the runs, and not at a loop
    // copy that is gone after each pass.
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark((std::string("BM_Tessary/") + c.name).c_str(), BM_Tessary, &c);
        benchmark::RegisterBenchmark((std::string("BM_MuParser/") + c.name).c_str(), BM_MuParser, &c);
        benchmark::RegisterBenchmark((std::string("BM_Native/") + c.name).c_str(), BM_Native, &c);
    }
    // A separate loop lists the compile times after all evaluation times, leaving the three rows
    // of each case side by side.
    for (const Case& c : cases)
        benchmark::RegisterBenchmark((std::string("BM_Compile/") + c.name).c_str(), BM_Compile, &c);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
