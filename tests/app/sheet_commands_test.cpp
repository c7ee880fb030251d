// The sheet's commands as a user reaches them: the formula keypad, the
// relation and range dialogs, zoom, copy and paste, export and print.

#include "app/formula_keypad_dialog.h"
#include "app/graph_choice_dialog.h"
#include "app/model_dialogs.h"
#include "app/model_window.h"
#include "app/relation_dialogs.h"
#include "app/run_controller.h"
#include "app/sheet_commands.h"
#include "app/worksheet.h"
#include "companions/graph_record.h"
#include "companions/grapher_session.h"
#include "documents/model_notepad.h"
#include "modal_dialogs.h"
#include "model/sheet_relation.h"
#include "model_window_options.h"
#include "platform/language.h"
#include "run/sheet_model.h"
#include "sheet/constant_track.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"
#include "sheet_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <deque>

#include <functional>

namespace tessary {
namespace {

// Runs `act` on the next modal dialog as soon as it shows.
void on_next_dialog(std::function<void(QDialog&)> act)
{
    // The timer lives on the heap without a parent because it must outlast this call: the caller
    // goes on to open a modal dialog, whose own event loop then fires the timeouts. It ends only
    // when a visible modal dialog turns up, so arm it just before a step that opens one.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // Both captures are copies, as this function has returned by the time a timeout comes. What
    // `act` itself captured by reference must still be alive then, which holds while the caller is
    // blocked inside the dialog.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            // The timer stops before `act` runs. `act` may process events itself, for instance
            // while it clicks, and a running timer would then start it a second time on the same
            // dialog. deleteLater is needed because this code runs inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            act(*dialog);
        }
    });
    timer->start();
}

using testing::click_button;
using testing::with_dialog;

// The text pdftotext reads from a PDF, with its lines joined by blanks.
QString pdf_text(const QString& path)
{
    QProcess reader;
    // The last argument "-" sends the text to standard output instead of a file. "-layout" pads
    // the columns with blanks, which simplified() below folds to single ones, so that a phrase can
    // be looked up whatever its place on the page.
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A reader that does not start, takes more than 20 seconds or reports an error gives an empty
    // string. A test that expects words in the PDF then fails instead of passing unread.
    if (!reader.waitForFinished(20000) || reader.exitCode() != 0)
        return {};
    return QString::fromUtf8(reader.readAllStandardOutput()).simplified();
}

// Answers the window's file dialogs from a list.
class ScriptedChooser final : public ModelFileChooser {
public:
    // Opening and saving ignore their arguments and draw from the same queue. The answers must
    // therefore stand in the order in which the window asks, whichever kind of dialog asks.
    QString open_file(QWidget*, const QString&, const QString&, const QString&) override { return next(); }
    QString save_file(QWidget*, const QString&, const QString&, const QString&) override { return next(); }
    std::deque<QString> answers;

private:
    // Takes the front answer off the queue, so an answer serves one dialog. With the queue empty
    // it returns a null string, the value QFileDialog gives for a cancelled dialog: a test that
    // sets no answers behaves like a user who cancels.
    QString next()
    {
        if (answers.empty())
            return {};
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Gives a test its own window on its own data folder. The tests build a model directly through
// model(), rebuild the scene so that items exist for it, then act on the viewport, the menus or
// the commands and read the result from the model, the undo stack and the recorded messages.
class SheetCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModelWindowOptions options = testing::window_options(fixture.data_folder());
        // The test and the options share the chooser, so a test can still fill in its answers
        // after the window was built.
        options.file_chooser = chooser;
        window = std::make_unique<ModelWindow>(fixture.palettes, notifier, options);
        window->show();
        // Clicks are aimed by the geometry of the shown window, so nothing may start before it is
        // exposed. A fatal failure in SetUp keeps googletest from running the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    SheetModel& model() { return window->model(); }

    // The user-defined function of the plug-in, from y to x.
    SheetRelation* user_function(Slider* y, Slider* x)
    {
        // The result is null in three cases: there is no functional group, no entry in it has the
        // wanted name, or the model refuses one of the two sliders. In the last case the relation
        // already stands in the model, so callers assert on the pointer before they go on.
        const ObjectList* group = fixture.palettes.group(PaletteGroupKind::Functional);
        for (int i = 0; group && i < group->count(); ++i) {
            if (group->get(i)->get_name() == user_function_name()) {
                SheetRelation& r = model().add_relation(group->get(i), 300, 200);
                // x is attached first and y second, the reverse of the parameter order. Sliders
                // that a test attaches later, such as a and b in the keypad test, come after these
                // two.
                for (Slider* s : {x, y}) {
                    if (model().attach(r, RelationMember{s}) != AttachOutcome::Attached)
                        return nullptr;
                }
                return &r;
            }
        }
        return nullptr;
    }

    // The centre of a sheet item in the view's viewport.
    QPoint viewport_point(QGraphicsItem& item)
    {
        return window->view().mapFromScene(item.sceneBoundingRect().center());
    }

    // The menu a right click at the centre of `item` opens; null: none.
    QMenu* right_click_menu(QGraphicsItem& item)
    {
        const QPoint pos = viewport_point(item);
        QWidget* viewport = window->view().viewport();
        QContextMenuEvent right(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
        // sendEvent delivers the event before it returns, so the menu it opened can be asked for
        // in the next line without waiting.
        QApplication::sendEvent(viewport, &right);
        return window->scene().open_menu();
    }

    // Clicks the entry `key` of an open menu and lets the command it posts run.
    static void choose(QMenu& menu, const QString& key)
    {
        // The entry is found by its object name and not by the text the user reads, so the lookup
        // does not depend on the interface language.
        QAction* entry = nullptr;
        for (QAction* a : menu.actions()) {
            if (a->objectName() == key)
                entry = a;
        }
        // An ASSERT in a helper leaves the helper only. The failure is recorded, but the test that
        // called choose() carries on after the call.
        ASSERT_NE(entry, nullptr) << key.toStdString();
        // The action's rectangle is a place inside the shown menu, so the menu has to be on screen
        // before the click is aimed at it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(entry).center());
        // The posted command runs inside this call. If it opens a modal dialog, choose() returns
        // only after that dialog has closed, so on_next_dialog() has to be armed before choose()
        // is called and not after.
        QCoreApplication::processEvents();
    }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // window goes before the chooser, the notifier and the palettes it was built with.
    testing::SheetFixture fixture;
    RecordingNotifier notifier;
    std::shared_ptr<ScriptedChooser> chooser = std::make_shared<ScriptedChooser>();
    std::unique_ptr<ModelWindow> window;
};

TEST_F(SheetCommandsTest, TheKeypadTypesAFormulaThatIsMatchedToTheMembers)
{
    Slider* y = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 40, 40);
    Slider* x = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 420, 40);
    Slider* a = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 40, 300);
    Slider* b = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 420, 300);
    SheetRelation* r = user_function(y, x);
    ASSERT_NE(r, nullptr);
    // The user function takes more than its first two members: a and b are attached to the same
    // relation, which gives it the four variables that the dialog lists below.
    for (Slider* s : {a, b})
        ASSERT_EQ(model().attach(*r, RelationMember{s}), AttachOutcome::Attached);
    // The members carry the names a pupil gave their attributes.
    const char* names[] = {"y", "x", "a", "b"};
    // The order y, x, a, b has to match `names` and also the order of the prototype's attributes,
    // because the loop uses one index for the three lists.
    Slider* sliders[] = {y, x, a, b};
    for (int i = 0; i < 4; ++i) {
        sliders[i]->attribute()->name = QString::fromLatin1(names[i]);
        // The name is set twice, on the slider's attribute and on the prototype's attribute at the
        // same index. The formula typed below is matched by these names, so the two sides must
        // agree.
        r->prototype()->get_attributes().get(i)->name = QString::fromLatin1(names[i]);
    }
    // The objects and the relation were added through the model and not through the sheet, so the
    // scene is rebuilt before the window is used further.
    window->scene().rebuild();

    // This dialog is opened with show() and not run modally, so the test can drive it line by line
    // without on_next_dialog().
    FormulaKeypadDialog dialog(*r, model().history(), notifier, window.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // With four members attached the field still starts with the short formula "y=x", while the
    // list of variables offers the four names.
    EXPECT_EQ(dialog.field()->text(), QStringLiteral("y=x"));
    EXPECT_EQ(dialog.variables()->count(), 4);

    // Keyboard and keys: "y=a*x" typed, "^2" from the keypad, "+b" typed.
    QTest::keyClick(dialog.field(), Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A has selected "y=x", so the first typed letter replaces it. From here the field goes
    // through "y=a*x", "y=a*x^2" and "y=a*x^2+", then "c" comes and goes, and "b" completes
    // "y=a*x^2+b".
    QTest::keyClicks(dialog.field(), QStringLiteral("y=a*x"));
    click_button(dialog, "key_1020"); // ^
    click_button(dialog, "key_1011"); // 2
    click_button(dialog, "key_1017"); // +
    // The "c" is there only to give the back space key something to remove. If that key did
    // nothing, the field would end in "+cb" and the comparison below would fail.
    QTest::keyClicks(dialog.field(), QStringLiteral("c"));
    click_button(dialog, "key_1027"); // back space
    QTest::keyClicks(dialog.field(), QStringLiteral("b"));
    EXPECT_EQ(dialog.field()->text(), QStringLiteral("y=a*x^2+b"));
    click_button(dialog, "ok");
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(r->prototype()->get_formula(), QStringLiteral("y=a*x^2+b"));
}

TEST_F(SheetCommandsTest, AFaultyFormulaIsShownAtItsPlaceAndNothingIsStored)
{
    Slider* y = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 40, 40);
    Slider* x = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 420, 40);
    SheetRelation* r = user_function(y, x);
    ASSERT_NE(r, nullptr);
    window->scene().rebuild();
    const QString before = r->prototype()->get_formula();

    // The function's icon opens the keypad with a double click.
    RelationItem* item = window->scene().item_of(r);
    ASSERT_NE(item, nullptr);
    on_next_dialog([&](QDialog& d) {
        // static_cast checks nothing here. It is valid because the double click on a user function
        // opens the keypad; were another dialog to open, the cast would be wrong without any
        // warning.
        auto& dialog = static_cast<FormulaKeypadDialog&>(d);
        QLineEdit* field = dialog.field();
        const QString start = field->text();
        field->setText(start + QStringLiteral(")+1"));
        click_button(dialog, "ok");
        EXPECT_TRUE(dialog.isVisible());
        // The bracket that closes nothing stands right behind the start text: with "y=x" the field
        // holds "y=x)+1" and the fault is at index 3, the length of "y=x". selectionStart() is -1
        // without a selection, so the check also proves that something is marked.
        EXPECT_EQ(field->selectionStart(), start.size());
        // "." from the keypad gives a decimal number.
        field->setText(start + QStringLiteral("*2"));
        // The two keys add "." and "6" to the "*2" set before, which gives the "*2.6" expected at
        // the end. The dialog stayed open after the refused OK, so the same field can be used
        // again.
        click_button(dialog, "key_1013");
        click_button(dialog, "key_1007");
        click_button(dialog, "ok");
    });
    QTest::mouseDClick(window->view().viewport(), Qt::LeftButton, {}, viewport_point(*item));
    // OK was clicked twice but only the faulty formula may give a message. A second message would
    // mean that the corrected formula was refused as well.
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, text(QStringLiteral("Msg21")));
    EXPECT_NE(r->prototype()->get_formula(), before);
    EXPECT_TRUE(r->prototype()->get_formula().endsWith(QStringLiteral("*2.6")));
}

