/*
 * Carries out the commands of the sheet and its window, from the relation and slider dialogs to
 * export, printing and deletion. An editing command captures the state, lets a dialog change the
 * model, compares, and hands the scene an undo command holding the earlier state; done() then
 * repaints and tells the window. The information window, the graph choice and the delete question
 * stay open without blocking, and are held in QPointers that turn null when Qt deletes them.
 * Picture export, printing and the worksheet all draw through render().
 */
#include "app/sheet_commands.h"

#include "app/formula_keypad_dialog.h"
#include "app/relation_dialogs.h"
#include "app/run_controller.h"
#include "app/worksheet.h"
#include "companions/graph_record.h"
#include "documents/model_file.h"
#include "documents/model_notepad.h"
#include "model/sheet_object.h"
#include "model/sheet_relation.h"
#include "platform/image_converter.h"
#include "platform/language.h"
#include "platform/notifier.h"
#include "run/relation_parameters.h"
#include "run/sheet_model.h"
#include "sheet/constant_track.h"
#include "sheet/sheet_commands.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSvgGenerator>
#include <QUndoStack>

#include <algorithm>

namespace tessary {

namespace {

// Pictures larger than this are refused as backgrounds.
constexpr int max_background_side = 8000;

// Climbs from the item that was hit through its parents, because a click may land on a child of
// the item wanted. The cast relies on each type number belonging to one item class. Null when no
// ancestor matches, or when nothing was hit.
template <typename Item> Item* item_of_type(QGraphicsItem* item, ItemType type)
{
    for (; item != nullptr; item = item->parentItem()) {
        if (item->type() == static_cast<int>(type))
            return static_cast<Item*>(item);
    }
    return nullptr;
}

} // namespace

SheetCommands::SheetCommands(
    SheetModel& model, ModelDocument& document, SheetScene& scene, SheetView& view, Notifier& notifier, QWidget& window)
    : QObject(&window)
    , model_(&model)
    , scene_(&scene)
    , view_(&view)
    , notifier_(&notifier)
    , window_(&window)
    , document_(&document)
{
    // A graphics view gets its mouse events through its viewport, so a filter on the view itself
    // would miss the clicks.
    view.viewport()->installEventFilter(this);
}

SheetCommands::~SheetCommands() = default;

// The scene is brought up to date before changed() goes out, so receivers find it matching the
// model.
void SheetCommands::done()
{
    scene_->refresh();
    scene_->update();
    emit changed();
}

// Searches all objects and compares sliders by address, without reading the slider. carry_out()
// relies on this: null there means that the slider has gone since the menu was opened.
SheetObject* SheetCommands::owner_of(const Slider& slider) const
{
    for (int i = 0; i < model_->objects().count(); ++i) {
        SheetObject* o = model_->objects().get(i);
        for (int j = 0; o != nullptr && j < o->sliders().count(); ++j) {
            if (o->sliders().get(j) == &slider)
                return o;
        }
    }
    return nullptr;
}

bool SheetCommands::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view_->viewport())
        return false;
    // A closed choice waits for its deletion: clicks go to the sheet again.
    if (const GraphChoiceDialog* open = choice_.data();
        event->type() == QEvent::MouseButtonPress && open != nullptr && open->isVisible()) {
        auto* e = static_cast<QMouseEvent*>(event);
        // During a graph choice a left press is consumed even when it hits no slider, so that the
        // sheet neither selects nor drags. Other buttons go on to the view.
        if (e->button() == Qt::LeftButton) {
            choose_slider_at(e->position().toPoint());
            return true;
        }
    }
    // Outside the logic view, a double click on a user function opens its formula and is consumed;
    // on anything else the view handles it as usual.
    if (event->type() == QEvent::MouseButtonDblClick && !scene_->logic_view()) {
        auto* e = static_cast<QMouseEvent*>(event);
        auto* relation_item = item_of_type<RelationItem>(view_->itemAt(e->position().toPoint()), ItemType::Relation);
        if (relation_item != nullptr && relation_item->relation().kind == RelationKind::UserFunction) {
            formula(relation_item->relation());
            return true;
        }
    }
    return false;
}

