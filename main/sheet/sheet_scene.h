#pragma once
// SheetScene: the model sheet as a QGraphicsScene. It holds one item per
// object, slider, relation and set of member lines of a SheetModel it does
// not own, the views (normal, equation, logic) and the reference-mode
// colour, the pictures the items share, and the drop handler for prototypes
// dragged from the palettes. Sheet coordinates are the model's own.

#include "run/slider_edits.h"
#include "sheet/sheet_commands.h"

#include <QColor>
#include <QGraphicsScene>
#include <QHash>
#include <QImage>
#include <QPointer>

#include <unordered_map>
#include <vector>

class QGraphicsLineItem;
class QLineEdit;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QMenu;
class QMimeData;
class QUndoStack;

namespace tessary {

class LibraryPictureLoader;
class MemberLinesItem;
class ObjectItem;
class Palettes;
class RelationItem;
class SheetModel;
class SheetObject;
class SheetRelation;
class Slider;
class SliderItem;

class SheetScene final : public QGraphicsScene {
    Q_OBJECT
public:
    enum class View { Normal, Equation, Logic };

    static const QColor normal_colour;
    static const QColor equation_colour;
    static const QColor reference_colour;

    explicit SheetScene(SheetModel& model, QObject* parent = nullptr);
    ~SheetScene() override;

    SheetModel& model() const { return *model_; }
    // Where the pictures of state combinations are loaded from; null: none.
    void set_picture_loader(const LibraryPictureLoader* loader);
    // The palettes the drop handler looks prototypes up in.
    void set_palettes(Palettes* palettes) { palettes_ = palettes; }
    Palettes* palettes() const { return palettes_; }

    // Throws every item away and makes them afresh from the model.
    void rebuild();
    // Takes up the model's state (values, positions) and repaints what changed.
    void refresh();

    View view() const { return view_; }
    bool equation_view() const { return view_ == View::Equation; }
    bool logic_view() const { return view_ == View::Logic; }
    void toggle_equation_view();
    // Switches the logic view on or off. On: the rules are checked first;
    // returns the language key of the refusal ("Msg42" … "Msg46") and leaves
    // the view as it was, or an empty string.
    QString toggle_logic_view();
    void set_reference_mode(bool on);
    bool reference_mode() const { return reference_mode_; }
    QColor background_colour() const;
    void set_background_picture(const QImage& picture);

    // A prototype dragged from a palette dropped at `at`: places a clone.
    // False when the data is not a prototype of this program's palettes.
    bool drop(const QMimeData& data, QPointF at);

    // The picture file `stored_path`, loaded once; a null image when it is
    // missing or damaged.
    QImage picture(const QString& stored_path);
    // What is drawn where a picture is missing.
    static QImage placeholder_picture();

    ObjectItem* item_of(const SheetObject* object) const;
    RelationItem* item_of(const SheetRelation* relation) const;
    SliderItem* item_of(const Slider* slider) const;
    const std::vector<MemberLinesItem*>& member_lines() const { return lines_; }

    // Called by SliderItem as its object builds it.
    void register_slider(const Slider* slider, SliderItem* item);
    void forget_slider(const Slider* slider);

    // --- Editing with the mouse (sheet_interaction.cpp) -------------------
    // Every edit of the sheet is a step of this stack.
    QUndoStack& undo_stack() const { return *undo_; }
    // Items made for things the model gained, and lines redrawn for a
    // relation whose members changed.
    void object_added(SheetObject& object);
    void relation_added(SheetRelation& relation);
    void relation_changed(SheetRelation& relation);
    void texts_changed();

    // The attach dialogue: a relation receives its members by clicks.
    // `placed`: the relation was just dropped and goes with the dialogue
    // when it is cancelled. Null leaves the dialogue, cancelling it.
    void start_attach(SheetRelation* relation, bool placed = false);
    bool attaching() const { return attach_relation_ != nullptr; }
    SheetRelation* attach_relation() const { return attach_relation_; }
    // The role text shown beside the attach line; empty when none.
    QString attach_role_label() const;
    // The slider, object or relation the next click would attach; null: none.
    QGraphicsItem* attach_candidate() const { return candidate_; }
    // The attach dialogue by keys (sheet_keyboard.cpp): whether `item` fits
    // the next member, pointing the line at it, and attaching it under the
    // same rules as a click. attach_to() is false once the dialogue ended.
    bool fits_attach(QGraphicsItem* item) const;
    void aim_attach(QGraphicsItem* item);
    bool attach_to(QGraphicsItem* item);

    // The objects and relations whose items are selected.
    std::vector<SheetObject*> selected_objects() const;
    std::vector<SheetRelation*> selected_relations() const;
    void select_all();
    void delete_selection();
    // The next press and drag moves the selection (the "Shift" command).
    void enter_move_mode();
    bool move_mode() const { return move_mode_; }
    // Opens the text editor over an abstract object or a labelled link.
    void edit_text_of(QGraphicsItem* item);
    bool text_editing() const { return editor_ != nullptr; }
    // The menu open at the moment (corner, pop-up or selection); null: none.
    QMenu* open_menu() const { return menu_; }

