#pragma once
// The named functions a formula may call. One global table holds the built-in
// functions; it is filled on first use (the program touches it at start-up)
// and only read afterwards.
//
// Every function takes its arguments as a pointer to `argument_count`
// consecutive doubles. Functions must be pure: the compiler calls them once
// at compile time when all their arguments are constants.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

class FunctionTable {
public:
    using Function = double (*)(const double* arguments);
    // A one-argument function may be given directly; evaluation then calls
    // it without passing its argument through memory.
    using UnaryFunction = double (*)(double argument);

    static constexpr int max_functions = 256;
    static constexpr int max_arguments = 7;

    // The program's table with the built-in functions, in their fixed order.
    static FunctionTable& global();

    // Appends an entry; false when the table is full, the name is empty or
    // the argument count is outside 1..7. A name already present is shadowed
    // by the earlier entry (the first match wins).
    bool add(std::string_view name, int argument_count, Function function);
    bool add(std::string_view name, UnaryFunction function);

    bool contains(std::string_view name) const { return index_of(name) >= 0; }
    // Exact, case-sensitive comparison; −1 when absent.
    int index_of(std::string_view name) const;
    int count() const { return static_cast<int>(entries_.size()); }
    const std::string& name(int index) const { return entries_.at(static_cast<size_t>(index)).name; }
    int argument_count(int index) const { return entries_.at(static_cast<size_t>(index)).argument_count; }
    // Exactly one of the two is set for each entry.
    Function function(int index) const { return entries_.at(static_cast<size_t>(index)).function; }
    UnaryFunction unary_function(int index) const { return entries_.at(static_cast<size_t>(index)).unary; }
    // Calls entry `index` with its argument_count(index) arguments.
    double invoke(int index, const double* arguments) const;

    // Calls a function by name; NaN when it is absent or takes another
    // number of arguments.
    template <typename... Args> double call(std::string_view name, Args... arguments) const
    {
        const std::array<double, sizeof...(Args)> values{static_cast<double>(arguments)...};
        return call_with(name, values.data(), static_cast<int>(values.size()));
    }
    double call_with(std::string_view name, const double* arguments, int count) const;

private:
    struct Entry {
        std::string name;
        int argument_count = 1;
        Function function = nullptr;
        UnaryFunction unary = nullptr;
    };
    std::vector<Entry> entries_;
};

// Registers the built-in functions (acos … tanh, bubu, zarvo, test4, test2,
// test3, fact) in their fixed order.
void add_builtin_functions(FunctionTable& table);

// The factorial of the formula language: 0 below 0, 1 at 0, the product of
// the whole numbers 1..x otherwise; +inf from 171 on (the product no longer
// fits a double), NaN for NaN.
double formula_factorial(double x);

} // namespace tessary