// --- relations ------------------------------------------------------------------

void SheetCommands::formula(SheetRelation& relation)
{
    // The state must be captured before the dialog runs, since the dialog works on the relation
    // itself. Unlike the other relation dialogs, the result of exec() is not asked for: whatever
    // changed is recorded, however the keypad was closed.
    const RelationParameters before = capture_parameters(relation);
    FormulaKeypadDialog dialog(relation, model_->history(), *notifier_, window_);
    dialog.exec();
    record_parameters(relation, before, text(QStringLiteral("Mathematical relationship")));
    done();
}

void SheetCommands::condition(SheetRelation& relation)
{
    // The dialog takes the input slider by reference, so a relation without an input, or with an
    // input that has no attribute yet, gets advice instead of a dialog.
    Slider* input = relation.slider_in_role(MemberRole::Input);
    if (input == nullptr || input->attribute() == nullptr) {
        notifier_->show(text(QStringLiteral("Condition needs an input")), text(QStringLiteral("Advice")),
            Notifier::Buttons::Ok, Notifier::Icon::Information);
        return;
    }
    const RelationParameters before = capture_parameters(relation);
    ConditionDialog dialog(relation, *input, model_->history(), *notifier_, window_);
    if (dialog.exec() == QDialog::Accepted) {
        record_parameters(relation, before, text(QStringLiteral("Condition")));
        done();
    }
}

void SheetCommands::coefficients(SheetRelation& relation)
{
    // A relation without a prototype and one whose prototype has no coefficients are treated
    // alike: advice, and no dialog.
    Prototype* p = relation.prototype();
    if (p == nullptr || p->get_coefficient_count() == 0) {
        notifier_->show(text(QStringLiteral("Msg12")), text(QStringLiteral("Advice")), Notifier::Buttons::Ok,
            Notifier::Icon::Information);
        return;
    }
    const RelationParameters before = capture_parameters(relation);
    CoefficientsDialog dialog(relation, model_->history(), window_, notifier_);
    if (dialog.exec() == QDialog::Accepted) {
        record_parameters(relation, before, text(QStringLiteral("Assignment of Constants")));
        done();
    }
}

void SheetCommands::constants(SheetRelation& relation)
{
    // Without a constant control there is nothing to edit, and the command ends without a message.
    if (relation.constant_control() == nullptr)
        return;
    const RelationParameters before = capture_parameters(relation);
    ConstantValuesDialog dialog(relation, model_->history(), window_);
    if (dialog.exec() == QDialog::Accepted) {
        record_parameters(relation, before, text(QStringLiteral("Define Constants")));
        done();
    }
}

void SheetCommands::record_parameters(SheetRelation& relation, const RelationParameters& before, const QString& name)
{
    // Compares the whole captured state, so a dialog accepted without a change leaves no empty
    // step in the undo list.
    if (capture_parameters(relation) == before)
        return;
    // The relation already holds the new values here, so the command is given the earlier ones.
    // The step's name is the dialog's name, a space and the relation's history name.
    scene_->apply(std::make_unique<RelationParametersCommand>(
        *scene_, relation, before, name + QLatin1Char(' ') + relation_history_name(relation)));
}

// --- sliders and objects -------------------------------------------------------

void SheetCommands::change_range(Slider& slider)
{
    SheetObject* owner = owner_of(slider);
    const AttributeRangeState before = capture_range(slider);
    AttributeRangeDialog dialog(
        slider, owner != nullptr ? owner->display_name() : QString(), model_->history(), *notifier_, window_);
    if (dialog.exec() == QDialog::Accepted) {
        // An unchanged range adds no undo step, yet an accepted dialog still goes through done()
        // and so emits changed().
        if (capture_range(slider) != before) {
            const Attribute* a = slider.attribute();
            scene_->apply(std::make_unique<AttributeRangeCommand>(*scene_, slider, before,
                text(QStringLiteral("Property value modification")) + QLatin1Char(' ')
                    + (a != nullptr ? a->name : QString())));
        }
        done();
    }
}

