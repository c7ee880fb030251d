#pragma once
// What the sheet tells a screen reader: each object, slider and relation
// with its name and value, as children of the view's accessible interface,
// and the one with the keyboard focus as its focus child.

#include <QString>

class QGraphicsItem;

namespace tessary {

class SheetScene;
class SheetView;

// The name a thing on the sheet is read by: an entity's name, a property's
// name, a relation's caption.
QString thing_name(const SheetScene& scene, const QGraphicsItem& item);
// Its value: a property's value with its unit, an entity's shown properties,
// how many members a relation has of how many.
QString thing_value(const QGraphicsItem& item);

// Tells a screen reader that the keyboard focus moved to `item` (null: off
// the sheet's things).
void announce_focus(SheetView& view, QGraphicsItem* item);

// Makes SheetView answer with the sheet's things. Once per application.
void install_sheet_accessibility();

} // namespace tessary
