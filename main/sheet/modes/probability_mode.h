#pragma once
// ProbabilityMode: the box over an EVENTUAL slider in which the probability
// of one value is typed. Enter keeps a number from 0 to 1 as one undo step
// (anything else is refused with the advice), Escape or a press elsewhere
// leaves the box without a change.

#include "sheet/modes/sheet_mode.h"

#include <QPointer>

class QGraphicsProxyWidget;
class QLineEdit;
class QWidget;

namespace tessary {

class Slider;
class SliderItem;

class ProbabilityMode final : public SheetMode {
public:
    ProbabilityMode(SheetScene& scene, Slider& slider, int value_index);
    ~ProbabilityMode() override;
    Kind kind() const override { return Kind::ProbabilityEdit; }
    bool press(QGraphicsSceneMouseEvent& event) override;

    QWidget* editor() const;
    // The value row of the probability box under `at`; -1 when none.
    static int row_at(const SliderItem& item, QPointF at);
    void close(bool keep);

private:
    Slider* slider_;
    int value_index_;
    QPointer<QLineEdit> editor_;
    QPointer<QGraphicsProxyWidget> proxy_;
};

} // namespace tessary