void SheetCommands::toggle_values(Slider& slider)
{
    // The history line needs both an owner and an attribute; without them the values are still
    // toggled. For an attribute "Mass" of an object "Ball" the line is a tab followed by "Mass :
    // Ball".
    if (SheetObject* owner = owner_of(slider); owner != nullptr && slider.attribute() != nullptr)
        owner->record_slider_action(text(QStringLiteral("History"), QStringLiteral("View Attribute Values")),
            QStringLiteral("\t") + slider.attribute()->name + QStringLiteral(" : ") + owner->display_name());
    scene_->apply(std::make_unique<ShowValuesCommand>(*scene_, slider));
    done();
}

void SheetCommands::attribute_information(Slider& slider)
{
    const Attribute* a = slider.attribute();
    if (a == nullptr)
        return;
    if (SheetObject* owner = owner_of(slider))
        owner->record_slider_action(text(QStringLiteral("History"), QStringLiteral("View Attribute Info")),
            QStringLiteral("\t") + a->name + QStringLiteral(" : ") + owner->display_name());
    // Attribute and object information share one window. The old one is closed first, because the
    // assignment below drops the pointer to it.
    if (information_)
        information_->close();
    information_ = new InformationWindow(a->info, window_);
    information_->show();
}

void SheetCommands::object_information(SheetObject& object)
{
    // The description comes from the prototype, so objects that are not library entities, or have
    // no prototype, show nothing.
    if (!object.is_library_entity() || object.prototype() == nullptr)
        return;
    if (information_)
        information_->close();
    information_ = new InformationWindow(object.prototype()->get_description(), window_);
    information_->show();
}

// --- copy and paste -------------------------------------------------------------

void SheetCommands::copy()
{
    // In list order, as the sheet keeps them.
    std::vector<SheetObject*> objects = scene_->selected_objects();
    std::vector<SheetRelation*> relations = scene_->selected_relations();
    // With nothing selected the command ends here, so the clipboard keeps what was copied before.
    if (objects.empty() && relations.empty())
        return;
    copy_parts(objects, relations);
}

void SheetCommands::copy_parts(const std::vector<SheetObject*>& objects, const std::vector<SheetRelation*>& relations)
{
    clipboard_.copy(objects, relations);
    // Must follow the copy: can_paste() reads the clipboard, and the scene is told the new state.
    scene_->set_paste_ready(can_paste());
}

void SheetCommands::paste()
{
    // The clipboard works on the model directly, so the scene is rebuilt before the undo command
    // takes over the pasted parts. The test for an empty result has to stand before the moves,
    // which hand the two lists away.
    SheetClipboard::Pasted pasted = clipboard_.paste(*model_);
    scene_->set_paste_ready(can_paste());
    if (pasted.objects.empty() && pasted.relations.empty())
        return;
    scene_->rebuild();
    scene_->apply(std::make_unique<PasteCommand>(*scene_, std::move(pasted.objects), std::move(pasted.relations)));
    emit changed();
}

// --- graph choice ---------------------------------------------------------------

