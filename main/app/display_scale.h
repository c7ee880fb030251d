#pragma once
// Classroom display: "large text" makes the menus, dialogs and palettes'
// texts half as large again for a projector. The choice is kept in the
// settings and applied to the whole application at start.

namespace tessary {

class Settings;

// How much larger the text is with the setting on.
inline constexpr double large_text_factor = 1.5;

bool large_text_setting(const Settings& settings);
// False when the settings file cannot be written.
bool store_large_text_setting(Settings& settings, bool on);

// Sets the application's font: the normal one (as it was at the first
// call), or that font enlarged. Needs a QApplication.
void apply_large_text(bool on);
// How much the text is enlarged now: 1, or large_text_factor. Pictures that
// sit beside text (the palettes' icons) grow by as much.
double text_scale();

} // namespace tessary
