#include "platform/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace tessary {
namespace {

struct FormatCase {
    double value;
    int digits;
    const char* general;
    const char* gcvt;
};

TEST(NumberFormat, GeneralAndGcvtForms)
{
    const FormatCase cases[] = {
        {1.0, 10, "1", "1."},
        {12.0, 10, "12", "12."},
        {0.25, 10, "0.25", "0.25"},
        {-3.5, 10, "-3.5", "-3.5"},
        {0.0, 10, "0", "0."},
        {100.0, 15, "100", "100."},
        {50.1, 15, "50.1", "50.1"},
        {0.1 + 0.2, 15, "0.3", "0.3"}, // 15 digits hide the binary noise
        {0.1 + 0.2, 17, "0.30000000000000004", "0.30000000000000004"},
        {1.0 / 3.0, 5, "0.33333", "0.33333"},
        {123456.0, 5, "1.2346e+05", "1.2346e+05"}, // exponent once the digits run out
        {1e20, 10, "1e+20", "1.e+20"},
        {0.0001, 10, "0.0001", "0.0001"},
        {0.00001, 10, "1e-05", "1.e-05"},
        {2.5e-7, 10, "2.5e-07", "2.5e-07"},
        {9999999999.0, 10, "9999999999", "9999999999."},
        {12345678901.0, 10, "1.23456789e+10", "1.23456789e+10"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.general);
        EXPECT_EQ(general_number_text(c.value, c.digits), c.general);
        EXPECT_EQ(gcvt_number_text(c.value, c.digits), c.gcvt);
    }
    EXPECT_EQ(link_number_text(12.0), "12.0");
    EXPECT_EQ(link_number_text(0.25), "0.250");
    EXPECT_EQ(probability_text(0.0), "0.0");
    EXPECT_EQ(probability_text(1.0), "1.0");
    EXPECT_EQ(probability_text(0.5), "0.5");
    EXPECT_EQ(probability_text(1.0 / 3.0), "0.33333");
}

TEST(NumberFormat, ParsingAcceptsEitherSeparatorAndRefusesJunk)
{
    struct ParseCase {
        const char* text;
        std::optional<double> exact;
        double leading;
    };
    const ParseCase cases[] = {
        {"0.5", 0.5, 0.5},
        {"0,5", 0.5, 0.5},
        {" 2,5 ", 2.5, 2.5},
        {"+7", 7.0, 7.0},
        {"1.", 1.0, 1.0},
        {"1.e+20", 1e20, 1e20},
        {"-12.25", -12.25, -12.25},
        {"12abc", std::nullopt, 12.0},
        {"abc", std::nullopt, 0.0},
        {"", std::nullopt, 0.0},
        {"1,2,3", std::nullopt, 1.2},
        {"-", std::nullopt, 0.0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_number_text(c.text), c.exact);
        EXPECT_DOUBLE_EQ(parse_leading_number(c.text), c.leading);
    }
}

TEST(NumberFormat, RoundTripsWithSeventeenDigits)
{
    for (double value : {0.1, 1.0 / 3.0, 6.02214076e23, -1e-300, 123456789.125}) {
        const std::string text = gcvt_number_text(value, 17);
        EXPECT_EQ(parse_number_text(text), value) << text;
    }
}

TEST(NumberFormat, IgnoresACommaLocale)
{
    const char* comma_locales[] = {"el_GR.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "pt_PT.UTF-8"};
    const char* chosen = nullptr;
    for (const char* name : comma_locales) {
        if (std::setlocale(LC_NUMERIC, name)) {
            chosen = name;
            break;
        }
    }
    if (!chosen)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(gcvt_number_text(0.5, 10), "0.5");
    EXPECT_EQ(parse_number_text("0.5"), 0.5);
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace
} // namespace tessary