void SheetCommands::begin_graph_choice(int type)
{
    // Closing an open choice emits its choosing_graph(false) now, before the new dialog sends true
    // at the end of this method. In the reverse order the window would believe that no choice is
    // running.
    if (choice_)
        choice_->close();
    auto* dialog = new GraphChoiceDialog(type, window_);
    choice_ = dialog;
    // The handler captures its own dialog rather than reading choice_, which may already point to
    // a newer one. The choice is copied before the first signal, so nothing a receiver does to the
    // dialog can alter what graph_chosen carries.
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        const GraphChoice choice = dialog->choice();
        emit choosing_graph(false);
        if (result == QDialog::Accepted)
            emit graph_chosen(choice.type(), choice.columns());
    });
    // At the bottom-left corner of the sheet, but wholly on the screen: its
    // size is known only once it is laid out, frame included.
    dialog->show();
    const QPoint corner = view_->mapToGlobal(QPoint(0, view_->height()));
    QRect placed = dialog->frameGeometry();
    placed.moveBottomLeft(corner);
    if (const QScreen* screen = view_->screen()) {
        // Right and bottom are limited first, left and top last, so a dialog larger than the
        // screen still shows its top-left corner. With a screen from 0 to 1919, a dialog 400 wide
        // at 1700 has its right edge at 2099; it moves to 1919, which puts the left edge at 1520.
        const QRect room = screen->availableGeometry();
        placed.moveRight(std::min(placed.right(), room.right()));
        placed.moveBottom(std::min(placed.bottom(), room.bottom()));
        placed.moveLeft(std::max(placed.left(), room.left()));
        placed.moveTop(std::max(placed.top(), room.top()));
    }
    dialog->move(placed.topLeft());
    emit choosing_graph(true);
}

// True when the dialog took the slider as a series. False when no choice is open, when no slider
// was hit, when the slider is not among the run's columns, or when the dialog itself refuses it.
bool SheetCommands::choose_slider_at(const QPoint& viewport_pos)
{
    if (!choice_)
        return false;
    auto* item = item_of_type<SliderItem>(view_->itemAt(viewport_pos), ItemType::Slider);
    if (item == nullptr)
        return false;
    for (const RunColumn& column : run_columns(*model_)) {
        if (column.slider == &item->slider())
            return choice_->add(column);
    }
    return false;
}

// --- zoom -------------------------------------------------------------------------

bool SheetCommands::zoom_in()
{
    // At a limit the view is left alone. Otherwise the transform is replaced by the absolute
    // scale, not multiplied onto the old one, so repeated steps cannot drift away from zoom_.
    if (!zoom_.zoom_in())
        return false;
    view_->setTransform(QTransform::fromScale(zoom_.scale(), zoom_.scale()));
    return true;
}

bool SheetCommands::zoom_out()
{
    if (!zoom_.zoom_out())
        return false;
    view_->setTransform(QTransform::fromScale(zoom_.scale(), zoom_.scale()));
    return true;
}

void SheetCommands::reset_zoom()
{
    zoom_.reset();
    view_->setTransform(QTransform());
}

// --- background ---------------------------------------------------------------

Status SheetCommands::set_background(const QString& path)
{
    // The reader can tell the size without decoding the picture, so a huge one is refused before
    // it takes memory. A format may not give its size in advance, hence the second test after
    // loading. A side of 8000 passes, 8001 does not.
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > max_background_side || size.height() > max_background_side))
        return Status::error(ErrorCode::TooLarge, text(QStringLiteral("Picture not read")));
    ImageConverter converter;
    const QImage picture = converter.load_image(path);
    if (picture.isNull() || picture.width() > max_background_side || picture.height() > max_background_side)
        return Status::error(ErrorCode::BadFormat, text(QStringLiteral("Picture not read")));
    // Kept by path so that shown_background() can hand this picture to a later command as the
    // state to return to.
    backgrounds_.insert(path, picture);
    // shown_background() is evaluated before the command is applied, while the document still
    // names the previous background.
    scene_->apply(std::make_unique<BackgroundCommand>(
        *scene_, *document_, shown_background(), SheetBackground{path, picture}, text(QStringLiteral("Background"))));
    emit changed();
    return {};
}

void SheetCommands::choose_background()
{
    const QString path = QFileDialog::getOpenFileName(
        window_, text(QStringLiteral("Import Image")), QString(), text(QStringLiteral("Pictures (*.bmp *.png *.jpg)")));
    if (path.isEmpty())
        return;
    if (const Status status = set_background(path); !status.ok())
        notifier_->show(
            status.message(), text(QStringLiteral("Advice")), Notifier::Buttons::Ok, Notifier::Icon::Warning);
}

