#pragma once
// Small painted flags for the buttons of the language dialog, so that the
// choice can be made without reading any of the languages.

#include <QIcon>

namespace tessary {

// 1 Greek, 2 English, 3 French, 4 Portuguese; an empty icon otherwise.
QIcon language_flag(int language_index);

} // namespace tessary
