#pragma once
// SelectMode: the sheet at rest. A press on a thing selects it and may
// start a move; a press on the empty sheet flips a sign it lies near and
// leaves the band to the view; hovering shows the corner menus; a double
// click opens the text editor; Delete deletes the selection.

#include "sheet/modes/sheet_mode.h"

namespace tessary {

class SelectMode final : public SheetMode {
public:
    using SheetMode::SheetMode;
    Kind kind() const override { return Kind::Select; }
    bool press(QGraphicsSceneMouseEvent& event) override;
    bool move(QGraphicsSceneMouseEvent& event) override;
    bool release(QGraphicsSceneMouseEvent& event) override;
    bool double_click(QGraphicsSceneMouseEvent& event) override;
    bool key(QKeyEvent& event) override;
};

} // namespace tessary
