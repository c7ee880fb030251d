#pragma once
// SheetCommands: what the sheet's menus and the model window's
// sheet commands do — the relation dialogs, the formula keypad, the
// attribute commands of a slider, copy and paste, the background picture,
// zoom and export of the sheet as a picture. Each command changes the model
// in one place and then emits changed(), so the window can repaint, mark
// the model modified and, later, record it for undo.

#include "app/graph_choice_dialog.h"
#include "app/relation_dialogs.h"
#include "companions/run_trace.h"
#include "platform/status.h"
#include "run/parameter_snapshot.h"
#include "run/sheet_clipboard.h"
#include "run/sheet_zoom.h"
#include "sheet/sheet_actions.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>

class QMessageBox;
class QPainter;
class QPoint;
class QPrinter;
class QWidget;

namespace tessary {

class GraphRegistry;
class ModelNotepad;
class Notifier;
class RunController;
class SheetModel;
class SheetObject;
class SheetRelation;
class SheetScene;
class SheetView;
class Slider;
struct ModelDocument;
struct SheetBackground;

class SheetCommands final : public QObject {
    Q_OBJECT
public:
    // `document` keeps the background path the model saves.
    SheetCommands(SheetModel& model, ModelDocument& document, SheetScene& scene, SheetView& view, Notifier& notifier,
        QWidget& window);
    ~SheetCommands() override;

    // A command chosen in one of the sheet's menus (sheet_action_dispatch.cpp).
    // One whose object, relation or slider has gone meanwhile does nothing.
    void carry_out(SheetAction action, SheetObject* object);
    void carry_out(SheetAction action, SheetRelation* relation);
    void carry_out(SheetAction action, Slider* slider);
    void carry_out(SheetAction action);

    // Relations
    void formula(SheetRelation& relation);
    void condition(SheetRelation& relation);
    void coefficients(SheetRelation& relation);
    void constants(SheetRelation& relation);
    // Sliders and objects
    void change_range(Slider& slider);
    void toggle_values(Slider& slider);
    void attribute_information(Slider& slider);
    void object_information(SheetObject& object);
    InformationWindow* information_window() const { return information_; }

    // Copy takes the selected objects and relations.
    void copy();
    // Copy of the given parts, from the corner menus.
    void copy_parts(const std::vector<SheetObject*>& objects, const std::vector<SheetRelation*>& relations);
    void paste();
    bool can_paste() const { return !clipboard_.empty(); }

    // Zoom in steps of 0.2 between 0.6 and 1.6; false at a limit.
    bool zoom_in();
    bool zoom_out();
    double zoom() const { return zoom_.scale(); }
    void reset_zoom();

    // A background picture read from `path`, as one undo step; a file that
    // is not a readable picture, or one too large, is refused and the sheet
    // stays as it was.
    Status set_background(const QString& path);
    void choose_background();
    void hide_background();
    const QString& background_path() const;

    // Writes the sheet as PNG, SVG or PDF by the file's suffix.
    Status export_picture(const QString& path);
    void choose_export_picture();
    // Draws the whole sheet scaled into the printer's page; a printer that
    // cannot start is reported and nothing else changes.
    bool print_to(QPrinter& printer);
    // The print preview: the page as it will be printed, with the
    // platform's printing from there.
    void print_preview();

    // The attribute choice of a graph (1), bar chart (2) or value table (3):
    // while its window is open, a click on a slider adds it as a series.
    void begin_graph_choice(int type);
    GraphChoiceDialog* graph_choice() const { return choice_; }
    // A left click on the sheet at `viewport_pos` during the choice.
    bool choose_slider_at(const QPoint& viewport_pos);

    // Delete from the corner menus after a question: "Msg63" for an object
    // (its sliders' relations go with it), "Msg64" for a relation. The
    // question does not block the program; Yes deletes as one undo step.
    void ask_delete_object(SheetObject& object);
    void ask_delete_relation(SheetRelation& relation);
    // The open delete question; null when none.
    QMessageBox* delete_question() const;
    // New and Open wait while a delete question is open: tells the user
    // and returns true.
    bool refuse_while_asking();

    // The worksheet (one PDF: the sheet, the notepad, a plot of each graph
    // window's last run). The run's steps are traced for it; `registry`
    // names the open graph windows (null while there are none).
    void follow_run(RunController& run, std::function<const GraphRegistry*()> registry, const ModelNotepad* notepad);
    Status export_worksheet(const QString& path);
    void choose_export_worksheet();
    const RunTrace& run_trace() const { return trace_; }

signals:
    // The graph choice ended with OK: its type and the chosen sliders.
    void graph_chosen(int type, const std::vector<RunColumn>& columns);
    // The graph choice started (true) or ended (false).
    void choosing_graph(bool on);

    // The model was changed by a command.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SheetObject* owner_of(const Slider& slider) const;
    // One undo step for what a relation's dialog changed, if anything.
    void record_parameters(SheetRelation& relation, const RelationParameters& before, const QString& name);
    void render(QPainter& painter, const QRectF& target);
    void ask_delete(const QString& question, SheetObject* object, SheetRelation* relation);
    void done();
    // The background shown now, with its picture.
    SheetBackground shown_background();

    SheetModel* model_;
    SheetScene* scene_;
    SheetView* view_;
    Notifier* notifier_;
    QWidget* window_;
    SheetClipboard clipboard_;
    SheetZoom zoom_;
    ModelDocument* document_;
    // Pictures read for backgrounds, by path: undo shows them again.
    QHash<QString, QImage> backgrounds_;
    QPointer<InformationWindow> information_;
    QPointer<GraphChoiceDialog> choice_;
    QPointer<QMessageBox> question_;
    RunTrace trace_;
    std::function<const GraphRegistry*()> registry_;
    const ModelNotepad* notepad_ = nullptr;
};

} // namespace tessary
