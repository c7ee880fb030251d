/*
 * Converts doubles to text and back through std::to_chars and std::from_chars. The writers all
 * start from to_general, and the link and probability forms then extend what gcvt_number_text
 * returns. Both readers share trim and normalised; they differ in whether text left over after the
 * number is an error.
 */
#include "platform/number_format.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tessary {

namespace {

constexpr int max_digits = 17;

// 17 significant digits are enough to tell any two doubles apart, and the powers table in
// plain_whole_number ends there.
int clamp_digits(int digits)
{
    return digits < 1 ? 1 : (digits > max_digits ? max_digits : digits);
}

// Whole numbers below 10^digits print as themselves in the general form;
// integer formatting is many times faster than the general one, and model
// files are full of whole ranges and starts.
bool plain_whole_number(double value, int digits)
{
    static constexpr std::array<double, max_digits + 1> powers{
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
    // digits must already be clamped, as it indexes the table. The bound keeps the later cast to
    // long long in range and also turns away infinity and NaN, for which the comparison is false.
    // Negative zero is left to the general form, which keeps its sign.
    return std::fabs(value) < powers[static_cast<std::size_t>(digits)] && std::trunc(value) == value
        && !(value == 0 && std::signbit(value));
}

std::string to_general(double value, int digits)
{
    digits = clamp_digits(digits);
    if (plain_whole_number(value, digits)) {
        std::array<char, 24> whole{};
        const auto result = std::to_chars(whole.data(), whole.data() + whole.size(), static_cast<long long>(value));
        return std::string(whole.data(), result.ptr);
    }
    // The longest result, a sign, 17 digits, a point and an exponent such as e-308, takes 24
    // characters, so the conversion cannot run out of room.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(
        buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, clamp_digits(digits));
    return std::string(buffer.data(), result.ptr);
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// from_chars refuses a leading "+" and knows only "."; normalise both.
std::string normalised(std::string_view text)
{
    std::string copy(text);
    if (!copy.empty() && copy.front() == '+')
        copy.erase(0, 1);
    // A comma is a decimal point here and not a thousands separator: "1,234" reads as 1.234.
    for (char& c : copy) {
        if (c == ',')
            c = '.';
    }
    return copy;
}

} // namespace

std::string general_number_text(double value, int digits)
{
    return to_general(value, digits);
}

std::string gcvt_number_text(double value, int digits)
{
    std::string text = to_general(value, digits);
    // Returns before a point is added, so infinity stays "inf" and does not become "inf.".
    if (!std::isfinite(value))
        return text;
    const auto exponent = text.find('e');
    const std::string_view mantissa = std::string_view(text).substr(0, exponent);
    // The point goes before the exponent, so "1e+20" becomes "1.e+20". Without an exponent, find
    // gives npos, the mantissa is the whole text and the point goes at the end: "100" becomes
    // "100.".
    if (mantissa.find('.') == std::string_view::npos)
        text.insert(exponent == std::string::npos ? text.size() : exponent, 1, '.');
    return text;
}

std::string link_number_text(double value)
{
    return gcvt_number_text(value, 10) + "0";
}

std::string probability_text(double value)
{
    std::string text = gcvt_number_text(value, 5);
    // The test is on the rounded text, not the value: 0.999999 rounds to "1." at 5 digits and is
    // written "1.0".
    if (text == "0." || text == "1.")
        text += '0';
    return text;
}

std::optional<double> parse_number_text(std::string_view text)
{
    const std::string number = normalised(trim(text));
    if (number.empty())
        return std::nullopt;
    double value = 0;
    const char* end = number.data() + number.size();
    const auto result = std::from_chars(number.data(), end, value, std::chars_format::general);
    // from_chars stops at the first character that does not fit, so "12px" ends early and is
    // refused, as is a number out of double's range. It accepts "inf" and "nan", so a result need
    // not be finite.
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

double parse_leading_number(std::string_view text)
{
    text = trim(text);
    const std::string number = normalised(text);
    double value = 0;
    const auto result
        = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    // A number too large for a double, such as "1e999", gives 0, just like text that starts with
    // no number.
    if (result.ec == std::errc::result_out_of_range)
        return 0;
    return result.ec == std::errc() ? value : 0;
}

} // namespace tessary