TEST_F(SheetCommandsTest, TheConditionDialogWritesAConditionThatTheRunHonours)
{
    const auto q = fixture.build_quantitative(model());
    ASSERT_TRUE(q.proportional);
    window->scene().rebuild();
    // A reference and not a copy: the loop below reads the value that the engine has just written
    // into this attribute.
    const Attribute& input = *q.first->attribute();
    // The middle of the display range, cut to a whole number: a range from 0 to 100 gives 50. A
    // whole number reads the same when typed, stored and shown again, so the three can be compared
    // as text.
    const long long threshold = static_cast<long long>((input.display_minimum + input.display_maximum) / 2);

    RelationItem* item = window->scene().item_of(q.proportional);
    ASSERT_NE(item, nullptr);
    QMenu* menu = right_click_menu(*item);
    ASSERT_NE(menu, nullptr);
    on_next_dialog([&](QDialog& d) {
        auto& dialog = static_cast<ConditionDialog&>(d);
        // Nothing typed: refused with Msg11.
        click_button(dialog, "ok");
        EXPECT_TRUE(dialog.isVisible());
        // Entry 0 of the operator list is ">", so the stored condition is ">" followed by the
        // number, such as ">50". Equality with the threshold does not satisfy it.
        dialog.activation_operator()->setCurrentIndex(0); // ">"
        QTest::keyClicks(dialog.activation_value(), QString::number(threshold));
        click_button(dialog, "ok");
    });
    // Returns only when the dialog has closed, since the armed function answers it from within.
    // What it typed can therefore be checked at once.
    choose(*menu, QStringLiteral("Conditions"));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, text(QStringLiteral("Msg11")));
    EXPECT_EQ(q.proportional->prototype()->get_activation_condition(), QStringLiteral(">%1").arg(threshold));

    // During the run the output moves only while the input lies above it.
    Attribute& output = *q.second->attribute();
    RunEngine& engine = model().engine();
    engine.set_resolution(40);
    output.value = -12345;
    bool written_above = false;
    // One step is taken before the checks start, so whatever the first step of a run does to the
    // output is not judged by the condition.
    engine.Step();
    for (int i = 0; i < 40; ++i) {
        const double before = output.value;
        engine.Step();
        // The input is read after the step and compared with "<=", because the condition is a
        // strict ">". Up to and including the threshold the output must be exactly the value it
        // had before the step, so the doubles are compared without a tolerance.
        if (input.value <= threshold)
            EXPECT_EQ(output.value, before) << "step " << i << " input " << input.value;
        else if (output.value != before)
            written_above = true;
    }
    // Without this the loop would also pass if the output never moved at all. At least one step
    // above the threshold has to change it.
    EXPECT_TRUE(written_above);

    // Reopened, the dialog shows the condition; "Deactivation" removes it.
    on_next_dialog([&](QDialog& d) {
        auto& dialog = static_cast<ConditionDialog&>(d);
        EXPECT_EQ(dialog.activation_operator()->currentIndex(), 0);
        EXPECT_EQ(dialog.activation_value()->text(), QString::number(threshold));
        click_button(dialog, "deactivation");
    });
    // The same command as from the menu, called directly. It blocks until the function armed above
    // has clicked "deactivation".
    window->commands().condition(*q.proportional);
    EXPECT_EQ(q.proportional->prototype()->has_activation_condition(), 0);
}

TEST_F(SheetCommandsTest, ConstantsOfARelationWithoutCoefficientsGiveMsg12)
{
    Slider* y = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 40, 40);
    Slider* x = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 420, 40);
    SheetRelation* r = user_function(y, x);
    ASSERT_NE(r, nullptr);
    // Nothing is armed to answer a dialog here, so the command has to return by itself after the
    // message. The check for a modal widget below states the same rule.
    window->commands().coefficients(*r);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, text(QStringLiteral("Msg12")));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SheetCommandsTest, TheRangeDialogRefusesWhatDoesNotFitAndTakesWhatDoes)
{
    const auto q = fixture.build_quantitative(model());
    window->scene().rebuild();
    Attribute& a = *q.first->attribute();
    // The display range is set to fixed limits, so that the rows below and the "0-100" in the
    // message do not depend on the entity file.
    a.display_minimum = 0;
    a.display_maximum = 100;
    SliderItem* item = window->scene().item_of(q.first);
    ASSERT_NE(item, nullptr);
    QMenu* menu = right_click_menu(*item);
    ASSERT_NE(menu, nullptr);

    const char* refused[][3] = {{"5", "3", "3"}, {"0", "0", "0"}, {"abc", "50", "1"}, {"nan", "50", "1"},
        {"-5", "50", "1"}, {"1e9", "1e10", "1e9"}};
    on_next_dialog([&](QDialog& d) {
        auto& dialog = static_cast<AttributeRangeDialog&>(d);
        QLineEdit* fields[] = {dialog.minimum(), dialog.maximum(), dialog.start()};
        for (const auto& row : refused) {
            for (int i = 0; i < 3; ++i) {
                // Selecting first makes the typed text replace what the row before left in the
                // field, because a refused dialog stays open with its entries.
                fields[i]->selectAll();
                QTest::keyClicks(fields[i], QString::fromLatin1(row[i]));
            }
            click_button(dialog, "ok");
            EXPECT_TRUE(dialog.isVisible()) << row[0];
        }
        for (int i = 0; i < 3; ++i) {
            fields[i]->selectAll();
            QTest::keyClicks(fields[i], QString::fromLatin1(i == 0 ? "10" : i == 1 ? "50" : "20"));
        }
        click_button(dialog, "ok");
    });
    choose(*menu, QStringLiteral("Property value modification"));
    // One message for each refused row and none for the last entry: 10 to 50 with the start at 20
    // lies within 0 to 100. The size comes from the table, so a new row needs no change here.
    ASSERT_EQ(notifier.messages.size(), std::size(refused));
    EXPECT_EQ(notifier.messages[0].text, text(QStringLiteral("Msg47")) + QStringLiteral("0-100"));
    EXPECT_EQ(a.minimum, 10);
    EXPECT_EQ(a.maximum, 50);
    EXPECT_EQ(a.start, 20);
}

TEST_F(SheetCommandsTest, ZoomKeysStopAtTheirLimits)
{
    // Each press adds 0.2. The fourth one would lead to 1.8 and has to stay at 1.6, which is why
    // 1.6 stands twice.
    for (double expected : {1.2, 1.4, 1.6, 1.6}) {
        QTest::keyClick(window.get(), Qt::Key_Plus, Qt::ControlModifier);
        EXPECT_DOUBLE_EQ(window->view().zoom(), expected);
    }
    // Five presses lead from 1.6 to 0.6 by way of 1.4, 1.2, 1.0 and 0.8. The sixth must not go
    // below that.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(window.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(window->view().zoom(), 0.6);
}

