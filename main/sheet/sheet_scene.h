#pragma once
// SheetScene: the model sheet as a QGraphicsScene. It holds one item per
// object, slider, relation and set of member lines of a SheetModel it does
// not own, the views (normal, equation, logic) and the reference-mode
// colour, the pictures the items share, and the drop handler for prototypes
// dragged from the palettes. Sheet coordinates are the model's own.

#include "run/slider_edits.h"
#include "sheet/modes/sheet_mode.h"
#include "sheet/sheet_actions.h"
#include "sheet/sheet_commands.h"

#include <QColor>
#include <QGraphicsScene>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QUndoCommand>

#include <memory>
#include <unordered_map>
#include <vector>

class QMenu;
class QMimeData;
class QUndoCommand;
class QUndoStack;

namespace tessary {

class LibraryPictureLoader;
class MemberLinesItem;
class ObjectItem;
class Palettes;
class PointerOverlay;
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
    // The one door through which the windows change the model: the step
    // becomes the top of the undo stack and its redo() runs (commands whose
    // change is already made skip their first redo). What a step takes off
    // the sheet lives on in the step.
    void apply(std::unique_ptr<QUndoCommand> command);
    // Items made for things the model gained, and lines redrawn for a
    // relation whose members changed.
    void object_added(SheetObject& object);
    void relation_added(SheetRelation& relation);
    void relation_changed(SheetRelation& relation);
    void texts_changed();

    // The gesture under way (modes/): presses, moves, releases, double
    // clicks, keys and right clicks go to it. A mode that is replaced stays
    // alive until the event that replaced it is over.
    SheetMode& mode() const { return *mode_; }
    void set_mode(std::unique_ptr<SheetMode> mode);
    template <typename Mode> Mode* mode_as() const { return dynamic_cast<Mode*>(mode_.get()); }
    // The slider, object or relation item under `at`; null: none.
    QGraphicsItem* thing_at(QPointF at) const;
    // The attach dialogue's line, label and frame, made at first use.
    PointerOverlay& pointer_overlay();
    // A new number for the merge of one gesture's slider steps.
    int new_gesture_serial() { return ++gesture_serial_; }

    // The attach dialogue: a relation receives its members by clicks.
    // `placed`: the relation was just dropped and goes with the dialogue
    // when it ends without the members it needs. Null leaves the
    // dialogue as Escape does, keeping what was attached.
    void start_attach(SheetRelation* relation, bool placed = false);
    bool attaching() const;
    SheetRelation* attach_relation() const;
    // The role text shown beside the attach line; empty when none.
    QString attach_role_label() const;
    // The slider, object or relation the next click would attach; null: none.
    QGraphicsItem* attach_candidate() const;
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
    bool move_mode() const;
    // Opens the text editor over an abstract object or a labelled link.
    void edit_text_of(QGraphicsItem* item);
    bool text_editing() const;
    // The menu open at the moment (corner, pop-up or selection); null: none.
    QMenu* open_menu() const { return menu_; }
    // Hovering: the corner menu of the thing whose corner button lies under `at`.
    void hover(QPointF at, QPoint screen);
    void update_scene_rect();

    // --- Sliders by hand (slider_input.cpp) ---------------------------------
    // The slider whose thumb is being dragged; null: none.
    Slider* dragged_slider() const;
    // The choice list (values or attributes) open under a slider; null: none.
    QMenu* choice_list() const;
    // The box a probability is being typed into; null: none.
    QWidget* probability_editor() const;
    // Opens the attribute choice of `slider` as its side button would.
    void open_attribute_choice(Slider& slider);
    // The menu after a band selected something: "Copy", "Shift", "Delete".
    void open_selection_menu(QPoint screen);
    // Whether the empty sheet's menu offers "Paste".
    void set_paste_ready(bool ready) { paste_ready_ = ready; }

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
    // A command chosen in a corner, keyboard, pop-up or band menu, for the
    // window to carry out, with the object, relation or slider it is for.
    // Emitted after the menu has closed.
    void object_action(tessary::SheetAction action, tessary::SheetObject* object);
    void relation_action(tessary::SheetAction action, tessary::SheetRelation* relation);
    void slider_action(tessary::SheetAction action, tessary::Slider* slider);
    void sheet_action(tessary::SheetAction action);
    // A short word for the user, such as why a click attached nothing; the
    // window shows it in its status line.
    void status_message(const QString& text);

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
    // The one way gestures make their steps.
    friend class SheetMode;
    friend class SliderDragMode;
    friend class ChoiceListMode;
    void push_step(QUndoCommand* step);
    // Around each event handed to the mode: replaced modes go once the
    // outermost event is over.
    void enter_event() { ++event_depth_; }
    void leave_event();
    void popup(QMenu* menu, QPoint screen);
    void grow_sheet(const QRectF& area);
    void fit_index();
    void lay_out_rules();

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
    std::unique_ptr<SheetMode> mode_;
    std::vector<std::unique_ptr<SheetMode>> retired_;
    int event_depth_ = 0;
    QTimer reaper_; // lets replaced modes go after the event loop's turn
    std::unique_ptr<PointerOverlay> overlay_;
    int gesture_serial_ = 0;
    QMenu* menu_ = nullptr;
    bool paste_ready_ = false;
    // Drop feedback, drawn over the items.
    QRectF drop_feedback_;
    bool drop_place_taken_ = false;
};

} // namespace tessary
