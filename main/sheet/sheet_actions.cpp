/*
 * Decides which commands each thing on the sheet offers and builds a QMenu from such a list. The
 * entry functions read the state of the object, relation, slider or sheet and return plain data,
 * with texts held as language keys until the menu is made. keyboard_entries extends the object and
 * relation lists and counts on Delete being their last entry. A chosen action travels back to the
 * receiver through a queued call.
 */
#include "sheet/sheet_actions.h"

#include "model/sheet_object.h"
#include "model/sheet_relation.h"
#include "model/slider.h"
#include "platform/language.h"

#include <QMenu>
#include <QMetaObject>
#include <QPointer>

namespace tessary {

namespace {

const QString editing = QStringLiteral("SheetEditing");

SheetMenuEntry entry(SheetAction action, const char* key, bool enabled = true, const QString& section = editing)
{
    return SheetMenuEntry{action, section, QString::fromLatin1(key), enabled, false, false, {}};
}

} // namespace

// Looked up at each call, so an entry holds no translated text. The qualification is needed
// because this member hides the free function of the same name.
QString SheetMenuEntry::text() const
{
    return tessary::text(section, key);
}

// Information is greyed out, not left out, for anything but a library entity.
SheetMenuEntries object_entries(const SheetObject& object)
{
    return {entry(SheetAction::Information, "Information", object.is_library_entity()),
        entry(SheetAction::Copy, "Copy"), entry(SheetAction::Delete, "Delete")};
}

// At most one entry depends on the kind, and a condition is added independently of it: a computing
// user function gets Formula, Conditions, Copy, Delete. Two kinds share the label "Formula" but
// lead to different actions.
SheetMenuEntries relation_entries(const SheetRelation& relation)
{
    SheetMenuEntries entries;
    if (relation.kind == RelationKind::UserFunction)
        entries.push_back(entry(SheetAction::FormulaEntry, "Formula"));
    else if (relation.kind == RelationKind::Functional)
        entries.push_back(entry(SheetAction::Coefficients, "Formula"));
    else if (relation.kind == RelationKind::SemiQuantitative)
        entries.push_back(entry(SheetAction::Constants, "Relation parameters"));
    if (relation.is_computing())
        entries.push_back(entry(SheetAction::Condition, "Conditions"));
    entries.push_back(entry(SheetAction::Copy, "Copy"));
    entries.push_back(entry(SheetAction::Delete, "Delete"));
    return entries;
}

SheetMenuEntries slider_entries(const Slider& slider)
{
    // A slider without an attribute keeps all three entries, disabled. With one, a slider that is
    // not numeric still has the range entry disabled.
    const bool shown = slider.attribute() != nullptr;
    SheetMenuEntry values = entry(SheetAction::ToggleValues, "Toggle property values", shown);
    values.checkable = true;
    values.checked = slider.show_values;
    return {
        entry(SheetAction::ChangeRange, "Property value modification", shown && slider.kind() == Slider::Kind::Numeric),
        values, entry(SheetAction::AttributeInformation, "Show property information", shown)};
}

// Unlike the slider's entries, those that do not apply here are omitted.
SheetMenuEntries sheet_entries(const SheetMenuState& state)
{
    SheetMenuEntries entries;
    if (state.can_paste)
        entries.push_back(entry(SheetAction::Paste, "Paste", true, QStringLiteral("Tessary")));
    entries.push_back(entry(SheetAction::Background, "Background"));
    if (state.background_shown)
        entries.push_back(entry(SheetAction::HideBackground, "Disable Background"));
    return entries;
}

// The labels match those for a single thing, but the actions differ, so the handler can tell a
// selection from one object or relation.
SheetMenuEntries band_entries()
{
    return {entry(SheetAction::CopySelection, "Copy"), entry(SheetAction::MoveSelection, "Shift"),
        entry(SheetAction::DeleteSelection, "Delete")};
}

// The object wins if both are given; with neither, the list is empty and back() must not be
// reached.
SheetMenuEntries keyboard_entries(const SheetObject* object, const SheetRelation* relation)
{
    SheetMenuEntries entries;
    if (object != nullptr)
        entries = object_entries(*object);
    else if (relation != nullptr)
        entries = relation_entries(*relation);
    if (entries.empty())
        return entries;
    // Delete last, with the key that deletes on the sheet; before it the
    // attach by keys, with its key.
    entries.back().shortcut = QKeySequence(Qt::Key_Delete);
    if (relation != nullptr && object == nullptr) {
        SheetMenuEntry attach = entry(SheetAction::Attach, "KeyAttach");
        attach.shortcut = QKeySequence(Qt::Key_A);
        // Inserting before the end keeps Delete last: Copy, Delete becomes Copy, Attach, Delete.
        entries.insert(entries.end() - 1, attach);
    }
    return entries;
}

// The menu owns its actions; without a parent, the caller has to delete the menu.
QMenu* make_sheet_menu(const SheetMenuEntries& entries, const QString& name, QObject& receiver,
    const std::function<void(SheetAction)>& chosen, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(name);
    QPointer<QObject> target(&receiver);
    for (const SheetMenuEntry& e : entries) {
        QAction* a = menu->addAction(e.text());
        // Named by key, so an action can be found whatever the language.
        a->setObjectName(e.key);
        a->setEnabled(e.enabled);
        a->setCheckable(e.checkable);
        a->setChecked(e.checked);
        if (!e.shortcut.isEmpty())
            a->setShortcut(e.shortcut);
        const SheetAction action = e.action;
        // Captures copies, since the entries and the caller's function may be gone when the action
        // fires. The QPointer covers a receiver destroyed before the choice; Qt drops the queued
        // call if it is destroyed afterwards.
        QObject::connect(a, &QAction::triggered, menu, [target, chosen, action] {
            if (target)
                QMetaObject::invokeMethod(
                    target, [chosen, action] { chosen(action); }, Qt::QueuedConnection);
        });
    }
    return menu;
}

} // namespace tessary
