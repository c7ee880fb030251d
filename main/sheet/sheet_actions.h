#pragma once
// The commands the sheet's menus offer, as typed entries: one list for an
// object, a relation, a slider, the empty sheet and a selection band. The
// corner, keyboard, right-click and band menus are all built from these
// lists, so a thing offers the same commands however it is asked.

#include <QKeySequence>
#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QObject;
class QWidget;

namespace tessary {

class SheetObject;
class SheetRelation;
class Slider;

enum class SheetAction {
    // An object or a relation.
    Information,
    Copy,
    Delete,
    // A relation, by its kind.
    FormulaEntry,
    Coefficients,
    Constants,
    Condition,
    Attach,
    // A slider.
    ChangeRange,
    ToggleValues,
    AttributeInformation,
    // The empty sheet.
    Paste,
    Background,
    HideBackground,
    // What a band selected.
    CopySelection,
    MoveSelection,
    DeleteSelection,
};

struct SheetMenuEntry {
    SheetAction action;
    // The language file's section and key of the entry's text.
    QString section;
    QString key;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    QKeySequence shortcut;

    QString text() const;
};

using SheetMenuEntries = std::vector<SheetMenuEntry>;

// What the sheet offers where nothing lies.
struct SheetMenuState {
    bool can_paste = false;
    bool background_shown = false;
};

SheetMenuEntries object_entries(const SheetObject& object);
// Relations offer what their kind has: the formula, constants or parameters,
// a condition when they compute, and copy and delete.
SheetMenuEntries relation_entries(const SheetRelation& relation);
SheetMenuEntries slider_entries(const Slider& slider);
SheetMenuEntries sheet_entries(const SheetMenuState& state);
SheetMenuEntries band_entries();
// The keyboard's menu of a focused object or relation: its corner entries,
// a relation's attach by keys, each with the key that does it there too.
SheetMenuEntries keyboard_entries(const SheetObject* object, const SheetRelation* relation);

// A menu of `entries`, named `name`, for the caller to pop up. Choosing an entry
// calls `chosen` from the event loop once the menu has closed, never from
// inside the menu's own event handling: a dialog the command opens then
// runs its own loop with no menu below it on the stack. The call is
// dropped when `receiver` is gone by then.
QMenu* make_sheet_menu(const SheetMenuEntries& entries, const QString& name, QObject& receiver,
    const std::function<void(SheetAction)>& chosen, QWidget* parent = nullptr);

} // namespace tessary
