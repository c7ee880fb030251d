#pragma once
// The words of a comparison's verdict and hints, from the language files
// (the windows and tessary-cli show them):
// a general hint names the area, a particular one the part and what it
// should do.

#include "feedback/model_comparison.h"

#include <QString>

namespace tessary {

enum class HintLevel { General, Particular };

QString verdict_text(CheckVerdict verdict);
QString hint_text(const Hint& hint, HintLevel level);

} // namespace tessary
