#pragma once
// The behaviour half of the comparison: both models run from the same start
// and each attribute the reference computes is compared by its course and
// its final value.

#include "feedback/model_comparison.h"
#include "feedback/model_structure.h"

#include <vector>

namespace tessary {

class SheetModel;

// The course of a series of values; changes within `epsilon` count as none.
Course course_of(const std::vector<double>& values, double epsilon);

std::vector<Hint> compare_behaviour(SheetModel& pupil, const ModelStructure& pupil_structure, SheetModel& reference,
    const ModelStructure& reference_structure, const ComparisonOptions& options);

} // namespace tessary
