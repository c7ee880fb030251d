/*
 * Tests the scrolling arithmetic of the log window with plain numbers and no real window. The
 * position is the age of the line in the top row, where 0 is the oldest, and it runs from 0 to the
 * number of lines less the visible rows. Scrolling calls return how far the position really moved.
 */
#include "platform/log_view.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

TEST(LogView, NewLinesScrollToTheNewestOnlyOnceTheWindowIsFull)
{
    LogView view;
    view.set_visible_lines(10);
    struct Case {
        int count;
        int position;
    };
    // The position is the count less the 10 rows, never below 0: 11 lines give 1 and 500 give 490.
    const Case cases[] = {{0, 0}, {5, 0}, {10, 0}, {11, 1}, {500, 490}};
    for (const Case& c : cases) {
        view.set_line_count(c.count);
        EXPECT_EQ(view.position(), c.position) << c.count;
        EXPECT_EQ(view.max_position(), c.position) << c.count;
    }
}

TEST(LogView, ScrollingIsClampedAndReportsTheChange)
{
    LogView view;
    view.set_visible_lines(10);
    view.set_line_count(100); // at the newest: 90
    struct Step {
        const char* what;
        int lines;
        int pages;
        int position;
        int change;
    };
    // The steps build on each other, so their order matters. "Far up" starts at 79 and asks for 50
    // pages, but can move only 79 lines.
    const Step steps[] = {
        {"line down at the end", 1, 0, 90, 0},
        {"line up", -1, 0, 89, -1},
        {"page up", 0, -1, 79, -10},
        {"far up", 0, -50, 0, -79},
        {"line up at the top", -1, 0, 0, 0},
        {"page down", 0, 1, 10, 10},
        {"far down", 1000, 0, 90, 80},
    };
    for (const Step& s : steps) {
        // A step uses either lines or pages; the pages count only when lines is 0.
        const int change = s.lines != 0 ? view.scroll_lines(s.lines) : view.scroll_pages(s.pages);
        EXPECT_EQ(view.position(), s.position) << s.what;
        EXPECT_EQ(change, s.change) << s.what;
    }
    // The view stood at 90, so the change is -90 although -3 was asked for.
    EXPECT_EQ(view.set_position(-3), -90);
    EXPECT_EQ(view.position(), 0);
}

TEST(LogView, ResizingKeepsTheLastLineInView)
{
    LogView view;
    view.set_visible_lines(10);
    view.set_line_count(30);
    view.set_position(0);
    // The view had been scrolled to the top, yet resizing brings the newest line in: 30 - 25 = 5.
    view.set_visible_lines(25);
    EXPECT_EQ(view.position(), 5);
    view.set_visible_lines(40); // everything fits
    EXPECT_EQ(view.position(), 0);
    view.set_visible_lines(0); // a collapsed window still shows one line
    EXPECT_EQ(view.visible_lines(), 1);
    EXPECT_EQ(view.position(), 29);
}

TEST(LogView, RepaintDrawsOnlyTheRowsAskedForAndStopsAtTheNewestLine)
{
    LogView view;
    view.set_visible_lines(10);
    view.set_line_count(25); // position 15: rows show ages 15..24
    struct Case {
        int first_row, last_row;
        int first_age, end_age, row;
    };
    // An age is the position plus the row, and the end is exclusive: rows 3 and 4 give ages 18 up
    // to, but not including, 20.
    const Case cases[] = {
        {0, 9, 15, 25, 0}, {3, 4, 18, 20, 3}, {-5, 100, 15, 25, 0}, // rows outside the window are ignored
    };
    for (const Case& c : cases) {
        const LogView::Range range = view.rows_to_draw(c.first_row, c.last_row);
        EXPECT_EQ(range.first_age, c.first_age);
        EXPECT_EQ(range.end_age, c.end_age);
        EXPECT_EQ(range.first_row, c.row);
    }
    view.set_line_count(4); // fewer lines than rows
    const LogView::Range few = view.rows_to_draw(0, 9);
    EXPECT_EQ(few.first_age, 0);
    EXPECT_EQ(few.end_age, 4);
    // Rows 6 to 9 lie below the four lines, so the range has to be empty and not negative.
    const LogView::Range below = view.rows_to_draw(6, 9);
    EXPECT_EQ(below.end_age - below.first_age, 0);
}

TEST(LogView, IndentIsFourAverageCharacterWidthsPerStep)
{
    // 3 steps of 4 widths of 7 pixels make 84. A negative step count gives no indent.
    EXPECT_EQ(LogView::indent_pixels(3, 7), 84);
    EXPECT_EQ(LogView::indent_pixels(0, 7), 0);
    EXPECT_EQ(LogView::indent_pixels(-2, 7), 0);
}

} // namespace
} // namespace tessary
