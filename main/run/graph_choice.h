#pragma once
// The sliders a user picks on the sheet for one graph, bar chart or value
// table: at most five, each once, in the order clicked.

#include "run/run_rows.h"

#include <vector>

namespace tessary {

class GraphChoice {
public:
    static constexpr int max_series = 5;

    // type: 1 graph, 2 bar chart, 3 value table.
    explicit GraphChoice(int type)
        : type_(type)
    {
    }
    int type() const { return type_; }

    // False, and nothing changes, when the column has no slider, is chosen
    // already or five are chosen.
    bool add(const RunColumn& column)
    {
        if (column.slider == nullptr || columns_.size() >= max_series)
            return false;
        for (const RunColumn& c : columns_) {
            if (c.slider == column.slider)
                return false;
        }
        columns_.push_back(column);
        return true;
    }
    const std::vector<RunColumn>& columns() const { return columns_; }

private:
    int type_;
    std::vector<RunColumn> columns_;
};

} // namespace tessary
