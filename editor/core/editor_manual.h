#pragma once
// The chapter of the user manual on the entity editor, in the language of the
// editor's language file: what F1 opens.

#include <QString>

namespace formwright {

inline constexpr const char* editor_manual_chapter = "08-entity-editor.html";

// "el", "en", "fr" or "pt" for one of the four language files (by its file
// name); "en" for any other.
QString manual_code_of(const QString& language_file);

// The chapter beside the program in docs/manual/<code>/; the English one
// when that language has none. The path is returned even when missing.
QString editor_manual_page(const QString& program_dir, const QString& language_file);

} // namespace formwright
