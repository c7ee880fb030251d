#pragma once

namespace formwright {

// Title of the editor's main window.
inline constexpr const char* program_title = "Formwright";

} // namespace formwright
