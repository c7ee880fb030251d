#pragma once
// SheetView: the QGraphicsView that shows the sheet. Scrolling, zoom (Ctrl
// + wheel, Ctrl++ / Ctrl+-) and the rubber band come from Qt; in the logic
// view it ignores the mouse and drops.

#include <QGraphicsView>

namespace tessary {

class SheetScene;

class SheetView final : public QGraphicsView {
    Q_OBJECT
public:
    explicit SheetView(SheetScene& scene, QWidget* parent = nullptr);

    SheetScene& sheet() const { return *sheet_; }
    void zoom_by(double factor);
    double zoom() const { return transform().m11(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    SheetScene* sheet_;
};

} // namespace tessary