TEST_F(SheetCommandsTest, CopyAndPasteTwiceAddsOneCopyAtTheOffset)
{
    const auto q = fixture.build_quantitative(model());
    window->scene().rebuild();
    ASSERT_EQ(model().objects().count(), 2);
    // The scene also holds items of other types, such as sliders. Only the objects and relations
    // are selected, by their item type.
    for (QGraphicsItem* item : window->scene().items()) {
        if (item->type() == static_cast<int>(ItemType::Object) || item->type() == static_cast<int>(ItemType::Relation))
            item->setSelected(true);
    }
    // Kept as a number before pasting, since the copy's place is measured from where the original
    // stood.
    const int x0 = model().objects().get(0)->x;
    QTest::keyClick(window->view().viewport(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(window->view().viewport(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(window->view().viewport(), Qt::Key_V, Qt::ControlModifier);
    // Two objects and one relation, pasted once, make four and two. If the second Ctrl+V also
    // pasted, there would be six objects.
    EXPECT_EQ(model().objects().count(), 4);
    EXPECT_EQ(model().relations().count(), 2);
    EXPECT_EQ(model().objects().get(2)->x, x0 + 155);
    SheetRelation* copy = model().relations().get(1);
    // Counting alone would not show a copied relation that is still tied to the first objects. Its
    // input has to be the slider of the copied object, index 2, that stands for the same attribute
    // as the original input.
    EXPECT_EQ(copy->slider_in_role(MemberRole::Input),
        model().objects().get(2)->sliders().find_by_attribute(q.first->attribute_index()));
    EXPECT_NE(window->scene().item_of(copy), nullptr);
}

// The band's menu copies what the band selected; the empty sheet's menu
// then offers Paste, once.
TEST_F(SheetCommandsTest, TheBandsCopyIsPastedFromTheSheetsMenu)
{
    const auto q = fixture.build_quantitative(model());
    window->scene().rebuild();
    ASSERT_EQ(model().objects().count(), 2);
    ASSERT_EQ(model().relations().count(), 1);
    const int x0 = model().objects().get(0)->x;
    const int y0 = model().objects().get(0)->y;

    QWidget* sheet = window->view().viewport();
    // Grows to the smallest rectangle around the relation and the objects. The band, the scrolling
    // and the later click on the empty sheet are measured from it.
    QRectF all = window->scene().item_of(q.proportional)->sceneBoundingRect();
    for (int i = 0; i < model().objects().count(); ++i)
        all |= window->scene().item_of(model().objects().get(i))->sceneBoundingRect();
    // The scrolling comes before the points are mapped: mapFromScene() gives viewport positions
    // for the current scroll state, so points taken earlier would be off afterwards.
    window->view().centerOn(all.center());
    // The band starts 15 units outside the model, so the press lands on the empty sheet. On an
    // item the same press would begin something other than a band.
    const QPoint from = window->view().mapFromScene(all.topLeft() - QPointF(15, 15));
    const QPoint to = window->view().mapFromScene(all.bottomRight() + QPointF(15, 15));
    ASSERT_TRUE(sheet->rect().contains(from) && sheet->rect().contains(to))
        << "the model lies in the view " << from.x() << "," << from.y() << " " << to.x() << "," << to.y() << " "
        << sheet->width() << "x" << sheet->height();
    QTest::mousePress(sheet, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 4; ++i) {
        // Four equal parts of the way: for a distance of 400 the moves reach 100, 200, 300 and
        // 400, so the last one lies exactly on `to`.
        const QPoint p = from + (to - from) * i / 4;
        // The event is built by hand because a drag needs two different facts: no button changed
        // in this move, but the left one is still held. With no held button the move would look
        // like a hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(sheet->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(sheet, &move);
    }
    QTest::mouseRelease(sheet, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(window->scene().selected_objects().size(), 2u);
    QMenu* band = window->scene().open_menu();
    ASSERT_NE(band, nullptr);
    ASSERT_EQ(band->objectName(), QStringLiteral("SelectionMenu"));
    choose(*band, QStringLiteral("Copy"));
    EXPECT_EQ(model().objects().count(), 2) << "a copy adds nothing yet";

    // A right click on the empty sheet below the model: Paste comes first.
    const QPoint empty = window->view().mapFromScene(all.bottomRight() + QPointF(60, 60));
    // Used twice on the same spot, once with something to paste and once after the paste, so the
    // two menus differ only by the state of the clipboard.
    const auto right_click = [&] {
        QContextMenuEvent right(QContextMenuEvent::Mouse, empty, sheet->mapToGlobal(empty));
        QApplication::sendEvent(sheet, &right);
        return window->scene().open_menu();
    };
    QMenu* menu = right_click();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->objectName(), QStringLiteral("BackgroundMenu"));
    // first() may not be called on an empty list, so this has to be a fatal check.
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().first()->objectName(), QStringLiteral("Paste"));
    choose(*menu, QStringLiteral("Paste"));

    ASSERT_EQ(model().objects().count(), 4);
    ASSERT_EQ(model().relations().count(), 2);
    EXPECT_EQ(model().objects().get(2)->x, x0 + 155);
    EXPECT_EQ(model().objects().get(2)->y, y0 + 155);
    SheetRelation* copy = model().relations().get(1);
    EXPECT_EQ(copy->slider_in_role(MemberRole::Input),
        model().objects().get(2)->sliders().find_by_attribute(q.first->attribute_index()))
        << "the copy relates the copied sliders";
    EXPECT_NE(window->scene().item_of(copy), nullptr);

    // The clipboard is spent: the sheet's menu no longer offers Paste.
    menu = right_click();
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions())
        EXPECT_NE(a->objectName(), QStringLiteral("Paste"));
    // An open popup takes the mouse and keyboard input, so the menu is closed before the test
    // ends.
    menu->close();
}

TEST_F(SheetCommandsTest, DeleteTakesTheSelectionAndNeverClearsTheModel)
{
    fixture.build_quantitative(model());
    window->scene().rebuild();
    ASSERT_EQ(model().objects().count(), 2);
    ASSERT_EQ(model().relations().count(), 1);
    ObjectItem* first = window->scene().item_of(model().objects().get(0));
    ASSERT_NE(first, nullptr);
    QWidget* sheet = window->view().viewport();
    // The selection is made with a real click on the object, because the keys below act on what
    // the user selected on the sheet.
    QTest::mouseClick(sheet, Qt::LeftButton, {}, viewport_point(*first));
    ASSERT_TRUE(first->isSelected());

    // The selected object goes, with the relation that used its sliders; the
    // other object stays and the step can be undone.
    QTest::keyClick(sheet, Qt::Key_Delete);
    // The relation was not selected. It goes because one of the sliders it relates belongs to the
    // deleted object, and one Ctrl+Z has to bring both back together.
    EXPECT_EQ(model().objects().count(), 1);
    EXPECT_EQ(model().relations().count(), 0);
    QTest::keyClick(sheet, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(model().objects().count(), 2);
    EXPECT_EQ(model().relations().count(), 1);

    // With nothing selected Delete does nothing: no question, no loss.
    window->scene().clearSelection();
    // The number of messages is compared and not required to be zero, so a message from an earlier
    // step of the test would not be taken for a question here.
    const std::size_t before = notifier.messages.size();
    QTest::keyClick(sheet, Qt::Key_Delete);
    EXPECT_EQ(notifier.messages.size(), before);
    EXPECT_EQ(model().objects().count(), 2);
    EXPECT_EQ(model().relations().count(), 1);
}

TEST_F(SheetCommandsTest, CornerMenuCommandsReachTheSheetCommands)
{
    fixture.build_quantitative(model());
    window->scene().rebuild();
    // The corner menu's Copy of one object, then Ctrl+V: one more object.
    emit window->scene().object_action(SheetAction::Copy, model().objects().get(0));
    // The signal names one object only, so the relation is not part of the copy: the objects go
    // from two to three and the relations stay at one.
    QTest::keyClick(window->view().viewport(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(model().objects().count(), 3);
    EXPECT_EQ(model().relations().count(), 1);
}

TEST_F(SheetCommandsTest, ThePictureExportsReadBackAndAFolderThatCannotBeWrittenIsRefused)
{
    fixture.build_quantitative(model());
    window->scene().rebuild();
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("sheet.png"));
    const QString svg = dir.filePath(QStringLiteral("sheet.svg"));
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    // The three calls differ in nothing but the file extension, so it is the extension that
    // selects the format. Each result is then read by another program or class than the one that
    // wrote it.
    for (const QString& path : {png, svg, pdf})
        EXPECT_TRUE(window->commands().export_picture(path).ok()) << path.toStdString();
    QImageReader reader(png);
    EXPECT_TRUE(reader.canRead());
    // A picture can be readable and still show next to nothing. The lower bound on the width rules
    // out an empty or tiny one.
    EXPECT_GT(reader.size().width(), 200);
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(10000));
    EXPECT_EQ(info.exitCode(), 0);
    // The line break in the pattern is needed: without it "Pages: 1" would also match the
    // beginning of "Pages: 12".
    EXPECT_TRUE(
        QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));

    // A folder that is a file cannot be written, whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Status refused = window->commands().export_picture(blocker.fileName() + QStringLiteral("/sheet.png"));
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.message().startsWith(text(QStringLiteral("File not written"))));
}

TEST_F(SheetCommandsTest, PrintingPutsTheSheetOnOnePage)
{
    fixture.build_quantitative(model());
    window->scene().rebuild();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    // The printer writes a PDF file, which takes the place of paper: pdfinfo can then count the
    // pages that were printed.
    window->commands().print_to(printer);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {printer.outputFileName()});
    ASSERT_TRUE(info.waitForFinished(10000));
    const QByteArray out = info.readAllStandardOutput();
    EXPECT_TRUE(QString::fromUtf8(out).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
        << out.toStdString();
    EXPECT_TRUE(out.contains("(Print Model)")) << out.toStdString();
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(SheetCommandsTest, ABackgroundThatIsNoPictureIsRefusedAndTheSheetStays)
{
    QTemporaryDir dir;
    QFile text_file(dir.filePath(QStringLiteral("notes.bmp")));
    ASSERT_TRUE(text_file.open(QIODevice::WriteOnly));
    text_file.write("this is not a picture");
    text_file.close();
    QFile damaged(dir.filePath(QStringLiteral("damaged.png")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The length 8 is given because the data is a block of bytes and not text. The file begins as
    // a PNG does, so it is recognised as one, and the hundred bytes that follow are no valid
    // picture data.
    damaged.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, '\x01'));
    damaged.close();
    QImage good(40, 30, QImage::Format_RGB32);
    good.fill(Qt::red);
    ASSERT_TRUE(good.save(dir.filePath(QStringLiteral("good.png"))));
    // A valid picture that is refused for its width. At one bit per pixel 9000 by 10 takes only
    // about 11 KB, so the test stays small. fill() is needed because a new QImage holds undefined
    // pixels.
    QImage huge(9000, 10, QImage::Format_Mono);
    huge.fill(0);
    ASSERT_TRUE(huge.save(dir.filePath(QStringLiteral("huge.png"))));

    SheetCommands& commands = window->commands();
    ASSERT_TRUE(commands.set_background(dir.filePath(QStringLiteral("good.png"))).ok());
    // The good picture was set before this loop, so a refusal has something to spoil. After the
    // four failures the background must still be the good one.
    for (const char* name : {"notes.bmp", "damaged.png", "huge.png", "missing.png"})
        EXPECT_FALSE(commands.set_background(dir.filePath(QString::fromLatin1(name))).ok()) << name;
    EXPECT_EQ(commands.background_path(), dir.filePath(QStringLiteral("good.png")));
}

} // namespace
} // namespace tessary

