#pragma once
// The problems found while reading entity libraries, said to the user once
// the reading is over.

#include "library/entity_library_reader.h"

#include <vector>

namespace tessary {

class Notifier;

// One message box per problem ("File" + path + Msg1 or Msg2, Msg30 + path,
// or Msg33 when there is no libraries folder at all).
void report_library_problems(const std::vector<LibraryProblem>& problems, Notifier& notifier);

} // namespace tessary
