/*
 * Does the scroll arithmetic for a list of lines, where position_ is the age of the line in the
 * top row and is kept from 0 to max_position().
 */
#include "platform/log_view.h"

#include <algorithm>

namespace tessary {

void LogView::set_visible_lines(int visible)
{
    visible_ = std::max(1, visible);
    // Keep the newest line in view after a resize.
    position_ = max_position();
}

void LogView::set_line_count(int count)
{
    count_ = std::max(0, count);
    if (count_ > visible_)
        position_ = max_position();
    else
        position_ = 0;
}

int LogView::max_position() const
{
    return std::max(0, count_ - visible_);
}

int LogView::set_position(int position)
{
    const int old = position_;
    position_ = std::clamp(position, 0, max_position());
    return position_ - old;
}

LogView::Range LogView::rows_to_draw(int first_row, int last_row) const
{
    Range range;
    const int first = std::clamp(first_row, 0, visible_);
    const int last = std::clamp(last_row, -1, visible_ - 1);
    range.first_row = first;
    range.first_age = position_ + first;
    // With position 480, 20 visible rows and 500 lines, rows 5 to 30 are cut to 5 to 19 and give
    // ages 485 up to, not including, 500.
    range.end_age = std::min(count_, position_ + last + 1);
    // Rows below the last line give an empty range: 3 lines and rows 5 to 9 make first_age 5 and
    // end_age 3, which is raised to 5.
    if (range.end_age < range.first_age)
        range.end_age = range.first_age;
    return range;
}

int LogView::indent_pixels(int indent, int average_char_width)
{
    return std::max(0, indent) * 4 * std::max(0, average_char_width);
}

} // namespace tessary