    // --- Sliders by hand (slider_input.cpp) ---------------------------------
    // The slider whose thumb is being dragged; null: none.
    Slider* dragged_slider() const { return drag_slider_; }
    // The choice list (values or attributes) open under a slider; null: none.
    QMenu* choice_list() const { return choice_; }
    // The box a probability is being typed into; null: none.
    QWidget* probability_editor() const;
    // Opens the attribute choice of `slider` as its side button would.
    void open_attribute_choice(Slider& slider);
    // The menu after a band selected something: "Copy", "Shift", "Delete".
    void open_selection_menu(QPoint screen);

    // --- Drop feedback (drop_feedback.cpp) ---------------------------------
    // While a palette drag is over the sheet: the place the drop would take
    // at `at`, crossed when something is already there.
    void show_drop_feedback(const QMimeData& data, QPointF at);
    void clear_drop_feedback();
    // The shown place; empty when none. Whether it is crossed.
    QRectF drop_feedback_rect() const;
    bool drop_place_taken() const { return drop_place_taken_; }

signals:
    void view_changed();
    // A drop placed something new on the sheet.
    void model_changed();
    // A command of a corner or pop-up menu, for the window to carry out:
    // `name` is the menu entry's key, with the object, relation or slider.
    void object_command(const QString& name, SheetObject* object);
    void relation_command(const QString& name, SheetRelation* relation);
    void slider_command(const QString& name, Slider* slider);
    void sheet_command(const QString& name);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class SheetTextEditor;
    friend class ProbabilityEditor;
    void update_attach(QPointF at);
    void finish_attach(QPointF at);
    void end_attach(bool keep);
    void clear_highlight();
    QGraphicsItem* thing_at(QPointF at) const;
    bool refused_candidate(QGraphicsItem* item) const;
    void begin_move(QPointF at);
    void move_selection_to(QPointF at);
    void end_move(bool keep);
    void hover(QPointF at, QPoint screen);
    void popup(QMenu* menu, QPoint screen);
    void close_text_editor(bool keep);
    void sync_selection_flags();
    void grow_sheet(const QRectF& area);
    void fit_index();

    // Sliders by hand: each returns whether it took the event.
    bool slider_press(QPointF at);
    bool slider_move(QPointF at);
    bool slider_release();
    void cancel_slider_drag();
    bool in_probability_editor(QPointF at) const;
    void push_drag_step(Slider& slider);
    void open_choice(Slider& slider, bool values);
    void open_probability_editor(Slider& slider, int value_index);
    void close_probability_editor(bool keep);

    void lay_out_rules();
    void update_scene_rect();

    SheetModel* model_;
    const LibraryPictureLoader* loader_ = nullptr;
    Palettes* palettes_ = nullptr;
    View view_ = View::Normal;
    bool reference_mode_ = false;
    QImage background_;
    QHash<QString, QImage> pictures_;
    std::unordered_map<const SheetObject*, ObjectItem*> objects_;
    std::unordered_map<const SheetRelation*, RelationItem*> relations_;
    std::unordered_map<const Slider*, SliderItem*> sliders_;
    std::vector<MemberLinesItem*> lines_;
    int index_depth_ = 0;
    std::unordered_map<const SheetRelation*, MemberLinesItem*> lines_of_;

    QUndoStack* undo_ = nullptr;
    // Attach dialogue.
    SheetRelation* attach_relation_ = nullptr;
    bool attach_placed_ = false;
    std::vector<AttachCommand::Step> attach_steps_;
    QPointF attach_anchor_;
    QGraphicsLineItem* attach_line_ = nullptr;
    QGraphicsSimpleTextItem* role_label_ = nullptr;
    QGraphicsRectItem* highlight_ = nullptr;
    QGraphicsItem* candidate_ = nullptr;
    // Pressing, dragging and moving.
    QPointF press_at_;
    bool pressed_ = false;
    bool dragging_ = false;
    bool move_mode_ = false;
    bool move_started_ = false;
    struct Start {
        SheetObject* object = nullptr;
        SheetRelation* relation = nullptr;
        QPoint at;
    };
    std::vector<Start> starts_;
    QMenu* menu_ = nullptr;
    QGraphicsItem* corner_shown_ = nullptr;
    class SheetTextEditor* editor_ = nullptr;
    // Sliders by hand.
    Slider* drag_slider_ = nullptr;
    Slider* button_slider_ = nullptr;
    SliderState drag_before_;
    SliderState drag_last_;
    int slider_gesture_ = 0;
    QMenu* choice_ = nullptr;
    // The probability box; Qt deletes it with the scene's items.
    QPointer<QLineEdit> probability_;
    class ProbabilityEditor* probability_box_ = nullptr; // valid while probability_ is
    // Drop feedback, drawn over the items.
    QRectF drop_feedback_;
    bool drop_place_taken_ = false;
};

} // namespace tessary
