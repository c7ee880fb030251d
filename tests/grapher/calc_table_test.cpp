/*
 * Drives CalcTable the way rows reach it: columns first, then for each row add_new_row(), its
 * property values and process_difference_row(). Results are read back as text by column and row,
 * where row 0 holds the headers and the first property column is column 1. The cases cover display
 * precision, the two kinds of difference column, the clipboard text format with its size limit,
 * and the index shifts after a column is deleted.
 */
#include "grapher/core/calc_table.h"

#include <gtest/gtest.h>

using namespace grapher;

namespace {

// A value table with columns x and y and the given rows, as the graph
// window fills it.
CalcTable table_with(const std::vector<std::pair<double, double>>& rows)
{
    CalcTable table;
    table.add_property_column(QStringLiteral("x"));
    table.add_property_column(QStringLiteral("y"));
    for (const auto& [x, y] : rows) {
        table.add_new_row();
        // Property indexes count from 0 while cell columns count from 1, so index 0 lands in
        // column 1.
        table.add_property_value(0, x);
        table.add_property_value(1, y);
        // Comes after the values because the differences of the new row are computed from them.
        table.process_difference_row();
    }
    return table;
}

} // namespace

TEST(CalcTable, PrecisionShortensWhatIsShown)
{
    CalcTable table = table_with({{12.3456, -0.5}});
    struct Case {
        int precision;
        const char* x;
        const char* y;
    };
    // Digits are cut, not rounded: 12.3456 at precision 2 shows 12.34. Precision -1 drops the
    // decimal point as well, so -0.5000 becomes -0.
    const Case cases[] = {{4, "12.3456", "-0.5000"}, {2, "12.34", "-0.50"}, {1, "12.3", "-0.5"}, {-1, "12", "-0"}};
    for (const auto& c : cases) {
        table.set_precision(c.precision);
        EXPECT_EQ(table.display(1, 1), c.x) << c.precision;
        EXPECT_EQ(table.display(2, 1), c.y) << c.precision;
    }
    // A short number text is formatted, never cut into nothing.
    table.set_cell(1, 1, QStringLiteral("0"));
    table.set_precision(1);
    EXPECT_EQ(table.display(1, 1), "0.0");
    EXPECT_EQ(table.display(1, 0), "x"); // headers stay whole
}

TEST(CalcTable, DeltaColumnFollowsNewRows)
{
    // The delta column is added after these rows and must fill them at once: 0 for the first, then
    // 3-1 and 6-3.
    CalcTable table = table_with({{1, 0}, {3, 0}, {6, 0}});
    ASSERT_TRUE(table.add_difference_previous_column(QStringLiteral("x")));
    int delta = table.column_index(QStringLiteral("Δx"));
    ASSERT_EQ(delta, 3);
    EXPECT_EQ(table.cell(delta, 1), "0.0000");
    EXPECT_EQ(table.cell(delta, 2), "2.0000");
    EXPECT_EQ(table.cell(delta, 3), "3.0000");
    table.add_new_row();
    // Only x is given for this row; 10-6 makes the expected 4.
    table.add_property_value(0, 10);
    table.process_difference_row();
    EXPECT_EQ(table.cell(delta, 4), "4.0000");
    // After clearing, the first new row has nothing before it.
    table.clear();
    // clear() removes the rows but keeps the columns, so the index in delta is still good.
    table.add_new_row();
    table.add_property_value(0, 5);
    table.process_difference_row();
    EXPECT_EQ(table.cell(delta, 1), "0.0000");
    EXPECT_FALSE(table.add_difference_previous_column(QStringLiteral("nothing")));
}

TEST(CalcTable, OneDifferenceColumnRewrittenByASecondRequest)
{
    CalcTable table = table_with({{5, 2}, {7, 10}});
    table.add_property_column(QStringLiteral("c"));
    table.set_cell(3, 1, QStringLiteral("1.0000"));
    table.set_cell(3, 2, QStringLiteral("oops"));
    // Row 2 gives 7-10 = -3. The second request below swaps y for c in the same column, so row 1
    // becomes 5-1 = 4.
    ASSERT_TRUE(table.add_difference_column(QStringLiteral("x"), QStringLiteral("y")));
    int column = table.difference_column();
    EXPECT_EQ(table.cell(column, 0), "x - y");
    EXPECT_EQ(table.cell(column, 2), "-3.0000");
    ASSERT_TRUE(table.add_difference_column(QStringLiteral("x"), QStringLiteral("c")));
    EXPECT_EQ(table.difference_column(), column);
    // Column 0, then x, y, c and the single difference column.
    EXPECT_EQ(table.columns(), 5);
    EXPECT_EQ(table.cell(column, 0), "x - c");
    EXPECT_EQ(table.cell(column, 1), "4.0000");
    EXPECT_EQ(table.cell(column, 2), ""); // not a number: left empty
    EXPECT_FALSE(table.add_difference_column(QStringLiteral("x"), QStringLiteral("missing")));
}

TEST(CalcTable, CopyAndPaste)
{
    CalcTable table;
    table.paste(QStringLiteral("a\tb\tc\r\nd\te\tf\r\n"), 1, 1);
    // Each field is followed by a tab, the last one too, so the copied text is not identical to
    // what was pasted.
    EXPECT_EQ(table.copy({1, 1, 3, 2}), "a\tb\tc\t\r\nd\te\tf\t\r\n");
    // Rows and columns grow as needed; an empty last field is no cell and the
    // open table keeps an empty row at its end.
    CalcTable open;
    PasteResult result = open.paste(QStringLiteral("1\t2\t\n3\t4\n"), 2, 2);
    EXPECT_EQ(result.cells_written, 4);
    EXPECT_EQ(open.columns(), 4);
    EXPECT_EQ(open.cell(3, 3), "4");
    // Rows 0 to 3, with the paste ending in row 3, plus the empty row 4.
    EXPECT_EQ(open.rows(), 5);
    EXPECT_TRUE(open.cell(2, 4).isEmpty());
}

TEST(CalcTable, AHugePasteIsCutAndSaysSo)
{
    QString text;
    for (int row = 0; row < 1000; ++row)
        text += QStringLiteral("1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\n");
    // Six doublings turn 1000 rows into 64,000, which at 20 fields each is 1,280,000 cells.
    for (int i = 0; i < 6; ++i)
        text += text; // over a million cells
    CalcTable table;
    PasteResult result = table.paste(text, 1, 1);
    EXPECT_TRUE(result.truncated);
    EXPECT_EQ(result.cells_written, CalcTable::max_pasted_cells);
    EXPECT_LE(table.rows(), CalcTable::max_pasted_cells / 20 + 3);
}

TEST(CalcTable, DeleteColumnKeepsTheDifferenceColumnRight)
{
    CalcTable table = table_with({{5, 2}});
    table.add_property_column(QStringLiteral("z"));
    table.set_cell(3, 1, QStringLiteral("1.0000"));
    table.add_difference_column(QStringLiteral("y"), QStringLiteral("z"));
    // Removing x moves y to column 1, z to 2 and the difference from 4 to 3. The remembered source
    // columns have to move along, or the next row would subtract the wrong cells.
    table.delete_column(1);
    EXPECT_EQ(table.cell(1, 0), "y");
    EXPECT_EQ(table.difference_column(), 3);
    table.add_new_row();
    // Index 0 now means y, so the new row computes 9-4 = 5.
    table.add_property_value(0, 9);
    table.set_cell(2, 2, QStringLiteral("4.0000"));
    table.process_difference_row();
    EXPECT_EQ(table.cell(3, 2), "5.0000");
}