void SheetCommands::hide_background()
{
    // Without a background there is nothing to undo, so no step is recorded. Otherwise an empty
    // SheetBackground is the new state.
    if (background_path().isEmpty())
        return;
    scene_->apply(std::make_unique<BackgroundCommand>(
        *scene_, *document_, shown_background(), SheetBackground{}, text(QStringLiteral("Disable Background"))));
    emit changed();
}

const QString& SheetCommands::background_path() const
{
    return document_->background_path;
}

SheetBackground SheetCommands::shown_background()
{
    const QString& path = document_->background_path;
    if (path.isEmpty())
        return {};
    // A background a model file brought was read as the window opened it.
    const auto found = backgrounds_.constFind(path);
    return {path, found != backgrounds_.cend() ? *found : scene_->picture(path)};
}

// --- export and print -------------------------------------------------------------

void SheetCommands::render(QPainter& painter, const QRectF& target)
{
    QRectF source = scene_->itemsBoundingRect().adjusted(-20, -20, 20, 20);
    if (source.isEmpty())
        source = QRectF(0, 0, 820, 650);
    // Keeps items from being drawn as selected in the output. The user's selection is not restored
    // afterwards.
    scene_->clearSelection();
    // The sheet keeps its proportions: a source of 400 by 200 in a target of 1000 by 1000 is
    // scaled by 2.5 and covers 1000 by 500.
    scene_->render(&painter, target, source, Qt::KeepAspectRatio);
}

Status SheetCommands::export_picture(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The same bounds as in render(), so that the picture gets one pixel per scene unit. Items
    // covering 300 by 200 give 340 by 240 with the margin of 20 on each side.
    QRectF source = scene_->itemsBoundingRect().adjusted(-20, -20, 20, 20);
    if (source.isEmpty())
        source = QRectF(0, 0, 820, 650);
    const QSize size = source.size().toSize();
    const Status failed
        = Status::error(ErrorCode::WriteFailed, text(QStringLiteral("File not written")) + QLatin1Char(' ') + path);

    if (suffix == QLatin1String("svg")) {
        // QSaveFile writes to a temporary file and replaces the target on commit(), so a failed
        // export leaves an existing file as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return failed;
        {
            // The block ends the painter and the generator before commit(); the drawing must be
            // complete in the file by then.
            QSvgGenerator svg;
            svg.setOutputDevice(&file);
            svg.setSize(size);
            svg.setViewBox(QRect(QPoint(0, 0), size));
            svg.setTitle(window_->windowTitle());
            QPainter painter(&svg);
            render(painter, QRectF(QPointF(0, 0), size));
        }
        return file.commit() ? Status() : failed;
    }
    if (suffix == QLatin1String("pdf")) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return failed;
        {
            QPdfWriter pdf(&file);
            pdf.setTitle(window_->windowTitle());
            // Size and orientation have to be set before the painter starts, and before width()
            // and height() are read for the target. The block closes the PDF before commit(), as
            // with SVG.
            pdf.setPageSize(QPageSize(QPageSize::A4));
            pdf.setPageOrientation(QPageLayout::Landscape);
            QPainter painter(&pdf);
            render(painter, QRectF(QPointF(0, 0), QSizeF(pdf.width(), pdf.height())));
        }
        return file.commit() ? Status() : failed;
    }
    // Every suffix other than svg and pdf arrives here and is written as PNG.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is filled before anything is drawn.
    image.fill(scene_->background_colour());
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        render(painter, QRectF(QPointF(0, 0), size));
    }
    QSaveFile file(path);
    // The order matters: commit() is reached only after a successful save, and without it
    // QSaveFile discards what was written.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        return failed;
    return {};
}

void SheetCommands::choose_export_picture()
{
    QString filter;
    const QString path = QFileDialog::getSaveFileName(
        window_, text(QStringLiteral("Export picture")), QString(), text(QStringLiteral("Picture files")), &filter);
    if (path.isEmpty())
        return;
    QString chosen = path;
    if (QFileInfo(chosen).suffix().isEmpty()) {
        // Takes the suffix from the chosen filter's first pattern: in "(*.svg)" the four
        // characters after the star are ".svg". This fits suffixes of three letters; a filter
        // without a pattern gives ".png".
        const int star = static_cast<int>(filter.indexOf(QStringLiteral("*.")));
        chosen += star >= 0 ? filter.mid(star + 1, 4) : QStringLiteral(".png");
    }
    if (const Status status = export_picture(chosen); !status.ok())
        notifier_->show(status.message(), text(QStringLiteral("Error")), Notifier::Buttons::Ok, Notifier::Icon::Error);
}