namespace tessary {
namespace {

// Asks the system for a port by listening on port 0. The probe closes on return, so the number is
// free at that moment but not reserved. When listening fails, serverPort() gives 0.
quint16 free_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A stranger took the graph program's port first: it learns no token and
// no data, and the user is told that the graph program could not be reached.
TEST(GraphChoiceWithGrapher, AStrangerOnTheGraphPortGetsNoTokenAndTheUserIsTold)
{
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    // The variable is set before the window is created and points at the port that is already
    // taken. The system chose the number, so the test does not clash with a graph program running
    // on the same machine.
    qputenv("TESSARY_PORT_GRAPHER", QByteArray::number(squatter.serverPort()));
    for (const char* name : {"TESSARY_PORT_SERVER", "TESSARY_PORT_EDITOR"})
        qputenv(name, QByteArray::number(free_port()));
    QByteArray heard;
    std::vector<QTcpSocket*> callers;
    QObject::connect(&squatter, &QTcpServer::newConnection, [&] {
        // One newConnection signal can stand for more than one waiting connection, so the queue is
        // emptied in a loop. Whatever a caller sends is added to `heard`, which the checks at the
        // end search.
        while (QTcpSocket* caller = squatter.nextPendingConnection()) {
            callers.push_back(caller);
            QObject::connect(caller, &QTcpSocket::readyRead, [&heard, caller] { heard += caller->readAll(); });
        }
    });
    testing::SheetFixture fixture;
    RecordingNotifier notifier;
    ModelWindowOptions options = testing::window_options(fixture.data_folder());
    options.grapher_program = QStringLiteral(TESSARY_PROGRAM_DIR "/grapher");
    auto window = std::make_unique<ModelWindow>(fixture.palettes, notifier, options);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto q = fixture.build_quantitative(window->model());
    window->scene().rebuild();

    window->action(QStringLiteral("graph1"))->trigger();
    // The dialog does not block the window. It stays open while the sliders on the sheet are
    // clicked, and the clicks fill its list.
    GraphChoiceDialog* choice = window->commands().graph_choice();
    ASSERT_NE(choice, nullptr);
    for (Slider* slider : {q.first, q.second}) {
        SliderItem* item = window->scene().item_of(slider);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(window->view().viewport(), Qt::LeftButton, {},
            window->view().mapFromScene(item->sceneBoundingRect().center()));
    }
    click_button(*choice, "ok");
    const QString told = text(QStringLiteral("ModelWindow"), QStringLiteral("Graph program unreachable"));
    // Waits in steps of 50 ms for at most 15 seconds and stops at the first message. qWait runs
    // the event loop, without which neither the link nor the listening socket would make progress.
    for (int i = 0; i < 300 && notifier.messages.empty(); ++i)
        QTest::qWait(50);
    // Fatal, because the next line calls back(), which may not be used on an empty list.
    ASSERT_FALSE(notifier.messages.empty());
    EXPECT_EQ(notifier.messages.back().text, told);
    ASSERT_NE(window->grapher(), nullptr);
    // The link has to be at rest before `heard` is judged, otherwise the test could pass before
    // the data was sent. The extra 100 ms let bytes still on their way arrive.
    window->grapher()->link().wait_until_idle(5000);
    QTest::qWait(100);
    // The token has to be there first: a search for an empty one would say nothing about what was
    // sent.
    const QByteArray token = window->grapher()->link().options().token;
    ASSERT_FALSE(token.isEmpty());
    EXPECT_FALSE(heard.contains(token)) << heard.toStdString();
    // At most one complete line may have gone out. A second line would mean that the window went
    // on talking to a partner that had not proved itself.
    EXPECT_LE(heard.count('\n'), 1) << "nothing but a challenge: " << heard.toStdString();
    // Environment variables belong to the whole process, so they are taken away before later tests
    // in the same program create their windows.
    for (const char* name : {"TESSARY_PORT_SERVER", "TESSARY_PORT_GRAPHER", "TESSARY_PORT_EDITOR"})
        qunsetenv(name);
}

TEST(GraphChoiceWithGrapher, TwoClickedSlidersReachTheGraphProgram)
{
    for (const char* name : {"TESSARY_PORT_SERVER", "TESSARY_PORT_GRAPHER", "TESSARY_PORT_EDITOR"})
        qputenv(name, QByteArray::number(free_port()));
    testing::SheetFixture fixture;
    RecordingNotifier notifier;
    ModelWindowOptions options = testing::window_options(fixture.data_folder());
    options.grapher_program = QStringLiteral(TESSARY_PROGRAM_DIR "/grapher");
    auto window = std::make_unique<ModelWindow>(fixture.palettes, notifier, options);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto q = fixture.build_quantitative(window->model());
    window->scene().rebuild();

    window->action(QStringLiteral("graph1"))->trigger();
    GraphChoiceDialog* choice = window->commands().graph_choice();
    ASSERT_NE(choice, nullptr);
    // While a choice is open the second graph command is locked. The OK below has to free it
    // again, which is checked right after the click.
    EXPECT_FALSE(window->action(QStringLiteral("graph2"))->isEnabled());
    const auto click_slider = [&](Slider* slider) {
        SliderItem* item = window->scene().item_of(slider);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(window->view().viewport(), Qt::LeftButton, {},
            window->view().mapFromScene(item->sceneBoundingRect().center()));
    };
    // The first slider is clicked twice on purpose: the list must hold it once, so three clicks
    // give two entries.
    click_slider(q.first);
    click_slider(q.first);
    click_slider(q.second);
    ASSERT_EQ(choice->list()->count(), 2);
    click_button(*choice, "ok");
    EXPECT_TRUE(window->action(QStringLiteral("graph2"))->isEnabled());

    ASSERT_NE(window->grapher(), nullptr);
    // The registry keeps a record of what the window asked for, at once, and the companion window
    // only when the graph program has answered. That is why the record is checked directly and the
    // window is waited for, up to 10 seconds.
    GraphRegistry& registry = window->grapher()->registry();
    ASSERT_EQ(registry.records().size(), 1u);
    EXPECT_EQ(registry.records()[0]->count(), 2);
    // The graph program answers with the window it opened.
    for (int i = 0; i < 200 && registry.companion_windows().empty(); ++i)
        QTest::qWait(50);
    EXPECT_FALSE(registry.companion_windows().empty());
    EXPECT_TRUE(notifier.messages.empty());

    // A few steps of a run; the worksheet plots what the window showed.
    window->run().play();
    // Six ticks are driven by hand, so the length of the run does not depend on timers. At least
    // three rows have to result, which leaves room for ticks that store none.
    for (int i = 0; i < 6; ++i)
        window->run().tick();
    window->run().stop_run();
    ASSERT_EQ(window->commands().run_trace().graphs().size(), 1u);
    EXPECT_GE(window->commands().run_trace().graphs()[0].rows.size(), 3u);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("worksheet.pdf"));
    ASSERT_TRUE(window->commands().export_worksheet(path).ok());
    const QString words = pdf_text(path);
    EXPECT_TRUE(words.contains(text(QStringLiteral("Worksheet graph")) + QStringLiteral(" 1"))) << words.toStdString();
    // pdf_text() has folded blanks and line breaks, so the legend has to be folded in the same way
    // before it is searched.
    for (const QString& legend : registry.records()[0]->legends)
        EXPECT_TRUE(words.contains(legend.simplified())) << legend.toStdString();
}

} // namespace
} // namespace tessary

namespace tessary {
namespace {

TEST(Autosave, AChangeIsWrittenToTheRecoveryCopyAndOfferedAtTheNextStart)
{
    testing::SheetFixture fixture;
    QTemporaryDir recovery;
    ModelWindowOptions options = testing::window_options(fixture.data_folder());
    // The folder does not exist yet. The window has to make it when the first copy is written.
    options.recovery_folder = recovery.filePath(QStringLiteral("pupil"));
    options.autosave_delay_ms = 50;
    RecordingNotifier notifier;
    {
        ModelWindow window(fixture.palettes, notifier, options);
        EXPECT_FALSE(window.offer_recovery());
        const auto q = fixture.build_quantitative(window.model());
        window.scene().rebuild();
        // Autosave is triggered by the command. Building the model through model() alone is not
        // relied on for that.
        window.commands().toggle_values(*q.first); // a change by a command
        // Up to 100 waits of 20 ms, two seconds for a delay of 50 ms. The loop ends as soon as the
        // file is there, and the ASSERT after it reports a copy that never came.
        for (int i = 0; i < 100 && !QFileInfo::exists(window.recovery_path()); ++i)
            QTest::qWait(20);
        ASSERT_TRUE(QFileInfo::exists(window.recovery_path()));
        // The window goes without a save, as in a crash.
    }
    {
        notifier.answers = {Notifier::Answer::No};
        ModelWindow declined(fixture.palettes, notifier, options);
        // Kept for the answer below: a "No" removes it, so copy it first.
        QFile::copy(declined.recovery_path(), recovery.filePath(QStringLiteral("kept.mdl")));
        EXPECT_FALSE(declined.offer_recovery());
        EXPECT_FALSE(QFileInfo::exists(declined.recovery_path()));
        // Puts the copy back for the "Yes" case. QFile::copy does not overwrite, so this works
        // only because the "No" has just removed the file, as the line above checks.
        QFile::copy(recovery.filePath(QStringLiteral("kept.mdl")), declined.recovery_path());
    }
    notifier.answers = {Notifier::Answer::Yes};
    ModelWindow restored(fixture.palettes, notifier, options);
    ASSERT_TRUE(restored.offer_recovery());
    EXPECT_EQ(restored.model().objects().count(), 2);
    EXPECT_EQ(restored.model().relations().count(), 1);
    // The restored model belongs to no file. Otherwise the recovery copy itself would have become
    // the model's own file.
    EXPECT_TRUE(restored.model_path().isEmpty());
    EXPECT_EQ(notifier.messages.back().text, text(QStringLiteral("Restore recovery copy")));

    // A save drops the copy.
    EXPECT_TRUE(restored.save_to(recovery.filePath(QStringLiteral("saved.mdl"))));
    EXPECT_FALSE(QFileInfo::exists(restored.recovery_path()));
}

TEST(Autosave, ARestoredCopyKeepsItsTitleAndShowsItIsNotSaved)
{
    testing::SheetFixture fixture;
    QTemporaryDir recovery;
    ModelWindowOptions options = testing::window_options(fixture.data_folder());
    options.recovery_folder = recovery.filePath(QStringLiteral("pupil"));
    options.autosave_delay_ms = 50;
    RecordingNotifier notifier;
    {
        ModelWindow window(fixture.palettes, notifier, options);
        const auto q = fixture.build_quantitative(window.model());
        window.scene().rebuild();
        ASSERT_TRUE(window.save_to(recovery.filePath(QStringLiteral("Falling stone.mdl"))));
        // The change has to come after the save: the window then has a title and an unsaved
        // change, and both must survive in the copy.
        window.commands().toggle_values(*q.first); // changed after the save
        for (int i = 0; i < 100 && !QFileInfo::exists(window.recovery_path()); ++i)
            QTest::qWait(20);
        ASSERT_TRUE(QFileInfo::exists(window.recovery_path()));
    }
    notifier.answers = {Notifier::Answer::Yes};
    ModelWindow restored(fixture.palettes, notifier, options);
    ASSERT_TRUE(restored.offer_recovery());
    // The title returns but the path does not. The star in the title below tells the user that the
    // restored state is not in the saved file.
    EXPECT_TRUE(restored.model_path().isEmpty());
    EXPECT_TRUE(restored.windowTitle().endsWith(QStringLiteral("Falling stone *")))
        << restored.windowTitle().toStdString();
}

} // namespace
} // namespace tessary

