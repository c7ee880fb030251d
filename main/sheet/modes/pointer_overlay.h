#pragma once
// PointerOverlay: the attach dialogue's dashed line, its role label and the
// candidate's frame. Made once per scene and hidden between dialogues:
// taking items out of a large scene costs a renumbering of all of them.
// None of them is ever a hit-test target.

class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsScene;
class QGraphicsSimpleTextItem;

namespace tessary {

class PointerOverlay {
public:
    explicit PointerOverlay(QGraphicsScene& scene);
    ~PointerOverlay();
    PointerOverlay(const PointerOverlay&) = delete;
    PointerOverlay& operator=(const PointerOverlay&) = delete;

    // Around QGraphicsScene::clear(), which would delete them.
    void take_out();
    void put_back();
    void hide_all();

    QGraphicsLineItem& line() const { return *line_; }
    QGraphicsSimpleTextItem& label() const { return *label_; }
    QGraphicsRectItem& frame() const { return *frame_; }

private:
    QGraphicsScene* scene_;
    QGraphicsLineItem* line_;
    QGraphicsSimpleTextItem* label_;
    QGraphicsRectItem* frame_;
};

} // namespace tessary
