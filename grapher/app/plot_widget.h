#pragma once
// The graph page's panel: paints the document through the plot renderer and
// turns mouse drags into pans and stretches of its view.

#include "grapher/core/graph_document.h"
#include "plot/plot_view.h"

#include <QWidget>

namespace grapher {

class PlotWidget : public QWidget {
    Q_OBJECT
public:
    PlotWidget(const GraphDocument& document, QWidget* parent = nullptr);

    PlotView& view() { return view_; }
    void reset_view();
    void rescale_and_redraw();
    void set_coordinates_mode(bool on);

signals:
    // In coordinates mode: the values under the pointer.
    void coordinates(double x, double y);
    void view_changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void update_cursor(QPoint at);

    const GraphDocument& document_;
    PlotView view_;
    QPoint cross_{-1, -1};
    bool centred_ = false;
};

} // namespace grapher
