#pragma once
// ChoiceListMode: the list under a slider's side button is open: the values
// of a discrete slider or the attributes its object can show. Choosing a
// row is one undo step; the list closing ends the mode.

#include "sheet/modes/sheet_mode.h"

#include <QMetaObject>
#include <QPointer>

class QMenu;

namespace tessary {

class Slider;

class ChoiceListMode final : public SheetMode {
public:
    ChoiceListMode(SheetScene& scene, Slider& slider, QMenu& menu);
    ~ChoiceListMode() override;
    Kind kind() const override { return Kind::ChoiceList; }
    bool press(QGraphicsSceneMouseEvent& event) override;

    QMenu* menu() const { return menu_; }
    // Opens the list of `slider` below it and switches the scene to it.
    static void open(SheetScene& scene, Slider& slider, bool values);

private:
    void let_go_of_slider();

    Slider* slider_;
    QPointer<QMenu> menu_;
    QMetaObject::Connection closing_;
};

} // namespace tessary
