#pragma once

namespace grapher {

// Title of the graph program's main window.
inline constexpr const char* program_title = "Grapher";

} // namespace grapher