bool SheetCommands::print_to(QPrinter& printer)
{
    // The name and the margins must be set before begin(), which starts the print job.
    printer.setDocName(QStringLiteral("(Print Model)"));
    printer.setPageMargins(QMarginsF(25.4, 25.4, 25.4, 25.4), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&printer)) {
        const QString target = printer.outputFileName().isEmpty() ? printer.printerName()
                                                                  : QDir::toNativeSeparators(printer.outputFileName());
        notifier_->show(
            text(QStringLiteral("Print failed")) + (target.isEmpty() ? QString() : QLatin1Char('\n') + target),
            text(QStringLiteral("Error")), Notifier::Buttons::Ok, Notifier::Icon::Error);
        return false;
    }
    // The painter's origin is already the corner of the printable area, so the rectangle is moved
    // back to (0, 0). At 600 dots per inch the margin of 25.4 mm is 600 pixels; without the shift
    // it would be applied twice.
    render(painter,
        printer.pageLayout()
            .paintRectPixels(printer.resolution())
            .translated(-printer.pageLayout().paintRectPixels(printer.resolution()).topLeft()));
    return painter.end();
}

void SheetCommands::print_preview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog dialog(&printer, window_);
    dialog.setObjectName(QStringLiteral("print_preview"));
    dialog.setWindowTitle(text(QStringLiteral("Print preview")).remove(QStringLiteral("…")));
    // The preview asks for its pages whenever it needs them, so each request draws the current
    // sheet through print_to().
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { print_to(*target); });
    dialog.resize(900, 700);
    dialog.exec();
}

// --- delete with a question -------------------------------------------------------

void SheetCommands::ask_delete_object(SheetObject& object)
{
    ask_delete(text(QStringLiteral("Msg63")), &object, nullptr);
}

void SheetCommands::ask_delete_relation(SheetRelation& relation)
{
    ask_delete(text(QStringLiteral("Msg64")), nullptr, &relation);
}

// Exactly one of the two pointers is set, and the handler tells the cases apart by whether
// `object` is null.
void SheetCommands::ask_delete(const QString& question, SheetObject* object, SheetRelation* relation)
{
    // One question at a time; a second corner menu waits for the first.
    if (question_)
        return;
    auto* box = new QMessageBox(
        QMessageBox::Question, text(QStringLiteral("Warning")), question, QMessageBox::NoButton, window_);
    box->setObjectName(QStringLiteral("delete_question"));
    // The box deletes itself once closed, and question_ then turns null by itself.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    QPushButton* yes = box->addButton(text(QStringLiteral("Yes")), QMessageBox::YesRole);
    yes->setObjectName(QStringLiteral("yes"));
    QPushButton* no = box->addButton(text(QStringLiteral("No")), QMessageBox::NoRole);
    no->setObjectName(QStringLiteral("no"));
    // No is both the default and the escape button, so neither Enter nor Escape deletes by
    // accident.
    box->setDefaultButton(no);
    box->setEscapeButton(no);
    question_ = box;
    // Captures by value, because open() returns at once and this method is over when the answer
    // comes.
    connect(box, &QMessageBox::finished, this, [this, box, yes, object, relation] {
        // Cleared at once, as the box lives on until its deferred deletion and would block the
        // next question until then.
        question_ = nullptr;
        if (box->clickedButton() != yes)
            return;
        // The thing may have gone meanwhile (an undo, a run that ended).
        const bool still_there
            = object != nullptr ? model_->objects().index_of(object) >= 0 : model_->relations().index_of(relation) >= 0;
        if (!still_there)
            return;
        scene_->clearSelection();
        std::vector<SheetObject*> objects;
        std::vector<SheetRelation*> relations;
        if (object != nullptr)
            objects.push_back(object);
        else
            relations.push_back(relation);
        scene_->apply(std::make_unique<DeleteCommand>(*scene_, std::move(objects), std::move(relations)));
        done();
    });
    box->adjustSize();
    place_below_centre(*box);
    box->open();
}

