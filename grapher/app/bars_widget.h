#pragma once
// The bar page: one painted gauge per model series with its label.

#include "grapher/core/graph_document.h"

#include <QWidget>

namespace grapher {

class BarsWidget : public QWidget {
    Q_OBJECT
public:
    BarsWidget(const GraphDocument& document, QWidget* parent = nullptr);
    void relayout();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const GraphDocument& document_;
};

} // namespace grapher