namespace tessary {
namespace {

// In a shared folder another user may plant a link where the copy goes:
// the open model must not follow it, and a copy written is its owner's only.
TEST(Autosave, ALinkOnTheWayIsNotFollowedAndTheCopyIsTheOwnersOnly)
{
    testing::SheetFixture fixture;
    QTemporaryDir base;
    const QString stolen = base.filePath(QStringLiteral("stolen"));
    ASSERT_TRUE(QDir().mkpath(stolen));
    ASSERT_TRUE(QDir().mkpath(base.filePath(QStringLiteral("elsewhere"))));
    // One place where a link is planted: `link` is the path that autosave will meet on its way,
    // `target` the place that must stay empty.
    struct Case {
        const char* what;
        QString link;
        QString target;
    };
    const Case cases[] = {
        {"the user's folder", base.filePath(QStringLiteral("recovery/teachers-teacher")), stolen},
        {"the recovery folder", base.filePath(QStringLiteral("recovery")), base.filePath(QStringLiteral("elsewhere"))},
        {"the copy itself", base.filePath(QStringLiteral("recovery/teachers-teacher/recovery.mdl")),
            stolen + QStringLiteral("/recovery.mdl")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no recovery folder. A link or a plain file of that name is not
        // taken away by removing a folder's contents, so the next line removes it as a file.
        QDir(base.filePath(QStringLiteral("recovery"))).removeRecursively();
        QFile::remove(base.filePath(QStringLiteral("recovery")));
        // Makes only the folders above the link. For the first case that is "recovery", for the
        // second the temporary folder itself, for the third the user's folder, so that the link is
        // the last part of its path.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.link).absolutePath()));
        // Has to succeed, or the case would test an ordinary folder. The target of the third link
        // does not exist yet: writing through that link would create the file in `stolen`.
        ASSERT_TRUE(QFile::link(c.target, c.link));
        ModelWindowOptions options = testing::window_options(fixture.data_folder());
        options.recovery_folder = base.filePath(QStringLiteral("recovery/teachers-teacher"));
        options.autosave_delay_ms = 20;
        RecordingNotifier notifier;
        ModelWindow window(fixture.palettes, notifier, options);
        const auto q = fixture.build_quantitative(window.model());
        window.scene().rebuild();
        window.commands().toggle_values(*q.first);
        const QString refused = text(QStringLiteral("Recovery copy not written"));
        for (int i = 0; i < 100 && window.statusBar()->currentMessage() != refused; ++i)
            QTest::qWait(20);
        EXPECT_EQ(window.statusBar()->currentMessage(), refused);
        // The refusal in the status line is not enough. The targets are looked at as well, since a
        // file could have been written before the refusal was shown.
        EXPECT_TRUE(QDir(stolen).isEmpty()) << QDir(stolen).entryList().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(QDir(base.filePath(QStringLiteral("elsewhere"))).isEmpty());
        EXPECT_TRUE(window.modified());
        // The link goes before the next case clears the folder, so that the clearing meets plain
        // folders only.
        QFile::remove(c.link);
    }

    QDir(base.filePath(QStringLiteral("recovery"))).removeRecursively();
    ModelWindowOptions options = testing::window_options(fixture.data_folder());
    options.recovery_folder = base.filePath(QStringLiteral("recovery/teachers-teacher"));
    options.autosave_delay_ms = 20;
    RecordingNotifier notifier;
    ModelWindow window(fixture.palettes, notifier, options);
    const auto q = fixture.build_quantitative(window.model());
    window.scene().rebuild();
    window.commands().toggle_values(*q.first);
    for (int i = 0; i < 100 && !QFileInfo::exists(window.recovery_path()); ++i)
        QTest::qWait(20);
    ASSERT_TRUE(QFileInfo::exists(window.recovery_path()));
    const auto owner_file = QFile::ReadOwner | QFile::WriteOwner;
    // On Unix Qt reports the rights of the owner and those of the current user as separate flags.
    // The user flags are masked out, and what is left has to be read and write for the owner
    // alone, which is mode 0600. A group or other bit makes the two sides differ.
    EXPECT_EQ(QFileInfo(window.recovery_path()).permissions() & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser),
        owner_file);
    // The folder is compared with an empty set after masking the six group and other bits: mode
    // 0700 passes and 0755 does not. The owner's own bits are not looked at.
    EXPECT_EQ(QFileInfo(options.recovery_folder).permissions()
            & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                | QFile::ExeOther),
        QFile::Permissions());
}

TEST(Autosave, AFullDiskIsShownInTheStatusLineAndTheModelStaysModified)
{
    testing::SheetFixture fixture;
    QTemporaryDir recovery;
    ModelWindowOptions options = testing::window_options(fixture.data_folder());
    options.recovery_folder = recovery.filePath(QStringLiteral("pupil"));
    options.autosave_delay_ms = 30;
    RecordingNotifier notifier;
    ModelWindow window(fixture.palettes, notifier, options);
    const auto q = fixture.build_quantitative(window.model());
    window.scene().rebuild();
    // The folder is made beforehand, so the limit set below meets the writing of the copy and
    // nothing before it.
    ASSERT_TRUE(QDir().mkpath(options.recovery_folder));

    // Files may not grow past 600 bytes while the copy is written, as on a
    // full disk.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered. The hard one stays as it was, since an ordinary process
    // could not raise it again and the limit could not be taken back.
    rlimit small = saved;
    small.rlim_cur = 600;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The change is made through the dialog while the limit is in force, so the autosave that
    // follows has to meet it.
    with_dialog([&] { window.commands().constants(*q.proportional); },
        [](QDialog& dialog) {
            auto* first = dialog.findChild<QLineEdit*>(QStringLiteral("value1"));
            ASSERT_NE(first, nullptr);
            first->setText(QStringLiteral("7"));
            click_button(dialog, "ok");
        });
    const QString refused = text(QStringLiteral("Recovery copy not written"));
    for (int i = 0; i < 100 && window.statusBar()->currentMessage() != refused; ++i)
        QTest::qWait(20);
    // The limit and the signal handler hold for the whole process, so they are put back before the
    // checks and before anything else writes a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(window.statusBar()->currentMessage(), refused);
    // A copy cut off at 600 bytes must not be left behind: the next start would offer it as if it
    // were whole.
    EXPECT_FALSE(QFileInfo::exists(window.recovery_path()));
    EXPECT_TRUE(window.modified());
    EXPECT_TRUE(notifier.messages.empty()) << "no message box interrupts the pupil";
    EXPECT_EQ(window.model().objects().count(), 2);

    // With room again the next change is kept.
    window.commands().toggle_values(*q.second);
    // A failed copy must not switch autosave off. The change made after the limit was lifted has
    // to be written like the first one.
    for (int i = 0; i < 100 && !QFileInfo::exists(window.recovery_path()); ++i)
        QTest::qWait(20);
    EXPECT_TRUE(QFileInfo::exists(window.recovery_path()));
}

} // namespace
} // namespace tessary

