/*
 * Maps the function names of formulas to C++ functions and calls them by index or by name. The
 * global table is filled once through add_builtin_functions; a lookup scans the entries in order,
 * and the index it finds leads invoke to the stored pointer. An index is a position in entries_,
 * and add only appends, so an index already handed out keeps its meaning.
 */
#include "formula/function_table.h"

#include <cmath>
#include <limits>

namespace tessary {
namespace {

template <double (*F)(double)> double unary(const double* a)
{
    return F(a[0]);
}

// Wrappers give each libm function one address of our own type, whatever
// overloads <cmath> declares.
double acos_(double x)
{
    return std::acos(x);
}
double asin_(double x)
{
    return std::asin(x);
}
double atan_(double x)
{
    return std::atan(x);
}
double ceil_(double x)
{
    return std::ceil(x);
}
double cos_(double x)
{
    return std::cos(x);
}
double cosh_(double x)
{
    return std::cosh(x);
}
double exp_(double x)
{
    return std::exp(x);
}
double fabs_(double x)
{
    return std::fabs(x);
}
double floor_(double x)
{
    return std::floor(x);
}
double log_(double x)
{
    return std::log(x);
}
double log10_(double x)
{
    return std::log10(x);
}
double sin_(double x)
{
    return std::sin(x);
}
double sinh_(double x)
{
    return std::sinh(x);
}
double sqrt_(double x)
{
    return std::sqrt(x);
}
double tan_(double x)
{
    return std::tan(x);
}
double tanh_(double x)
{
    return std::tanh(x);
}
double bubu(double x)
{
    return 2.0 * x;
}
double zarvo(double x)
{
    return 10.0 * x;
}

double test4(const double* a)
{
    return a[0] + a[1] + a[2] + a[3];
}
// A NaN makes the comparison false, so the second argument is returned: test2(NaN, 3) gives 3,
// while test2(3, NaN) gives NaN.
double test2(const double* a)
{
    return a[0] > a[1] ? a[0] : a[1];
}
double test3(const double* a)
{
    return a[0] * a[1] * a[2];
}

// 1·2·…·n for n = 0..170, multiplied in that order.
struct Factorials {
    static constexpr int count = 171;
    double values[count] = {};
    Factorials()
    {
        double product = 1.0;
        values[0] = 1.0;
        for (int n = 1; n < count; ++n) {
            product *= n;
            values[n] = product;
        }
    }
};

} // namespace

// The cast cuts off a fraction, so 5.9 reads values[5] and gives 120. The NaN and range tests must
// stay before it: converting NaN or a value too large for int is undefined, and 171 would read
// past the array.
double formula_factorial(double x)
{
    static const Factorials table;
    if (std::isnan(x))
        return x;
    if (x < 0.0)
        return 0.0;
    if (x >= Factorials::count)
        return std::numeric_limits<double>::infinity();
    return table.values[static_cast<int>(x)];
}

namespace {
double fact(double x)
{
    return formula_factorial(x);
}
} // namespace

FunctionTable& FunctionTable::global()
{
    // C++ runs this initialiser once, on the first call, even when several threads arrive
    // together.
    static FunctionTable table = [] {
        FunctionTable t;
        add_builtin_functions(t);
        return t;
    }();
    return table;
}

bool FunctionTable::add(std::string_view name, int argument_count, Function function)
{
    if (count() >= max_functions || name.empty() || argument_count < 1 || argument_count > max_arguments
        || function == nullptr)
        return false;
    entries_.push_back(Entry{std::string(name), argument_count, function, nullptr});
    return true;
}

bool FunctionTable::add(std::string_view name, UnaryFunction function)
{
    if (count() >= max_functions || name.empty() || function == nullptr)
        return false;
    entries_.push_back(Entry{std::string(name), 1, nullptr, function});
    return true;
}

// A bad index, a negative one included, makes at() throw std::out_of_range. The number of
// arguments is not checked here: the caller must supply as many doubles as the entry declares.
double FunctionTable::invoke(int index, const double* arguments) const
{
    const Entry& entry = entries_.at(static_cast<size_t>(index));
    return entry.unary ? entry.unary(arguments[0]) : entry.function(arguments);
}

int FunctionTable::index_of(std::string_view name) const
{
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

double FunctionTable::call_with(std::string_view name, const double* arguments, int count) const
{
    const int index = index_of(name);
    // The count is compared before the call because a function reads its doubles without knowing
    // how many there are; fact with two arguments therefore gives NaN.
    if (index < 0 || entries_[static_cast<size_t>(index)].argument_count != count)
        return std::numeric_limits<double>::quiet_NaN();
    return invoke(index, arguments);
}

// The order of these calls fixes the indices: in an empty table acos becomes 0 and fact 21.
void add_builtin_functions(FunctionTable& table)
{
    table.add("acos", acos_);
    table.add("asin", asin_);
    table.add("atan", atan_);
    table.add("ceil", ceil_);
    table.add("cos", cos_);
    table.add("cosh", cosh_);
    table.add("exp", exp_);
    table.add("fabs", fabs_);
    table.add("floor", floor_);
    table.add("log", log_);
    table.add("log10", log10_);
    table.add("sin", sin_);
    table.add("sinh", sinh_);
    table.add("sqrt", sqrt_);
    table.add("tan", tan_);
    table.add("tanh", tanh_);
    table.add("bubu", bubu);
    table.add("zarvo", zarvo);
    table.add("test4", 4, test4);
    table.add("test2", 2, test2);
    table.add("test3", 3, test3);
    table.add("fact", fact);
}

} // namespace tessary
