#pragma once
// Numbers stored as text in files and messages. Every conversion here is
// independent of the process locale (Qt calls setlocale, and a Greek or French
// locale would otherwise turn "0.5" into "0,5").

#include <optional>
#include <string>
#include <string_view>

namespace tessary {

// printf "%.<digits>g": at most `digits` significant digits, trailing zeros
// and a trailing point removed, exponent form below 1e-4 or from
// 10^digits on ("100", "0.5", "1e+20"). Used where numbers are shown or stored
// in general format (entity files, state bounds, value boxes).
std::string general_number_text(double value, int digits);

// The C library's gcvt: like general_number_text, but the decimal point is
// always kept ("1." for one, "12.5", "1.e+20"). Model files store numbers this
// way with 10 significant digits, probabilities with 5. The exponent has at
// least two digits (C99 style); readers accept any number of exponent digits.
std::string gcvt_number_text(double value, int digits);

// The number texts of the link to the graph program: gcvt with 10 significant
// digits followed by "0" ("12.0", "0.250").
std::string link_number_text(double value);

// Probabilities in the rule files of logical modelling: gcvt with 5
// significant digits, except that "0." and "1." are written "0.0" and "1.0"
// (0.5 gives "0.5", one third "0.33333").
std::string probability_text(double value);

// Reads a number written by any of the formatters above, or typed by a user:
// leading and trailing blanks are ignored and a "," counts as the decimal
// point (files written under a comma locale). The whole text must be a number.
std::optional<double> parse_number_text(std::string_view text);

// atof semantics, for fields that were always read that way: the longest
// leading number (blanks skipped, "," accepted as decimal point), 0 when the
// text does not start with one.
double parse_leading_number(std::string_view text);

} // namespace tessary
