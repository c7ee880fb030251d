#pragma once
// What the diagnostic window shows of the log ring, apart from the window:
// the scroll position over the lines held, which lines a repaint draws, and
// where. The window feeds it the ring's count and its own height in lines.

namespace tessary {

class LogView {
public:
    // Lines the window shows (client height / line height, at least 1).
    void set_visible_lines(int visible);
    // After lines were added: with more lines than fit, jump to the newest.
    void set_line_count(int count);

    int visible_lines() const { return visible_; }
    int line_count() const { return count_; }
    int position() const { return position_; }
    // Highest scroll position: the newest line at the bottom of the window.
    int max_position() const;

    // Clamps to 0..max_position; returns the change (for scrolling the content).
    int set_position(int position);
    int scroll_lines(int delta) { return set_position(position_ + delta); }
    int scroll_pages(int pages) { return set_position(position_ + pages * visible_); }

    // Lines from the oldest (age 0) that a repaint of window rows
    // [first_row, last_row] draws: ages [first_age, end_age).
    struct Range {
        int first_age = 0;
        int end_age = 0;
        int first_row = 0; // window row of first_age
    };
    Range rows_to_draw(int first_row, int last_row) const;

    // The horizontal offset of a line: indent * 4 average character widths.
    static int indent_pixels(int indent, int average_char_width);

private:
    int visible_ = 1;
    int count_ = 0;
    int position_ = 0;
};

} // namespace tessary
