/*
 * Keeps the variable names and their values in two parallel vectors, so that one index serves for
 * both.
 */
#include "formula/variable_table.h"

namespace tessary {

int VariableTable::add(std::string_view name)
{
    // The lookup comes before the limit test, so a name already present still gets its index when
    // the table is full.
    const int existing = index_of(name);
    if (existing >= 0)
        return existing;
    if (count() >= max_variables)
        return -1;
    names_.emplace_back(name);
    values_.push_back(0.0);
    return count() - 1;
}

int VariableTable::index_of(std::string_view name) const
{
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

void VariableTable::set_value(std::string_view name, double value)
{
    const int index = index_of(name);
    if (index >= 0)
        values_[static_cast<size_t>(index)] = value;
}

double VariableTable::value(std::string_view name) const
{
    const int index = index_of(name);
    return index >= 0 ? values_[static_cast<size_t>(index)] : 0.0;
}

} // namespace tessary