QMessageBox* SheetCommands::delete_question() const
{
    return question_;
}

// Callers must give up their own action on true. The question is brought to the front after the
// warning, so that the user can answer it.
bool SheetCommands::refuse_while_asking()
{
    if (!question_)
        return false;
    notifier_->show(
        text(QStringLiteral("A confirmation dialog box about a relation remains unanswered. Please close this dialog "
                            "box to continue.")),
        text(QStringLiteral("Warning")), Notifier::Buttons::Ok, Notifier::Icon::Warning);
    question_->raise();
    question_->activateWindow();
    return true;
}

// --- worksheet ----------------------------------------------------------------------

void SheetCommands::follow_run(
    RunController& run, std::function<const GraphRegistry*()> registry, const ModelNotepad* notepad)
{
    // Kept as a function and called again at each step, since graph windows open and close during
    // a session. An empty function and a null result both mean that there is nothing to trace.
    registry_ = std::move(registry);
    // Not owned: the notepad must outlive its use in export_worksheet(). Null leaves the notepad's
    // parts out.
    notepad_ = notepad;
    connect(&run, &RunController::ticked, this, [this] {
        if (const GraphRegistry* graphs = registry_ ? registry_() : nullptr)
            trace_.step(*graphs);
    });
    connect(&run, &RunController::run_ended, this, [this] { trace_.run_ended(); });
}

Status SheetCommands::export_worksheet(const QString& path)
{
    WorksheetContent content;
    // Takes the " *" out of the window title: "Model *" becomes "Model".
    content.title = window_->windowTitle().remove(QStringLiteral(" *"));
    content.draw_sheet = [this](QPainter& painter, const QRectF& target) { render(painter, target); };
    if (notepad_ != nullptr) {
        // The long texts come first in this array and the short ones after them, so short text i
        // lies at long_text_count + i. With three long texts, the date (i = 2) is at index 5. Both
        // key lists must keep the order of the texts.
        const auto& texts = notepad_->texts();
        static const char* const field_keys[] = {"Notepad question", "Notepad authors", "Notepad date",
            "Notepad entities", "Notepad relations", "Notepad keywords"};
        static const char* const section_keys[] = {"Notepad notes", "Notepad hypotheses", "Notepad conclusions"};
        for (int i = 0; i < ModelNotepad::short_text_count; ++i)
            content.fields.emplace_back(text(QStringLiteral("School"), QString::fromLatin1(field_keys[i])),
                texts[static_cast<size_t>(ModelNotepad::long_text_count) + static_cast<size_t>(i)]);
        for (int i = 0; i < ModelNotepad::long_text_count; ++i)
            content.sections.emplace_back(
                text(QStringLiteral("School"), QString::fromLatin1(section_keys[i])), texts[static_cast<size_t>(i)]);
    }
    if (const GraphRegistry* graphs = registry_ ? registry_() : nullptr) {
        content.graphs = trace_.graphs_of(*graphs);
        // Distinguishes open graph windows that have no traced values from having no graph window
        // at all.
        content.graphs_without_values = content.graphs.empty() && !graphs->records().empty();
    }
    return write_worksheet(path, content);
}

void SheetCommands::choose_export_worksheet()
{
    QString path
        = QFileDialog::getSaveFileName(window_, text(QStringLiteral("Export worksheet")).remove(QStringLiteral("…")),
            QString(), text(QStringLiteral("Worksheet files")));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    if (const Status status = export_worksheet(path); !status.ok())
        notifier_->show(status.message(), text(QStringLiteral("Error")), Notifier::Buttons::Ok, Notifier::Icon::Error);
}

} // namespace tessary
