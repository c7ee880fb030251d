#pragma once
// The variables of one formula in the order their names first appear,
// function arguments included. Function names are never entered.

#include <string>
#include <string_view>
#include <vector>

namespace tessary {

class VariableTable {
public:
    static constexpr int max_variables = 128;

    // Adds the name when absent and returns its index (the existing index
    // when present); −1 when the table is full.
    int add(std::string_view name);
    // −1 when absent.
    int index_of(std::string_view name) const;
    // Does nothing when the name is absent.
    void set_value(std::string_view name, double value);
    // 0.0 when the name is absent.
    double value(std::string_view name) const;
    double value_at(int index) const { return values_.at(static_cast<size_t>(index)); }
    void set_value_at(int index, double value) { values_.at(static_cast<size_t>(index)) = value; }
    const std::string& name(int index) const { return names_.at(static_cast<size_t>(index)); }
    int count() const { return static_cast<int>(names_.size()); }
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<std::string> names_;
    std::vector<double> values_;
};

} // namespace tessary
