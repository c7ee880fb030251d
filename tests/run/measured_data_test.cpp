// Measurements read from CSV files as pupils' spreadsheets write them, and
// files that must be refused with the line that is wrong.

#include "run/measured_data.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace tessary {
namespace {

// One file that must be read whole. The first column goes to x and the others to values, indexed
// by column and then by row, so the rows "0;;1" and "1;2;" become {{gap, 2}, {1, gap}}. The name
// also becomes part of the test's name, so it has to be unique and free of spaces.
struct Accepted {
    const char* name;
    QByteArray bytes;
    QStringList names;
    std::vector<double> x;
    std::vector<std::vector<double>> values; // NaN: an empty cell
};

class MeasuredAccepted : public ::testing::TestWithParam<Accepted> { };

TEST_P(MeasuredAccepted, GivesTheNumbersOfTheFile)
{
    const Accepted& c = GetParam();
    const MeasuredReadResult r = read_measured_data(c.bytes);
    // Stops here on a refusal and prints the failure and line, because the comparisons below would
    // only repeat that the data is missing.
    ASSERT_TRUE(r.ok()) << c.name << ": failure " << static_cast<int>(r.failure) << " at line " << r.line;
    EXPECT_EQ(r.data.names, c.names);
    EXPECT_EQ(r.data.x, c.x);
    // The sizes are asserted, not just expected, since the loops index both sides by the expected
    // shape.
    ASSERT_EQ(r.data.values.size(), c.values.size());
    for (std::size_t q = 0; q < c.values.size(); ++q) {
        ASSERT_EQ(r.data.values[q].size(), c.values[q].size());
        for (std::size_t i = 0; i < c.values[q].size(); ++i) {
            // NaN is unequal even to itself, so comparing whole vectors would fail on a gap. Cells
            // are therefore compared one by one.
            if (std::isnan(c.values[q][i]))
                EXPECT_TRUE(std::isnan(r.data.values[q][i])) << c.name << " " << q << "," << i;
            else
                EXPECT_EQ(r.data.values[q][i], c.values[q][i]) << c.name << " " << q << "," << i;
        }
    }
}

const double gap = std::nan("");

// With semicolons between cells a comma is the decimal sign: "0,5;1e1;3,25" gives 0.5, 10 and
// 3.25. The byte order mark must not end up in the first name. Without a heading the columns are
// called x, 1, 2. A quoted heading may hold the separator, and a doubled quote in it stands for
// one.
INSTANTIATE_TEST_SUITE_P(Files, MeasuredAccepted,
    ::testing::Values(
        Accepted{"CommaAndPoint", "t,distance\n0,0\n1,4.5\n2,9.25\n", {"t", "distance"}, {0, 1, 2}, {{0, 4.5, 9.25}}},
        Accepted{"SemicolonAndDecimalComma", "\xEF\xBB\xBFtime (s);height;speed\r\n0;1,5;-2\r\n0,5;1e1;3,25\r\n",
            {"time (s)", "height", "speed"}, {0, 0.5}, {{1.5, 10}, {-2, 3.25}}},
        Accepted{"SemicolonWithPoints", "x;y\n1.5;2\n", {"x", "y"}, {1.5}, {{2}}},
        Accepted{"NoHeadingBlankLinesAndOldMacEnds", "\n1,2,3\r\r4,5,6\n\n", {"x", "1", "2"}, {1, 4}, {{2, 5}, {3, 6}}},
        Accepted{"EmptyCellsAreGaps", "t;a;b\n0;;1\n1;2;\n", {"t", "a", "b"}, {0, 1}, {{gap, 2}, {1, gap}}},
        Accepted{"QuotedHeadings", "\"t, in s\",\"say \"\"hi\"\"\"\n1,2\n", {"t, in s", "say \"hi\""}, {1}, {{2}}}),
    [](const ::testing::TestParamInfo<Accepted>& accepted) { return std::string(accepted.param.name); });

struct Refused {
    const char* name;
    QByteArray bytes;
    MeasuredReadFailure failure;
    int line;
};

class MeasuredRefused : public ::testing::TestWithParam<Refused> { };

TEST_P(MeasuredRefused, SaysWhatAndWhere)
{
    const Refused& c = GetParam();
    const MeasuredReadResult r = read_measured_data(c.bytes);
    EXPECT_EQ(r.failure, c.failure) << c.name;
    EXPECT_EQ(r.line, c.line) << c.name;
    EXPECT_EQ(r.data.rows(), 0) << "a refused file gives no rows";
}

// Row i stands on line i + 2, after the heading. With measured_max_rows + 1 rows the last one is
// therefore on line measured_max_rows + 2, the line TooManyRows expects.
QByteArray many_rows(int rows)
{
    QByteArray b = "t,v\n";
    for (int i = 0; i < rows; ++i)
        b += QByteArray::number(i) + ",1\n";
    return b;
}

// "1,5,2" under two headings counts as three cells, so a decimal comma in a comma file shows up as
// a wrong cell count. An empty cell is a gap only in a measured column; in the first column it is
// refused. The text "nan" is refused too, or it would pass for a gap. NulByte gives its length, 9,
// because the array would otherwise end at the zero byte, and its literal is split so that the 2
// is not taken into the octal escape.
INSTANTIATE_TEST_SUITE_P(Files, MeasuredRefused,
    ::testing::Values(Refused{"Empty", "", MeasuredReadFailure::NoRows, 0},
        Refused{"HeadingOnly", "t;v\n", MeasuredReadFailure::NoRows, 0},
        Refused{"OneColumn", "t\n1\n", MeasuredReadFailure::NoMeasuredColumn, 1},
        Refused{"ShortRow", "t,a,b\n1,2,3\n4,5\n", MeasuredReadFailure::WrongCellCount, 3},
        Refused{"LongRow", "t;a\n1;2;3\n", MeasuredReadFailure::WrongCellCount, 2},
        Refused{"DecimalCommaInCommaFile", "t,a\n1,5,2\n", MeasuredReadFailure::WrongCellCount, 2},
        Refused{"Words", "t;a\n1;many\n", MeasuredReadFailure::NotANumber, 2},
        Refused{"NoTime", "t;a\n;1\n", MeasuredReadFailure::NotANumber, 2},
        Refused{"Infinity", "t,a\n1,inf\n", MeasuredReadFailure::NotANumber, 2},
        Refused{"Overflow", "t,a\n1,1e999\n", MeasuredReadFailure::NotANumber, 2},
        Refused{"NaNText", "t,a\n1,nan\n", MeasuredReadFailure::NotANumber, 2},
        Refused{"Hex", "t,a\n1,0x10\n", MeasuredReadFailure::NotANumber, 2},
        Refused{"Thousands", "t;a\n1;1.234,5\n", MeasuredReadFailure::NotANumber, 2},
        Refused{"NulByte",
            QByteArray("t,a\n1,\0"
                       "2\n",
                9),
            MeasuredReadFailure::NotText, 0},
        Refused{"NotUtf8", "t,\xff\xfe\n1,2\n", MeasuredReadFailure::NotText, 0},
        Refused{"TooManyColumns", QByteArray("t") + QByteArray(",1").repeated(measured_max_columns) + "\n",
            MeasuredReadFailure::TooManyColumns, 1},
        Refused{"LongField", "t,a\n1," + QByteArray(measured_max_field + 1, '1') + "\n",
            MeasuredReadFailure::FieldTooLong, 2},
        Refused{
            "TooManyRows", many_rows(measured_max_rows + 1), MeasuredReadFailure::TooManyRows, measured_max_rows + 2},
        Refused{"TooLarge", QByteArray(static_cast<qsizetype>(measured_max_bytes) + 1, '1'),
            MeasuredReadFailure::TooLarge, 0}),
    [](const ::testing::TestParamInfo<Refused>& refused) { return std::string(refused.param.name); });

TEST(MeasuredFile, ReadsAFileAndRefusesAMissingOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("m.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("t;h\n0;0,5\n");
    // Closing flushes the buffered bytes, so the reader finds the complete file.
    file.close();
    const MeasuredReadResult r = read_measured_file(path);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.data.values.at(0).at(0), 0.5);
    EXPECT_EQ(read_measured_file(dir.filePath(QStringLiteral("none.csv"))).failure, MeasuredReadFailure::Unreadable);
}

} // namespace
} // namespace tessary
