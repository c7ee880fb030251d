/*
 * Tests how numbers become text and how text becomes numbers again. The writers differ in how they
 * show whole numbers and how many digits they keep, while the two parsers differ in what they do
 * with text that is only partly a number. The last part repeats a few conversions under a locale
 * with a decimal comma, because the text must not change with the user's locale.
 */
#include "platform/number_format.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace tessary {
namespace {

// One value with its two written forms. They differ only where the digits have no decimal point:
// the gcvt form then adds one, before the exponent if there is one, as in "1." and "1.e+20".
struct FormatCase {
    double value;
    int digits;
    const char* general;
    const char* gcvt;
};

TEST(NumberFormat, GeneralAndGcvtForms)
{
    // The exponent form starts when the decimal exponent reaches the number of digits or falls
    // below -4. With 5 digits, 99999 has exponent 4 and stays plain, while 100000 has exponent 5
    // and becomes "1e+05". In the last row, -1e17 + 16 is the double next to -1e17, and 17 digits
    // keep the two apart.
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
        {-50.0, 10, "-50", "-50."},
        {-0.0, 10, "-0", "-0."},
        {99999.0, 5, "99999", "99999."},
        {100000.0, 5, "1e+05", "1.e+05"},
        {-1e17 + 16, 17, "-99999999999999984", "-99999999999999984."},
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
        // Filled only when the whole text is a number, apart from blanks around it. The leading
        // value takes as much of the start as it can and is 0 when there is nothing to take.
        std::optional<double> exact;
        double leading;
    };
    // In "1,2,3" the first comma is the decimal point and the second ends the number, so the
    // leading value is 1.2.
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
    // Seventeen significant digits are enough to tell any two doubles apart, so the comparison is
    // exact and allows no tolerance.
    for (double value : {0.1, 1.0 / 3.0, 6.02214076e23, -1e-300, 123456789.125}) {
        const std::string text = gcvt_number_text(value, 17);
        EXPECT_EQ(parse_number_text(text), value) << text;
    }
}

// A locale whose decimal point is a comma: the Greek one, generated here
// from the locale sources (Debian package "locales") when the system has
// not compiled it.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A result that is not null means the locale is already switched on; null leaves the old
        // one in force.
        if (std::setlocale(LC_NUMERIC, "el_GR.UTF-8") != nullptr) {
            return;
        }
        ASSERT_TRUE(dir.isValid());
        // The folder has to bear the locale's name, because setlocale looks for that name below
        // LOCPATH.
        const QString target = dir.filePath(QStringLiteral("el_GR.UTF-8"));
        const int status = QProcess::execute(QStringLiteral("localedef"),
            {QStringLiteral("-i"), QStringLiteral("el_GR"), QStringLiteral("-f"), QStringLiteral("UTF-8"), target});
        ASSERT_EQ(status, 0) << "localedef could not generate el_GR.UTF-8";
        // Must be set before the second setlocale, which would otherwise search only the system's
        // folders.
        qputenv("LOCPATH", dir.path().toLocal8Bit());
        ASSERT_NE(std::setlocale(LC_NUMERIC, "el_GR.UTF-8"), nullptr);
    }
    void TearDown() override
    {
        // Locale and environment belong to the process. googletest runs this even after a failed
        // SetUp, so other tests get the usual decimal point back.
        std::setlocale(LC_NUMERIC, "C");
        qunsetenv("LOCPATH");
    }
    QTemporaryDir dir;
};

TEST_F(CommaLocale, NumbersIgnoreIt)
{
    // Makes sure that the comma is really in force, as the checks below would prove nothing
    // without it.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    EXPECT_EQ(gcvt_number_text(0.5, 10), "0.5");
    EXPECT_EQ(parse_number_text("0.5"), 0.5);
    EXPECT_EQ(parse_number_text("2.25e1"), 22.5);
}

} // namespace
} // namespace tessary
