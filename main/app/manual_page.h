#pragma once
// The page of the user manual that Help opens. The manual lives beside the
// program in docs/manual/<language>/ (el, en, fr, pt); a language without a
// manual gets the English one, and a tree without any manual the model
// window's single help page.

#include <QString>

#include <functional>

class QAction;
class QUrl;
class QWidget;

namespace tessary {

// The manual's chapter on building models: what F1 in the model window opens.
inline constexpr const char* manual_building_chapter = "02-building-a-model.html";

// The folder name of a language index (1 Greek .. 4 Portuguese); "en" for
// any other.
QString manual_language_code(int language_index);

// The absolute path of `chapter` in the manual for `language_index`, or the
// first fallback that exists; the last fallback even when it is missing.
QString manual_page(const QString& program_dir, int language_index, const QString& chapter);

// Gives `window` an F1 (within that window) that opens the page `page()`
// names, through `open_url` (the program's manual window when empty). The action
// belongs to the window.
QAction* add_manual_shortcut(
    QWidget& window, std::function<QString()> page, std::function<bool(const QUrl&)> open_url = {});

} // namespace tessary
