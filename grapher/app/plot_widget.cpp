/*
 * Keeps the visible part of the plot in view_ and repaints the document through it. Mouse presses,
 * moves and releases go to view_, and a drag then triggers a repaint and view_changed. In
 * coordinates mode presses are ignored, and moves place a crosshair and emit the values under it
 * instead. The document is held by reference and read at paint time, so it must outlive the
 * widget, and a change to its data shows at the next repaint.
 */
#include "grapher/app/plot_widget.h"

#include "plot/plot_renderer.h"

#include <QMouseEvent>
#include <QPainter>

namespace grapher {

PlotWidget::PlotWidget(const GraphDocument& document, QWidget* parent)
    : QWidget(parent)
    , document_(document)
{
    // Without tracking, Qt sends moves only while a button is held, and the crosshair and hover
    // cursors would not follow the pointer.
    setMouseTracking(true);
    // Qt no longer erases the background before a paint, so paint_plot has to cover the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
    view_.reset(size());
}

void PlotWidget::reset_view()
{
    view_.reset(size());
    // A negative x means no crosshair; paintEvent tests for it.
    cross_ = QPoint(-1, -1);
    update();
    emit view_changed();
}

void PlotWidget::rescale_and_redraw()
{
    view_.rescale();
    update();
    emit view_changed();
}

void PlotWidget::set_coordinates_mode(bool on)
{
    view_.show_coords = on;
    cross_ = QPoint(-1, -1);
    update();
}

void PlotWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint_plot(painter, size(), view_, document_.plot_data());
    if (view_.show_coords && cross_.x() >= 0) {
        // The crosshair inverts what lies under it, so it shows on any colour.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawLine(0, cross_.y(), width(), cross_.y());
        painter.drawLine(cross_.x(), 0, cross_.x(), height());
    }
}

void PlotWidget::resizeEvent(QResizeEvent*)
{
    // Layout may resize the widget several times before it is first shown, so the view is centred
    // again each time. After the first show, a resize leaves the user's pan alone.
    if (!centred_)
        view_.centre(size());
}

void PlotWidget::showEvent(QShowEvent*)
{
    if (!centred_) {
        view_.centre(size());
        centred_ = true;
    }
}

void PlotWidget::update_cursor(QPoint at)
{
    if (view_.show_coords) {
        setCursor(Qt::CrossCursor);
        return;
    }
    // During a drag the cursor follows the drag's kind, even when the pointer strays over another
    // zone. Otherwise it shows what a press here would start.
    switch (view_.dragging() == PlotView::Drag::none ? view_.drag_at(at) : view_.dragging()) {
    case PlotView::Drag::stretch_x:
        setCursor(Qt::SizeHorCursor);
        break;
    case PlotView::Drag::stretch_y:
        setCursor(Qt::SizeVerCursor);
        break;
    default:
        setCursor(view_.dragging() == PlotView::Drag::pan ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        break;
    }
}

void PlotWidget::mousePressEvent(QMouseEvent* event)
{
    if (view_.show_coords || event->button() != Qt::LeftButton)
        return;
    view_.press(event->position().toPoint());
    update_cursor(event->position().toPoint());
}

void PlotWidget::mouseMoveEvent(QMouseEvent* event)
{
    QPoint at = event->position().toPoint();
    if (view_.show_coords) {
        cross_ = at;
        QPointF value = view_.to_value(at);
        emit coordinates(value.x(), value.y());
        update();
        return;
    }
    if (view_.dragging() != PlotView::Drag::none) {
        view_.move(at);
        update();
        emit view_changed();
    }
    update_cursor(at);
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* event)
{
    view_.release();
    update_cursor(event->position().toPoint());
}

void PlotWidget::leaveEvent(QEvent*)
{
    if (view_.show_coords) {
        cross_ = QPoint(-1, -1);
        update();
    }
}

} // namespace grapher