namespace tessary {
namespace {

// Used by the child and by the test that kills it, so the two agree on the folder where the copy
// is written and looked for.
ModelWindowOptions crash_options(testing::SheetFixture& fixture, const QString& folder)
{
    ModelWindowOptions options = testing::window_options(fixture.data_folder());
    options.recovery_folder = folder;
    options.autosave_delay_ms = 100;
    return options;
}

// The child of the crash test: changes a model and waits to be killed.
TEST(AutosaveCrashChild, ChangesAModelAndWaits)
{
    const QString folder = qEnvironmentVariable("TESSARY_CRASH_CHILD_FOLDER");
    // In an ordinary run of the test program the variable is not set and the test skips itself.
    // Only the test below starts it with a folder.
    if (folder.isEmpty())
        GTEST_SKIP() << "run by the crash test only";
    testing::SheetFixture fixture;
    RecordingNotifier notifier;
    ModelWindow window(fixture.palettes, notifier, crash_options(fixture, folder));
    // The model names its entities by their place in this data folder.
    QDir().mkpath(folder);
    // The child's data folder is noted in a file, because the parent cannot ask the child for it
    // after the kill.
    QFile place(QDir(folder).filePath(QStringLiteral("data_folder.txt")));
    ASSERT_TRUE(place.open(QIODevice::WriteOnly));
    place.write(fixture.data_folder().toUtf8());
    place.close();
    const auto q = fixture.build_quantitative(window.model());
    window.scene().rebuild();
    window.commands().toggle_values(*q.second);
    // qWait runs the event loop, so the autosave timer can fire while the child waits. The time is
    // limited to a minute: a child that nobody kills still ends.
    QTest::qWait(60000);
}

TEST(AutosaveCrash, AKilledProgramLeavesARecoveryCopyThatRestoresTheModel)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("pupil"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESSARY_CRASH_CHILD_FOLDER"), folder);
    // The child opens its window without a screen, whatever platform the parent runs on.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    // The child is this same test program, narrowed by the filter to the one test that changes a
    // model and waits.
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=AutosaveCrashChild.ChangesAModelAndWaits")});
    ASSERT_TRUE(child.waitForStarted(10000));
    const QString copy = QDir(folder).filePath(QStringLiteral("recovery.mdl"));
    for (int i = 0; i < 300 && !QFileInfo::exists(copy); ++i)
        QTest::qWait(50);
    QTest::qWait(300); // after the autosave delay
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    // SIGKILL cannot be caught, so no destructor and no closing of the window ran in the child.
    // CrashExit confirms that it did not end by itself first.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(QFileInfo::exists(copy));

    // The child's data folder outlives it (nothing cleans up after a kill):
    // the next start finds the model's entities there, as the program would.
    QFile place(QDir(folder).filePath(QStringLiteral("data_folder.txt")));
    ASSERT_TRUE(place.open(QIODevice::ReadOnly));
    const QString child_data = QString::fromUtf8(place.readAll());
    ASSERT_FALSE(child_data.isEmpty());
    testing::SheetFixture fixture;
    RecordingNotifier notifier;
    Palettes palettes;
    // The palettes are loaded from the child's data folder and not taken from the fixture, whose
    // folder is another one. The copy refers to its entities by their place, and those places
    // exist only under the child's folder.
    palettes.load(QStringLiteral(TESSARY_PROGRAM_DIR "/objects"), child_data);
    notifier.answers = {Notifier::Answer::Yes};
    ModelWindowOptions options = crash_options(fixture, folder);
    // The window has to use the same folder as the palettes, so the fixture's folder that
    // crash_options() filled in is replaced.
    options.data_folder = child_data;
    ModelWindow window(palettes, notifier, options);
    ASSERT_TRUE(window.offer_recovery()) << notifier.messages.back().text.toStdString();
    ASSERT_EQ(window.model().objects().count(), 2);
    EXPECT_EQ(window.model().relations().count(), 1);
    // The change made before the crash is there.
    const Slider* shown = window.model().objects().get(1)->sliders().get(0);
    ASSERT_NE(shown, nullptr);
    // The child toggled the values of the second slider. That the flag is set here shows that the
    // copy was written after the command and not before it.
    EXPECT_TRUE(shown->show_values);
    // Removes the folder above the child's data folder, which the killed child could not do
    // itself. This comes last, as the window and the palettes were using it.
    QDir(QFileInfo(child_data).path()).removeRecursively();
}

// Hovers the corner button of a sheet item and clicks "Delete" in the
// corner menu that opens.
void delete_from_corner(ModelWindow& window, const QRectF& picture)
{
    QWidget* viewport = window.view().viewport();
    // The pointer moves with no button down, as a hover does.
    for (const QPointF at : {picture.center(), QPointF(picture.right() - 4, picture.top() + 5)}) {
        // Two moves are sent: first to the middle of the picture, as a pointer arriving over the
        // item, then to the button, 4 units in from the right edge and 5 below the top.
        const QPoint pos = window.view().mapFromScene(at);
        QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(viewport->mapToGlobal(pos)), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QMenu* menu = window.scene().open_menu();
    // Collected only for the failure message: it lists the types of the items under the button,
    // counted from UserType so that the numbers stay small.
    QString under;
    for (QGraphicsItem* item : window.scene().items(QPointF(picture.right() - 4, picture.top() + 5)))
        under += QString::number(item->type() - QGraphicsItem::UserType) + QLatin1Char(' ');
    ASSERT_NE(menu, nullptr) << "items under the corner: " << under.toStdString() << " rect " << picture.x() << ","
                             << picture.y() << " " << picture.width() << "x" << picture.height();
    QAction* erase = menu->findChild<QAction*>(QStringLiteral("Delete"));
    if (erase == nullptr) {
        // findChild() sees only actions that the menu owns. actions() also lists those that belong
        // to another object, so this second search finds an entry that was merely added.
        for (QAction* a : menu->actions()) {
            if (a->objectName() == QLatin1String("Delete"))
                erase = a;
        }
    }
    ASSERT_NE(erase, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(erase).center());
    // The menu posts its command; it runs once the menu has closed.
    QCoreApplication::processEvents();
}

// Waits up to one second, 100 times 10 ms, for the question to go away and tells whether it did.
// The wait is needed because the box is closed by way of the event loop and not within the click.
bool question_closed(ModelWindow& window)
{
    for (int i = 0; i < 100 && window.commands().delete_question() != nullptr; ++i)
        QTest::qWait(10);
    return window.commands().delete_question() == nullptr;
}

// Gives the open question once it is on screen. Null means either that nothing was asked or that
// the box did not show in time, so callers assert on it before they click.
QMessageBox* open_question(ModelWindow& window)
{
    QMessageBox* box = window.commands().delete_question();
    if (box != nullptr && !QTest::qWaitForWindowExposed(box))
        return nullptr;
    return box;
}

TEST_F(SheetCommandsTest, DeletingFromACornerAsksFirstAndNewOrOpenWaitForTheAnswer)
{
    const auto q = fixture.build_quantitative(model());
    ASSERT_TRUE(q.proportional);
    window->scene().rebuild();
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("other.mdl"));
    // The saved file serves twice: it is what Open is refused for while the question stands, and
    // what Open loads at the end.
    ASSERT_TRUE(window->save_to(saved));

    // The relation's corner: "Msg64"; while it is open New and Open are refused.
    delete_from_corner(*window, window->scene().item_of(q.proportional)->sceneBoundingRect());
    // The question does not block the window. That is why New and Open can be triggered behind it
    // and need a refusal of their own.
    QMessageBox* box = open_question(*window);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), text(QStringLiteral("Msg64")));
    EXPECT_EQ(box->windowTitle(), text(QStringLiteral("Warning")));
    const QString refusal = text(QStringLiteral(
        "A confirmation dialog box about a relation remains unanswered. Please close this dialog box to continue."));
    window->action(QStringLiteral("new"))->trigger();
    EXPECT_FALSE(window->open_file(saved)); // as a second start hands a file over
    // Two attempts, two messages: New through its action and Open through open_file(), both with
    // the same text. The counts below show that neither touched the model.
    ASSERT_EQ(notifier.messages.size(), 2u);
    for (const auto& m : notifier.messages)
        EXPECT_EQ(m.text, refusal);
    EXPECT_EQ(model().objects().count(), 2);
    EXPECT_EQ(model().relations().count(), 1);

    // No keeps the relation.
    click_button(*box, "no");
    EXPECT_TRUE(question_closed(*window));
    EXPECT_EQ(model().relations().count(), 1);

    // Yes deletes it, as one undo step.
    delete_from_corner(*window, window->scene().item_of(q.proportional)->sceneBoundingRect());
    // The first box was answered and is gone, so the pointer has to be fetched anew for the second
    // question.
    box = open_question(*window);
    ASSERT_NE(box, nullptr);
    click_button(*box, "yes");
    EXPECT_TRUE(question_closed(*window));
    EXPECT_EQ(model().relations().count(), 0);
    EXPECT_EQ(model().objects().count(), 2);
    // One undo is enough to bring the relation back, although the deletion went through a question
    // in between.
    window->scene().undo_stack().undo();
    EXPECT_EQ(model().relations().count(), 1);

    // An entity's corner: "Msg63"; Yes takes its relations with it.
    window->scene().rebuild();
    SheetObject* car = model().objects().get(0);
    // For an object the corner is that of its picture and not of its whole bounding rectangle,
    // which is used for relations. The wrong rectangle would put the pointer beside the button.
    delete_from_corner(*window, window->scene().item_of(car)->picture_rect());
    box = open_question(*window);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), text(QStringLiteral("Msg63")));
    click_button(*box, "yes");
    EXPECT_TRUE(question_closed(*window));
    EXPECT_EQ(model().objects().count(), 1);
    EXPECT_EQ(model().relations().count(), 0);

    // Once answered, Open works again.
    notifier.messages.clear();
    // The file was saved before the deletions, so opening it brings the relation back. This shows
    // that the lock ends with the answer.
    EXPECT_TRUE(window->open_file(saved));
    EXPECT_EQ(model().relations().count(), 1);
    EXPECT_TRUE(notifier.messages.empty());
}

// Ctrl+Z and Ctrl+Y as the user presses them on the sheet.
void undo_by_key(ModelWindow& window)
{
    // Shortcuts reach the active window only. After a dialog has closed another window may hold
    // the focus, so the window is activated and waited for before the key is sent.
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
    QTest::keyClick(window.view().viewport(), Qt::Key_Z, Qt::ControlModifier);
}
void redo_by_key(ModelWindow& window)
{
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
    QTest::keyClick(window.view().viewport(), Qt::Key_Y, Qt::ControlModifier);
}

TEST_F(SheetCommandsTest, EachCommittedRelationDialogIsOneUndoStep)
{
    const auto q = fixture.build_quantitative(model());
    ASSERT_TRUE(q.proportional);
    window->scene().rebuild();
    SheetRelation& r = *q.proportional;
    ASSERT_NE(r.constant_control(), nullptr);
    // Copied by value, as the command below changes the control's own array. The copy is what the
    // undo is compared with.
    const std::array<double, 3> values = r.constant_control()->values;
    const Attribute& input = *q.first->attribute();
    const long long threshold = static_cast<long long>((input.display_minimum + input.display_maximum) / 2);
    QUndoStack& stack = window->scene().undo_stack();

    // The constant values.
    with_dialog([&] { window->commands().constants(r); },
        [&](QDialog& dialog) {
            auto* first = dialog.findChild<QLineEdit*>(QStringLiteral("value1"));
            ASSERT_NE(first, nullptr);
            first->selectAll();
            // Typed with a decimal comma. The field has to read "1,5" as 1.5.
            QTest::keyClicks(first, QStringLiteral("1,5"));
            click_button(dialog, "ok");
        });
    EXPECT_DOUBLE_EQ(r.constant_control()->values[0], 1.5);
    // Building the model through the fixture put nothing on the stack, so the first committed
    // dialog brings it to one. count() includes undone steps, which is why undo and redo do not
    // change it.
    EXPECT_EQ(stack.count(), 1);
    undo_by_key(*window);
    EXPECT_EQ(r.constant_control()->values, values);
    redo_by_key(*window);
    EXPECT_DOUBLE_EQ(r.constant_control()->values[0], 1.5);

    // A condition; Cancel adds no step.
    with_dialog([&] { window->commands().condition(r); }, [&](QDialog& dialog) { click_button(dialog, "cancel"); });
    EXPECT_EQ(stack.count(), 1);
    with_dialog([&] { window->commands().condition(r); },
        [&](QDialog& d) {
            auto& dialog = static_cast<ConditionDialog&>(d);
            // Entry 1 of the operator list is ">=", where the earlier test took entry 0 for ">".
            // The expected text is therefore ">=" followed by the threshold.
            dialog.activation_operator()->setCurrentIndex(1);
            QTest::keyClicks(dialog.activation_value(), QString::number(threshold));
            click_button(dialog, "ok");
        });
    const QString condition = QStringLiteral(">=") + QString::number(threshold);
    EXPECT_EQ(r.prototype()->get_activation_condition(), condition);
    EXPECT_EQ(stack.count(), 2);
    undo_by_key(*window);
    EXPECT_EQ(r.prototype()->has_activation_condition(), 0);
    // The two dialogs are separate steps: undoing the condition must leave the constant value from
    // the step before as it is.
    EXPECT_DOUBLE_EQ(r.constant_control()->values[0], 1.5) << "only the condition was taken back";
    redo_by_key(*window);
    EXPECT_EQ(r.prototype()->has_activation_condition(), 1);
    EXPECT_EQ(r.prototype()->get_activation_condition(), condition);

    // The attribute range of the input's slider.
    const double maximum = input.maximum;
    with_dialog([&] { window->commands().change_range(*q.first); },
        [&](QDialog& d) {
            auto& dialog = static_cast<AttributeRangeDialog&>(d);
            dialog.maximum()->selectAll();
            // The new range is one unit wide and starts at the lowest allowed value: with a
            // display minimum of 0 the fields become minimum 0, maximum 1 and start 0. On the way
            // the fields may contradict each other, since OK is clicked only after the three are
            // filled.
            QTest::keyClicks(dialog.maximum(), QString::number(static_cast<long long>(input.display_minimum) + 1));
            dialog.start()->selectAll();
            QTest::keyClicks(dialog.start(), QString::number(static_cast<long long>(input.display_minimum)));
            dialog.minimum()->selectAll();
            QTest::keyClicks(dialog.minimum(), QString::number(static_cast<long long>(input.display_minimum)));
            click_button(dialog, "ok");
        });
    EXPECT_NE(input.maximum, maximum);
    // Three commits, three steps. The cancelled dialog and the key presses for undo and redo have
    // added none.
    EXPECT_EQ(stack.count(), 3);
    undo_by_key(*window);
    EXPECT_DOUBLE_EQ(input.maximum, maximum);
    redo_by_key(*window);
    EXPECT_NE(input.maximum, maximum);
    EXPECT_TRUE(window->modified());
}

