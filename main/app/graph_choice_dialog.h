#pragma once
// GraphChoiceDialog: the small window that stays open while the user clicks
// the sliders of a graph, bar chart or value table on the sheet. It lists
// the chosen series; OK opens the window, Exit drops the choice.

#include "run/graph_choice.h"

#include <QDialog>

class QListWidget;

namespace tessary {

class GraphChoiceDialog final : public QDialog {
    Q_OBJECT
public:
    explicit GraphChoiceDialog(int type, QWidget* parent = nullptr);

    // A clicked slider's column; false when it was refused.
    bool add(const RunColumn& column);
    const GraphChoice& choice() const { return choice_; }
    QListWidget* list() const { return list_; }

private:
    GraphChoice choice_;
    QListWidget* list_ = nullptr;
};

} // namespace tessary
