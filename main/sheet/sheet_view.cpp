/*
 * Turns the mouse, wheel and drag events of the viewport into calls on the scene. A logic view
 * swallows presses, releases and double clicks before Qt's handlers, and so before the scene, can
 * see them. A palette drag is tested again on entering, on moving and on dropping, since the
 * modifier keys and the view decide whether it is welcome. While it is, the scene marks the place,
 * and the drop itself is handed to the scene's drop(), whose answer becomes the result of the
 * drag.
 */
#include "sheet/sheet_view.h"

#include "sheet/prototype_mime.h"
#include "sheet/sheet_scene.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace tessary {

SheetView::SheetView(SheetScene& scene, QWidget* parent)
    : QGraphicsView(&scene, parent)
    , sheet_(&scene)
{
    setAcceptDrops(true);
    setDragMode(QGraphicsView::RubberBandDrag);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Repaints just the changed regions, so items must report their changes for them to show.
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setRenderHint(QPainter::SmoothPixmapTransform, true);
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("Sheet"));
    // Hovering shows the corner menus and moves the attach line.
    viewport()->setMouseTracking(true);
}

namespace {

// The palettes offer their prototypes for copying only: a drag asking to
// move (Shift) or to link (Ctrl+Shift) is refused.
bool acceptable(const QDropEvent& event, bool logic_view)
{
    // The order matters: the data is tested for null before it is read. Callers may therefore
    // dereference mimeData() once this returned true. The Shift test covers Ctrl+Shift as well,
    // while Ctrl alone passes.
    return !logic_view && event.mimeData() && read_prototype_mime(*event.mimeData())
        && !(event.modifiers() & Qt::ShiftModifier) && (event.possibleActions() & Qt::CopyAction);
}

} // namespace

void SheetView::zoom_by(double factor)
{
    // The limit applies to the resulting zoom, not to the factor: at 3.5 a step of 1.2 gives 4.2
    // and is held at 4.0. The transform is replaced, not multiplied, so zoom() reads back exactly
    // this value.
    const double next = std::clamp(zoom() * factor, 0.25, 4.0);
    setTransform(QTransform::fromScale(next, next));
}

void SheetView::mousePressEvent(QMouseEvent* event)
{
    if (sheet_->logic_view()) {
        event->accept();
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void SheetView::mouseReleaseEvent(QMouseEvent* event)
{
    if (sheet_->logic_view()) {
        event->accept();
        return;
    }
    // A band that selected something offers what can be done with it.
    const bool band = !rubberBandRect().isEmpty();
    // The band had to be read before this call, because Qt's handler ends the rubber band.
    QGraphicsView::mouseReleaseEvent(event);
    if (band && event->button() == Qt::LeftButton && !sheet_->selectedItems().isEmpty())
        sheet_->open_selection_menu(event->globalPosition().toPoint());
}

void SheetView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (sheet_->logic_view()) {
        event->accept();
        return;
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void SheetView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        zoom_by(event->angleDelta().y() > 0 ? 1.2 : 1 / 1.2);
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void SheetView::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptable(*event, sheet_->logic_view())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        sheet_->show_drop_feedback(*event->mimeData(), mapToScene(event->position().toPoint()));
    } else {
        event->ignore();
    }
}

void SheetView::dragMoveEvent(QDragMoveEvent* event)
{
    // Tested on every move: pressing Shift halfway takes the mark away, and letting go brings it
    // back.
    if (acceptable(*event, sheet_->logic_view())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        sheet_->show_drop_feedback(*event->mimeData(), mapToScene(event->position().toPoint()));
    } else {
        event->ignore();
        sheet_->clear_drop_feedback();
    }
}

void SheetView::dragLeaveEvent(QDragLeaveEvent* event)
{
    sheet_->clear_drop_feedback();
    QGraphicsView::dragLeaveEvent(event);
}

void SheetView::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the mark is cleared here, whether or not the drop
    // succeeds.
    sheet_->clear_drop_feedback();
    if (!acceptable(*event, sheet_->logic_view())) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    if (sheet_->drop(*event->mimeData(), mapToScene(event->position().toPoint()))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // The keys now belong to the sheet: Escape leaves the attach
        // dialogue a dropped relation starts, Delete takes the selection.
        setFocus(Qt::OtherFocusReason);
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

} // namespace tessary
