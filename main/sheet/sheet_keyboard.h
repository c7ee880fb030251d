#pragma once
// SheetKeyboard: the sheet without a mouse. Tab and Shift+Tab walk the
// objects and relations (a drawn frame marks the one with the focus, and the
// view scrolls to it); the arrows move the selection, one undo step per run
// of presses; Enter places, attaches or edits; during the attach dialogue Tab
// walks the candidates instead. It filters the view's keys and changes the
// model only through the scene's own commands.

#include "sheet/prototype_mime.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRectF>

#include <vector>

class QGraphicsItem;
class QGraphicsView;
class QKeyEvent;
class QMenu;

namespace tessary {

class FocusFrame;
class SheetObject;
class SheetRelation;
class SheetScene;
class Slider;

class SheetKeyboard final : public QObject {
    Q_OBJECT
public:
    // Filters the keys of `view`, which owns it.
    SheetKeyboard(SheetScene& scene, QGraphicsView& view);
    ~SheetKeyboard() override;

    // The object or relation item with the keyboard focus; null: none.
    QGraphicsItem* focus_item() const;
    // Gives `item` (an object or relation item, or null) the focus and the
    // selection, and scrolls the view to it.
    void set_focus(QGraphicsItem* item);
    // The next (or previous) object or relation, in the model's order:
    // objects first, then relations. False past either end: the focus leaves
    // the sheet.
    bool focus_next(bool backwards);
    // The items Tab walks, in order.
    std::vector<QGraphicsItem*> focus_order() const;

    // Starts the attach dialogue on the focused relation.
    bool start_attach();
    // During the attach dialogue: the next candidate that fits the relation's
    // next member (sliders, objects, relations in the sheet's order).
    bool next_candidate(bool backwards);
    QGraphicsItem* candidate() const;
    // Attaches the candidate; refusals show the same messages as a click.
    void attach_candidate();

    // Places the palette's prototype at a free spot of the visible sheet,
    // as a drop there would; a relation starts its attach dialogue.
    bool place(const PrototypeRef& ref);
    // The top-left of the first free area of `size` in `visible`, row by row;
    // the middle of `visible` when none is free.
    QPointF free_spot(QSizeF size, const QRectF& visible) const;

    // Moves the selection by `delta` as part of a run of key presses; the
    // run becomes one undo step when it ends.
    void move_by(QPoint delta);
    void end_move_run();
    bool moving() const { return !run_.empty(); }

    // The choice of the property the focused object's empty slider shows,
    // as a menu; null when the object takes no sliders.
    QMenu* property_menu(QWidget* parent);

    // The commands of the focused object or relation, as its corner menu
    // offers them (Shift+F10 or the menu key); null when nothing has the focus.
    QMenu* command_menu(QWidget* parent);
    void open_command_menu();

    // Enter on the focused thing: the property menu of an entity, the text
    // of a frame, cloud or labelled link.
    void activate();

signals:
    // The focus (or the attach candidate) moved to `item`; null: none.
    void focus_moved(QGraphicsItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool key_press(QKeyEvent& event);
    void show_frame(QGraphicsItem* item);
    void follow();
    QRectF visible_area() const;

    SheetScene* scene_;
    QGraphicsView* view_;
    // Kept as model pointers: the scene remakes its items now and then.
    SheetObject* object_ = nullptr;
    SheetRelation* relation_ = nullptr;
    struct Candidate {
        Slider* slider = nullptr;
        SheetObject* object = nullptr;
        SheetRelation* relation = nullptr;
    } candidate_;
    QPointer<FocusFrame> frame_;
    struct Start {
        SheetObject* object = nullptr;
        SheetRelation* relation = nullptr;
        QPoint at;
    };
    std::vector<Start> run_;
};

} // namespace tessary