TEST_F(SheetCommandsTest, CoefficientsAndTheFormulaAreUndoneAndRedoneByKey)
{
    Slider* y = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 40, 40);
    Slider* x = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 420, 40);
    SheetRelation* f = user_function(y, x);
    ASSERT_NE(f, nullptr);
    window->scene().rebuild();
    const QString formula = f->prototype()->get_formula();
    QString typed;
    with_dialog([&] { window->commands().formula(*f); },
        [&](QDialog& d) {
            // The keypad offers a formula over the members; "*2" is added to it.
            auto& dialog = static_cast<FormulaKeypadDialog&>(d);
            typed = dialog.field()->text() + QStringLiteral("*2");
            // End puts the cursor behind the text and drops a selection, so the typed "*2" is
            // added and does not replace the formula. From "y=x" this makes "y=x*2".
            QTest::keyClick(dialog.field(), Qt::Key_End);
            QTest::keyClicks(dialog.field(), QStringLiteral("*2"));
            click_button(dialog, "ok");
        });
    ASSERT_FALSE(typed.isEmpty());
    EXPECT_EQ(f->prototype()->get_formula(), typed);
    undo_by_key(*window);
    EXPECT_EQ(f->prototype()->get_formula(), formula);
    redo_by_key(*window);
    EXPECT_EQ(f->prototype()->get_formula(), typed);

    // A functional relation with coefficients, from the functional group.
    const ObjectList* group = fixture.palettes.group(PaletteGroupKind::Functional);
    SheetRelation* functional = nullptr;
    // Takes the first relation of the group that has a coefficient and stops there: the last part
    // of the condition ends the loop once one was added, so no second relation enters the model.
    for (int i = 0; group && i < group->count() && functional == nullptr; ++i) {
        Prototype* p = group->get(i);
        if (p->get_coefficient_count() > 0)
            functional = &model().add_relation(p, 300, 400);
    }
    ASSERT_NE(functional, nullptr);
    window->scene().rebuild();
    // The old value is kept as a plain number. Adding 7 to it gives an entry that differs from the
    // old one whatever the palette holds, so the undo is visible.
    const int a = functional->prototype()->get_coefficient1();
    with_dialog([&] { window->commands().coefficients(*functional); },
        [&](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("coefficient1"));
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClicks(edit, QString::number(a + 7));
            click_button(dialog, "ok");
        });
    EXPECT_EQ(functional->prototype()->get_coefficient1(), a + 7);
    undo_by_key(*window);
    EXPECT_EQ(functional->prototype()->get_coefficient1(), a);
    redo_by_key(*window);
    EXPECT_EQ(functional->prototype()->get_coefficient1(), a + 7);
}

TEST(Worksheet, OnePdfHoldsTheTitleTheNotesAndAPlotOfEachGraph)
{
    RunTrace::Graph graph;
    graph.id = 1;
    graph.legends = {QStringLiteral("time : Clock"), QStringLiteral("height : Ball")};
    graph.minimum = {0, 0};
    graph.maximum = {10, 100};
    // Eleven rows of a fall from 100: at t = 0 the height is 100, at t = 5 it is 75 and at t = 10
    // it is 0. The values fill the range of the axes set above exactly.
    for (int t = 0; t <= 10; ++t)
        graph.rows.push_back({double(t), 100.0 - t * t});
    WorksheetContent content;
    content.title = QStringLiteral("Falling ball");
    content.fields = {{QStringLiteral("Question:"), QStringLiteral("How fast does it fall?")},
        {QStringLiteral("Authors:"), QString()}};
    content.sections = {{QStringLiteral("Hypotheses"), QStringLiteral("Heavier balls fall faster.\nOr not.")}};
    // The content holds pointers, so `graph` has to outlive the writing. The same graph is listed
    // twice on purpose: the heading with the number 2, checked below, shows that each entry gets a
    // plot of its own.
    content.graphs = {&graph, &graph};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    ASSERT_TRUE(write_worksheet(path, content).ok());
    const QString words = pdf_text(path);
    // The two lines of the hypotheses are looked for separately, since the line break in the text
    // may come out as a blank or as a new line.
    for (const char* expected : {"Falling ball", "How fast does it fall?", "Hypotheses", "Heavier balls fall faster.",
             "Or not.", "time : Clock", "height : Ball"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(expected))) << expected << "\n" << words.toStdString();
    EXPECT_FALSE(words.contains(QStringLiteral("Authors:"))) << "empty fields are left out";
    EXPECT_TRUE(words.contains(text(QStringLiteral("Worksheet graph")) + QStringLiteral(" 2")));

    // A folder that is a file: refused, nothing half-written.
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path leads through a plain file, so it cannot be created. The message has to name the
    // file that was asked for.
    const Status refused = write_worksheet(blocker.fileName() + QStringLiteral("/w.pdf"), content);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.message().contains(QStringLiteral("w.pdf")));
}

TEST_F(SheetCommandsTest, TheWorksheetOfTheWindowHasTheSheetAndTheNotepad)
{
    fixture.build_quantitative(model());
    window->scene().rebuild();
    // text() gives access to the stored text itself, so the assignment fills the notepad. The two
    // entries, index 0 and index long_text_count, must both reach the PDF.
    window->notepad().text(0) = QStringLiteral("Cars that go faster cover more ground.");
    window->notepad().text(ModelNotepad::long_text_count) = QStringLiteral("Why do cars slow down?");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("worksheet.pdf"));
    ASSERT_TRUE(window->commands().export_worksheet(path).ok());
    const QString words = pdf_text(path);
    EXPECT_TRUE(words.contains(QStringLiteral("Cars that go faster cover more ground."))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("Why do cars slow down?")));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    ASSERT_TRUE(info.waitForFinished(10000));
    EXPECT_EQ(info.exitCode(), 0);
    // The notes were written straight into the notepad, and the export only reads. Neither may
    // mark the model as changed.
    EXPECT_FALSE(window->modified()) << "a worksheet changes nothing";
}

// The track under a relation: the viewport point `x` pixels from its left.
QPoint track_point(ModelWindow& window, SheetRelation& relation, qreal x)
{
    // The item is looked up for each call, so a point is right even after the scene was rebuilt. A
    // relation without an item gives an empty list of children and ends in the failure below.
    RelationItem* item = window.scene().item_of(&relation);
    for (QGraphicsItem* child : item != nullptr ? item->childItems() : QList<QGraphicsItem*>()) {
        if (child->type() == ConstantTrackItem::Type) {
            // The type was compared first, which makes this cast valid. `x` is added in the scene,
            // so it equals viewport pixels only while the view is not zoomed.
            const QRectF track = static_cast<ConstantTrackItem*>(child)->track_rect();
            return window.view().mapFromScene(QPointF(track.left() + x, track.center().y()));
        }
    }
    // The failure is recorded here, so a test cannot pass with the empty point that is returned
    // after it.
    ADD_FAILURE() << "no constant track";
    return {};
}

TEST_F(SheetCommandsTest, TheConstantTrackIsClickedAndDraggedAsUndoSteps)
{
    const auto q = fixture.build_quantitative(model());
    ASSERT_TRUE(q.proportional);
    window->scene().rebuild();
    SheetRelation& r = *q.proportional;
    ConstantControl& control = *r.constant_control();
    ASSERT_EQ(control.position(), 1);
    QWidget* viewport = window->view().viewport();
    QUndoStack& stack = window->scene().undo_stack();

    // 12 pixels from the left: the middle position; 18 falls between two.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, track_point(*window, r, 12));
    EXPECT_EQ(control.position(), 2);
    // Positions count from 1 and the values from 0: position 2 stands for values[1].
    EXPECT_DOUBLE_EQ(r.constant_control()->value(), control.values[1]);
    EXPECT_EQ(stack.count(), 1);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, track_point(*window, r, 18));
    EXPECT_EQ(control.position(), 2);
    EXPECT_EQ(stack.count(), 1);
    EXPECT_TRUE(window->scene().selectedItems().isEmpty()) << "the track is no handle to move the relation";
    EXPECT_EQ(r.x, 250);

    undo_by_key(*window);
    EXPECT_EQ(control.position(), 1);
    redo_by_key(*window);
    EXPECT_EQ(control.position(), 2);

    // With a slider bound to the constant, a drag along the track moves the
    // thumb and the slider with it, and the whole drag is one step.
    Slider* third = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 40, 400);
    ASSERT_NE(third, nullptr);
    // The relation already has its input and output, so the third slider is taken for the
    // constant. From here the control and this slider move together.
    ASSERT_EQ(model().attach(r, RelationMember{third}), AttachOutcome::Attached);
    ASSERT_TRUE(r.complete());
    ASSERT_EQ(control.bound_slider(), third);
    window->scene().rebuild();
    // The count is kept because the earlier clicks are still on the stack. Only the difference
    // tells how many steps the drag adds.
    const int steps = stack.count();
    const int slider_before = third->position();
    QTest::mousePress(viewport, Qt::LeftButton, {}, track_point(*window, r, 3));
    // Four moves take the thumb from the left end past the middle to the right. Each may change
    // the position, yet the release has to leave a single step on the stack.
    for (const qreal x : {8.0, 14.0, 22.0, 30.0})
        QTest::mouseMove(viewport, track_point(*window, r, x));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, track_point(*window, r, 30));
    EXPECT_FALSE(window->scene().attaching());
    EXPECT_EQ(control.position(), 3);
    EXPECT_EQ(third->position(), 46);
    EXPECT_EQ(stack.count(), steps + 1);
    undo_by_key(*window);
    EXPECT_EQ(third->position(), slider_before);
    EXPECT_TRUE(window->modified());
}

TEST_F(SheetCommandsTest, DraggingFromTheTrackOfAnIncompleteRelationPullsAMemberLine)
{
    Slider* first = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 40, 40);
    ASSERT_NE(first, nullptr);
    // The empty list of members leaves the relation incomplete. That state decides what a drag
    // from the track does: here it pulls a line to a new member, while with a complete relation it
    // moves the thumb.
    SheetRelation* r
        = fixture.relate(model(), PaletteGroupKind::SemiQuantitative, QStringLiteral("y=a*x"), {}, 250, 60);
    ASSERT_NE(r, nullptr);
    ASSERT_FALSE(r->complete());
    window->scene().rebuild();
    QWidget* viewport = window->view().viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, track_point(*window, *r, 14));
    QTest::mouseMove(viewport, track_point(*window, *r, 60));
    // Checked between the move and the release, because the line begins with the drag itself.
    EXPECT_TRUE(window->scene().attaching());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, track_point(*window, *r, 60));
    // The release over the empty sheet does not end the dialogue, so Escape does, before the
    // window is torn down.
    QTest::keyClick(viewport, Qt::Key_Escape);
}

TEST_F(SheetCommandsTest, DuringTheAttachDialogueRefusalsGoToTheStatusLineAndTheRightClickTakesTheRelationAway)
{
    Slider* first = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 40, 40);
    ASSERT_NE(first, nullptr);
    SheetRelation* r
        = fixture.relate(model(), PaletteGroupKind::SemiQuantitative, QStringLiteral("y=a*x"), {}, 250, 260);
    ASSERT_NE(r, nullptr);
    window->scene().rebuild();
    QTemporaryDir dir;
    // Saves the model and returns the bytes of the file. Two states can then be compared as a
    // whole, including details that no single check names. A file that cannot be read gives an
    // empty array.
    const auto saved = [&](const char* name) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(window->save_to(path));
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QWidget* viewport = window->view().viewport();
    QUndoStack& stack = window->scene().undo_stack();

    // Dragged from the constant's track: the dialogue; a click on the empty
    // sheet is refused in the status line, with no box to dismiss.
    QTest::mousePress(viewport, Qt::LeftButton, {}, track_point(*window, *r, 14));
    QTest::mouseMove(viewport, track_point(*window, *r, 60));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, track_point(*window, *r, 60));
    ASSERT_TRUE(window->scene().attaching());
    // Taken while the dialogue is already running but before a member is attached. This is the
    // state to which the undo at the end has to return.
    const QByteArray before = saved("before.mdl");
    const int steps = stack.count();
    EXPECT_EQ(window->statusBar()->currentMessage(),
        text(QStringLiteral("SheetEditing"), QStringLiteral("RefusedWrongTarget")));
    EXPECT_TRUE(notifier.messages.empty());
    const QPoint slider_point = viewport_point(*window->scene().item_of(first));
    QTest::mouseMove(viewport, slider_point);
    // With the dialogue still open, a click on a slider attaches it: the relation now has one
    // member and remains incomplete.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, slider_point);
    ASSERT_EQ(r->member_count, 1);

    // The right click deletes the half-built relation and opens no menu.
    const QPoint empty = window->view().mapFromScene(QPointF(700, 500));
    QTest::mouseClick(viewport, Qt::RightButton, {}, empty);
    EXPECT_FALSE(window->scene().attaching());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Only the pointer is compared. The relation has left the model, so `r` is not used to look
    // into it.
    EXPECT_FALSE(model().relations().contains(r));
    EXPECT_EQ(first->member_role(), MemberRole::None);
    // Attaching the member and deleting the relation together add one step and not two.
    ASSERT_EQ(stack.count(), steps + 1);
    undo_by_key(*window);
    // Byte for byte the file from before the slider was attached: the undo brings the relation
    // back without the member it gained during the dialogue.
    EXPECT_EQ(saved("undone.mdl"), before);
    redo_by_key(*window);
    EXPECT_EQ(model().relations().count(), 0);
}

TEST_F(SheetCommandsTest, PrintPreviewShowsOnePageAndAFailingPrinterChangesNothing)
{
    fixture.build_quantitative(model());
    window->scene().rebuild();
    int pages = 0;
    with_dialog([&] { QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier); },
        [&](QDialog& dialog) {
            EXPECT_NE(qobject_cast<QPrintPreviewDialog*>(&dialog), nullptr);
            if (auto* preview = dialog.findChild<QPrintPreviewWidget*>()) {
                // The page count is only right once the preview was laid out, so that is forced
                // before the pages are counted.
                preview->updatePreview();
                pages = preview->pageCount();
            }
            // The preview is modal. Unless it is closed here, the key press that opened it would
            // not return.
            dialog.reject();
        });
    EXPECT_EQ(pages, 1);

    // A printer that cannot start: a message naming it, and the model as it was.
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // State and step count are noted before the attempt, so the checks hold whatever the model was
    // like at this point.
    const bool modified = window->modified();
    const int steps = window->scene().undo_stack().count();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(blocker.fileName() + QStringLiteral("/page.pdf"));
    // The output path leads through a plain file, so the printer cannot begin. print_to() reports
    // that by its result, and the user gets one message that names the file.
    EXPECT_FALSE(window->commands().print_to(printer));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(notifier.messages[0].text.startsWith(text(QStringLiteral("Print failed"))));
    EXPECT_TRUE(notifier.messages[0].text.contains(QStringLiteral("page.pdf")));
    EXPECT_EQ(window->modified(), modified);
    EXPECT_EQ(window->scene().undo_stack().count(), steps);
    EXPECT_EQ(model().objects().count(), 2);
    EXPECT_EQ(model().relations().count(), 1);
}

TEST_F(SheetCommandsTest, ExportWritesACopyUnderAnyNewNameAndAnUnwritableFolderIsNamed)
{
    fixture.build_quantitative(model());
    window->scene().rebuild();
    QTemporaryDir dir;
    // The answer has no extension. The export has to add ".mdl" itself, as the next check shows.
    chooser->answers = {dir.filePath(QStringLiteral("fresh name"))};
    window->action(QStringLiteral("export"))->trigger();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("fresh name.mdl"))));
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_TRUE(window->model_path().isEmpty()) << "the window keeps its own file";

    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString refused = blocker.fileName() + QStringLiteral("/copy.mdl");
    // The queue was emptied by the first export, so the second one needs an answer of its own.
    chooser->answers = {refused};
    window->action(QStringLiteral("export"))->trigger();
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(notifier.messages[0].text.startsWith(text(QStringLiteral("Msg5"))));
    // The message shows the path with the separators of the platform, so the expected path is
    // converted before the search.
    EXPECT_TRUE(notifier.messages[0].text.contains(QDir::toNativeSeparators(refused)));
    EXPECT_EQ(model().objects().count(), 2);
}

TEST_F(SheetCommandsTest, LockingASliderIsAnUndoStepThatFollowsTheSavedState)
{
    Slider* speed = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 100, 100);
    ASSERT_NE(speed, nullptr);
    window->scene().rebuild();
    const Attribute& a = *speed->attribute();
    QTemporaryDir dir;
    // Saving first marks a clean state on an empty stack. The test then follows when the window
    // counts as changed relative to it.
    ASSERT_TRUE(window->save_to(dir.filePath(QStringLiteral("locks.mdl"))));
    ASSERT_FALSE(window->modified());
    QUndoStack& stack = window->scene().undo_stack();
    QAction* undo = window->action(QStringLiteral("undo"));
    // Clicks the same spot each time, so the first click locks and the second unlocks. The item is
    // looked up anew for every click.
    const auto click_lock = [&] {
        SliderItem* item = window->scene().item_of(speed);
        ASSERT_NE(item, nullptr);
        // The point (6, 12) is given in the slider's own coordinates, so it is mapped twice: from
        // the item to the scene and from there to the viewport.
        const QPoint lock = window->view().mapFromScene(item->mapToScene(QPointF(6, 12)));
        QTest::mouseClick(window->view().viewport(), Qt::LeftButton, {}, lock);
    };
    // Locked and unlocked as the pupil sees it and as the file keeps it.
    const auto expect_locked = [&](bool locked, bool modified) {
        EXPECT_EQ(speed->is_locked(), locked);
        EXPECT_EQ(a.locked != 0, locked);
        EXPECT_EQ(window->modified(), modified);
    };

    click_lock();
    expect_locked(true, true);
    EXPECT_EQ(stack.count(), 1);
    EXPECT_TRUE(undo->text().contains(a.name)) << undo->text().toStdString();
    click_lock();
    expect_locked(false, true);
    EXPECT_EQ(stack.count(), 2);

    undo_by_key(*window);
    expect_locked(true, true);
    undo_by_key(*window);
    // Two steps were made and two undone, so the model is back at the saved state and counts as
    // unchanged. One undo before, with the slider locked, it still counted as changed.
    expect_locked(false, false);
    // A locked thumb stays put after a redo as after the click.
    redo_by_key(*window);
    expect_locked(true, true);
    const int position = speed->position();
    // The thumb lies at the left end of the track plus the position, and 4 more reach into it. The
    // drag that follows must start on the thumb, or it would prove nothing about the lock.
    const QPoint thumb = window->view().mapFromScene(
        window->scene().item_of(speed)->mapToScene(QPointF(Slider::track_left + position + 4, 12)));
    QTest::mousePress(window->view().viewport(), Qt::LeftButton, {}, thumb);
    QTest::mouseMove(window->view().viewport(), thumb + QPoint(30, 0));
    QTest::mouseRelease(window->view().viewport(), Qt::LeftButton, {}, thumb + QPoint(30, 0));
    EXPECT_EQ(speed->position(), position);
    EXPECT_EQ(stack.count(), 2) << "the redo is kept and no drag was added";

    // Saved while locked: the unlocked state before it is now a change.
    ASSERT_TRUE(window->save_to(dir.filePath(QStringLiteral("locked.mdl"))));
    // The save moved the clean state to the locked one. Undo therefore leads away from it and sets
    // the change mark, and redo leads back and clears it.
    expect_locked(true, false);
    undo_by_key(*window);
    expect_locked(false, true);
    redo_by_key(*window);
    expect_locked(true, false);
}
} // namespace
} // namespace tessary
