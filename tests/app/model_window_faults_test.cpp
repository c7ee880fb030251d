// The model window used as a pupil and a teacher use it: keys typed into the
// sheet's boxes, the questions before a model is cleared, and what the
// window keeps or removes afterwards.

#include "app/graph_choice_dialog.h"
#include "app/main_frame.h"
#include "app/model_window.h"
#include "app/run_controller.h"
#include "app/sheet_commands.h"
#include "companions/graph_record.h"
#include "companions/grapher_session.h"
#include "companions/run_trace.h"
#include "library/palettes.h"
#include "modal_dialogs.h"
#include "model/object_list.h"
#include "model/sheet_object.h"
#include "model/sheet_relation.h"
#include "model/slider.h"
#include "model_window_options.h"
#include "platform/language.h"
#include "prototype/prototype.h"
#include "run/sheet_model.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_keyboard.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"
#include "sheet_fixture.h"
#include "sheet_window_driver.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTcpServer>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace tessary {
namespace {

class ModelWindowFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModelWindowOptions options = testing::window_options(fixture.data_folder());
        options.recovery_folder = fixture.dir.filePath(QStringLiteral("recovery"));
        options.autosave_delay_ms = 20;
        window = std::make_unique<ModelWindow>(fixture.palettes, notifier, options);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QTest::mouseRelease(driver().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    }

    testing::SheetWindowDriver driver() { return testing::SheetWindowDriver(*window); }
    SheetModel& model() { return window->scene().model(); }

    // An EVENTUAL slider of a weather object on the window's sheet.
    Slider* eventual_slider()
    {
        Prototype* prototype
            = fixture.palettes.find_library_entity(QStringLiteral("ActiveLibraries/Ecology/Weather.mof"));
        EXPECT_NE(prototype, nullptr);
        if (prototype == nullptr)
            return nullptr;
        SheetObject& object = model().add_object(prototype, 100, 100);
        const AttributeList& list = prototype->get_attributes();
        for (int i = 0; i < list.count(); ++i) {
            if (list.get(i)->type == attribute_discrete && list.get(i)->is_eventual()) {
                Slider* slider = object.add_slider(i);
                window->scene().rebuild();
                return slider;
            }
        }
        ADD_FAILURE() << "no eventual attribute";
        return nullptr;
    }

    // A car dropped from the palette, as a pupil starts a model.
    void drop_car(QPoint top_left = QPoint(120, 120))
    {
        driver().drop(fixture.palettes,
            fixture.palettes.find_library_entity(QStringLiteral("ActiveLibraries/Physics/Car.mof")), false, top_left);
    }
    // A command's shortcut typed on the sheet.
    void type(const QKeySequence& keys)
    {
        window->view().setFocus();
        const QKeyCombination combination = keys[0];
        QTest::keyClick(&window->view(), combination.key(), combination.keyboardModifiers());
    }
    // How often the window asked to save the changes.
    int save_questions() const
    {
        int asked = 0;
        for (const RecordingNotifier::Message& m : notifier.messages)
            asked += m.text == text(QStringLiteral("Msg39")) ? 1 : 0;
        return asked;
    }
    QString model_path() const { return fixture.dir.filePath(QStringLiteral("car.mdl")); }

    // A changed model with its recovery copy written.
    void changed_model_with_recovery_copy()
    {
        drop_car();
        for (int i = 0; i < 100 && !QFileInfo::exists(window->recovery_path()); ++i)
            QTest::qWait(20);
        ASSERT_TRUE(QFileInfo::exists(window->recovery_path()));
    }

    testing::SheetFixture fixture;
    RecordingNotifier notifier;
    std::unique_ptr<ModelWindow> window;
};

TEST_F(ModelWindowFaultsTest, EnterInTheProbabilityBoxKeepsTheTypedNumber)
{
    Slider* chance = eventual_slider();
    ASSERT_NE(chance, nullptr);
    Attribute& a = *chance->attribute();
    window->view().setFocus();

    driver().click(driver().on(*chance, 70, 20 + 20 * 1 + 10));
    auto* editor = qobject_cast<QLineEdit*>(window->scene().probability_editor());
    ASSERT_NE(editor, nullptr);
    // The keys go where the application sends them: the widget with the
    // focus, which is the sheet's view holding the box.
    QWidget* keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);
    editor->selectAll();
    QTest::keyClicks(keys, QStringLiteral("0.25"));
    QTest::keyClick(keys, Qt::Key_Return);

    EXPECT_EQ(window->scene().probability_editor(), nullptr);
    EXPECT_DOUBLE_EQ(a.probability(1), 0.25);
    EXPECT_EQ(window->scene().undo_stack().count(), 1);
}

TEST_F(ModelWindowFaultsTest, ChangingTheModeAsksToSaveAndClearsTheSheet)
{
    const QKeySequence logical(Qt::ALT | Qt::Key_2);
    drop_car();
    ASSERT_EQ(model().objects().count(), 1);

    // Cancel keeps the model and the mode.
    notifier.answers = {Notifier::Answer::Cancel};
    type(logical);
    EXPECT_EQ(save_questions(), 1);
    EXPECT_EQ(window->mode(), ModellingMode::Quantitative);
    EXPECT_TRUE(window->action(QStringLiteral("mode_quantitative"))->isChecked());
    EXPECT_EQ(model().objects().count(), 1);

    // No clears the sheet; the logical mode starts empty.
    notifier.answers = {Notifier::Answer::No};
    type(logical);
    EXPECT_EQ(save_questions(), 2);
    EXPECT_EQ(window->mode(), ModellingMode::Logical);
    EXPECT_TRUE(window->action(QStringLiteral("mode_logical"))->isChecked());
    EXPECT_EQ(model().objects().count(), 0);
    EXPECT_EQ(window->scene().undo_stack().count(), 0);

    // An empty sheet changes back without a question.
    type(QKeySequence(Qt::ALT | Qt::Key_1));
    EXPECT_EQ(save_questions(), 2);
    EXPECT_EQ(window->mode(), ModellingMode::Quantitative);
}

// New asks only about a model that differs from the one last saved or opened.
TEST_F(ModelWindowFaultsTest, NewAsksToSaveOnlyWhenTheModelChanged)
{
    struct Case {
        const char* what;
        std::function<void()> before_new;
        bool asked;
    };
    const std::vector<Case> cases{
        {"just saved", [&] { ASSERT_TRUE(window->save_to(model_path())); }, false},
        {"just opened", [&] { ASSERT_TRUE(window->open_file(model_path())); }, false},
        {"moved after opening",
            [&] {
                ASSERT_TRUE(window->open_file(model_path()));
                window->view().setFocus();
                type(QKeySequence(Qt::Key_Tab));
                type(QKeySequence(Qt::Key_Right));
            },
            true},
        {"moved and moved back",
            [&] {
                ASSERT_TRUE(window->open_file(model_path()));
                type(QKeySequence(Qt::Key_Tab));
                type(QKeySequence(Qt::Key_Right));
                type(QKeySequence(Qt::CTRL | Qt::Key_Z));
            },
            false},
        {"never saved", [&] { drop_car(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drop_car();
        c.before_new();
        const int asked = save_questions();
        notifier.answers = {Notifier::Answer::No};
        type(QKeySequence::New);
        EXPECT_EQ(save_questions(), asked + (c.asked ? 1 : 0));
        EXPECT_EQ(model().objects().count(), 0);
        notifier.answers.clear();
    }
}

// The close box asks whether the program ends, then about the model, and
// does what was answered: stays as it was, or ends without a recovery copy.
TEST_F(ModelWindowFaultsTest, TheCloseBoxDoesWhatTheAnswersSaid)
{
    struct Case {
        const char* what;
        std::vector<Notifier::Answer> answers;
        int questions;
        bool closed;
    };
    using A = Notifier::Answer;
    const std::vector<Case> cases{
        {"does not end", {A::No}, 1, false},
        {"ends but cancels the save", {A::Yes, A::Cancel}, 2, false},
        {"ends without saving", {A::Yes, A::No}, 2, true},
    };
    changed_model_with_recovery_copy();
    bool closed = false;
    QObject::connect(window.get(), &ModelWindow::closed, [&closed] { closed = true; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.messages.clear();
        notifier.answers = c.answers;
        // What the window manager's close box sends.
        QCloseEvent event;
        QApplication::sendEvent(window.get(), &event);
        EXPECT_EQ(static_cast<int>(notifier.messages.size()), c.questions);
        EXPECT_EQ(event.isAccepted(), c.closed);
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(model().objects().count(), 1);
        // Only a proper end removes the recovery copy.
        EXPECT_EQ(QFileInfo::exists(window->recovery_path()), !c.closed);
    }
    ASSERT_FALSE(notifier.messages.empty());
    EXPECT_EQ(notifier.messages.front().text, text(QStringLiteral("ModelWindow"), QStringLiteral("QuitApplication")));
}

// In the school's frame Ctrl+Q is one command, asked once, and the model's
// question follows; a close box answered No leaves the window in front.
TEST_F(ModelWindowFaultsTest, InTheFrameCtrlQEndsAfterTheModelsQuestion)
{
    MainFrame frame;
    frame.set_notifier(&notifier);
    frame.set_model_window(window.get());
    frame.set_quit_check([this] { return window->end_session(); });
    frame.show();
    frame.launcher_action(MainFrame::Launcher::Models)->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    drop_car();

    notifier.answers = {Notifier::Answer::Yes, Notifier::Answer::Cancel};
    type(QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(notifier.messages.size(), 2u);
    EXPECT_EQ(save_questions(), 1);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(window->isVisible());

    notifier.messages.clear();
    notifier.answers = {Notifier::Answer::No};
    QCloseEvent event;
    QApplication::sendEvent(window.get(), &event);
    QCoreApplication::processEvents();
    EXPECT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(frame.launcher_action(MainFrame::Launcher::Models)->isChecked());
    // The window is the fixture's, not the frame's.
    window->hide();
    window->setParent(nullptr);
}

// Step after Stop moves the input in steps too small for its thumb; its
// value box is drawn again all the same, as the output's is.
TEST_F(ModelWindowFaultsTest, EveryStepRepaintsTheSlidersWhoseValueChanged)
{
    const auto q = fixture.build_quantitative(model());
    window->scene().rebuild();
    for (Slider* slider : {q.first, q.second})
        window->commands().toggle_values(*slider);
    type(QKeySequence(Qt::Key_F5));
    QTest::qWait(100);
    type(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    QCoreApplication::processEvents();

    QList<QRectF> repainted;
    int moved = 0;
    QObject::connect(
        &window->scene(), &QGraphicsScene::changed, [&repainted](const QList<QRectF>& rects) { repainted += rects; });
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        repainted.clear();
        const double before = q.first->attribute()->value;
        type(QKeySequence(Qt::Key_F10));
        QCoreApplication::processEvents();
        if (q.first->attribute()->value == before)
            continue;
        ++moved;
        const QRectF box = window->scene().item_of(q.first)->sceneBoundingRect();
        EXPECT_TRUE(
            std::any_of(repainted.begin(), repainted.end(), [&box](const QRectF& r) { return r.intersects(box); }))
            << "value " << q.first->attribute()->value;
    }
    EXPECT_GE(moved, 2);
}

// The coefficients of a function are whole numbers: a fraction is refused
// with a word and the dialog stays, never silently turned into 0.
TEST_F(ModelWindowFaultsTest, TheCoefficientsDialogRefusesAFractionAloud)
{
    ObjectList* functions = fixture.palettes.group(PaletteGroupKind::Functional);
    ASSERT_NE(functions, nullptr);
    Prototype* function = nullptr;
    for (int i = 0; i < functions->count() && function == nullptr; ++i) {
        if (functions->get(i)->get_coefficient_count() > 0)
            function = functions->get(i);
    }
    ASSERT_NE(function, nullptr);
    SheetRelation& relation = model().add_relation(function, 300, 200);
    window->scene().rebuild();

    struct Case {
        const char* typed;
        bool taken;
        int kept;
    };
    int kept = relation.prototype()->get_coefficient1();
    for (const Case& c : {Case{"0.3", false, 0}, Case{"2a", false, 0}, Case{"-2", true, -2}, Case{" 7", true, 7}}) {
        SCOPED_TRACE(c.typed);
        notifier.messages.clear();
        testing::with_dialog([&] { window->commands().coefficients(relation); },
            [&](QDialog& dialog) {
                auto* a = dialog.findChild<QLineEdit*>(QStringLiteral("coefficient1"));
                ASSERT_NE(a, nullptr);
                QTest::keyClick(a, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(a, QString::fromLatin1(c.typed));
                QTest::keyClick(a, Qt::Key_Return);
                EXPECT_EQ(dialog.isVisible(), !c.taken);
                EXPECT_EQ(notifier.messages.size(), c.taken ? 0u : 1u);
                if (!c.taken)
                    dialog.reject();
            });
        if (c.taken)
            kept = c.kept;
        EXPECT_EQ(relation.prototype()->get_coefficient1(), kept);
    }
}

// A locked member greys its relation until no numeric member is locked;
// undo and redo follow.
TEST_F(ModelWindowFaultsTest, LockingAMemberGreysItsRelation)
{
    const auto q = fixture.build_quantitative(model());
    window->scene().rebuild();
    const auto click_lock = [&](Slider* slider) { driver().click(driver().on(*slider, 5, 10)); };
    const auto undo = [&] { type(QKeySequence(Qt::CTRL | Qt::Key_Z)); };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool first_locked;
        bool grey;
    };
    const std::vector<Step> steps{
        {"lock the first", [&] { click_lock(q.first); }, true, true},
        {"lock the second", [&] { click_lock(q.second); }, true, true},
        {"unlock the first", [&] { click_lock(q.first); }, false, true},
        {"unlock the second", [&] { click_lock(q.second); }, false, false},
        {"undo", undo, false, true},
        {"undo again", undo, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(q.first->is_locked(), step.first_locked);
        EXPECT_EQ(q.proportional->locked_look(), step.grey);
    }
}

// Frames, clouds and plain pictures have no slider at all: nothing drawn
// below them, no attribute choice by mouse or by Enter, nothing saved.
TEST_F(ModelWindowFaultsTest, FramesCloudsAndPlainPicturesShowNoSlider)
{
    ObjectList* abstract = fixture.palettes.group(PaletteGroupKind::AbstractObjects);
    ASSERT_NE(abstract, nullptr);
    std::vector<Prototype*> pictures;
    for (int i = 0; i < abstract->count(); ++i) {
        const Attribute* a0 = abstract->get(i)->get_attributes().get(0);
        if (a0 != nullptr && (a0->type == attribute_text || a0->type == attribute_object))
            pictures.push_back(abstract->get(i));
    }
    ASSERT_GE(pictures.size(), 2u);
    for (Prototype* prototype : {pictures.front(), pictures.back()}) {
        SCOPED_TRACE(prototype->get_name().toStdString());
        drop_car(); // a neighbour that has sliders
        driver().drop(fixture.palettes, prototype, false, QPoint(300, 300));
        SheetObject* object = model().objects().get(model().objects().count() - 1);
        ObjectItem* item = window->scene().item_of(object);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->slider_items().empty());

        // Where the empty slider's side button would be.
        const QRectF picture = item->picture_rect();
        driver().click(driver().at(picture.bottomLeft() + QPointF(Slider::width + 8, 12)));
        EXPECT_EQ(window->scene().choice_list(), nullptr);
        // Enter on the focused picture offers no attribute either.
        window->keyboard().set_focus(item);
        type(QKeySequence(Qt::Key_Return));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        EXPECT_EQ(object->sliders().count(), 1); // only the empty one, never shown
        type(QKeySequence(Qt::Key_Escape));
        notifier.answers = {Notifier::Answer::No};
        type(QKeySequence::New);
        ASSERT_EQ(model().objects().count(), 0);
    }
}

// A fresh sheet numbers its objects from the start again, after New as
// after opening a model.
TEST_F(ModelWindowFaultsTest, ObjectNumbersStartAgainOnAFreshSheet)
{
    for (int i = 0; i < 3; ++i)
        drop_car(QPoint(100 + 150 * i, 100));
    ASSERT_TRUE(window->save_to(model_path()));
    struct Case {
        const char* what;
        std::function<void()> fresh_sheet;
    };
    const std::vector<Case> cases{
        {"New",
            [&] {
                notifier.answers = {Notifier::Answer::No};
                type(QKeySequence::New);
            }},
        {"open", [&] { ASSERT_TRUE(window->open_file(model_path())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drop_car(QPoint(100, 400)); // numbers run on while the sheet holds objects
        c.fresh_sheet();
        if (model().objects().count() == 0)
            drop_car();
        EXPECT_EQ(model().objects().get(0)->serial_text, QStringLiteral("0"));
        EXPECT_TRUE(model().objects().get(0)->display_name().endsWith(QStringLiteral(" (0)")));
    }
}

// New leaves the decisions table: the button comes up and the new sheet
// takes drops again.
TEST_F(ModelWindowFaultsTest, NewLeavesTheLogicView)
{
    type(QKeySequence(Qt::ALT | Qt::Key_2));
    ASSERT_TRUE(window->open_file(QStringLiteral(TESSARY_SOURCE_DIR "/examples/logic/teacher.mdl")));
    type(QKeySequence(Qt::CTRL | Qt::Key_L));
    ASSERT_TRUE(window->scene().logic_view());

    notifier.answers = {Notifier::Answer::No};
    type(QKeySequence::New);
    EXPECT_FALSE(window->scene().logic_view());
    EXPECT_FALSE(window->action(QStringLiteral("decisions"))->isChecked());
    ObjectList* logical = fixture.palettes.group(PaletteGroupKind::Logical);
    ASSERT_NE(logical, nullptr);
    driver().drop(fixture.palettes, logical->get(0), true, QPoint(100, 100));
    EXPECT_EQ(model().relations().count(), 1);
}

// A palette caption promises a coefficient only when the formula has one,
// in each of the four languages.
TEST_F(ModelWindowFaultsTest, FunctionCaptionsAgreeWithTheirFormulas)
{
    ObjectList* functions = fixture.palettes.group(PaletteGroupKind::Functional);
    ASSERT_NE(functions, nullptr);
    const ObjectList::CaptionKeys keys = ObjectList::relation_caption_keys(2, ModellingMode::Quantitative);
    for (const char* file : {"english.txt", "Greek.txt", "french.txt", "portuguese.txt"}) {
        SCOPED_TRACE(file);
        QFile lang(QStringLiteral(TESSARY_SOURCE_DIR "/data/lang/") + QString::fromLatin1(file));
        ASSERT_TRUE(lang.open(QIODevice::ReadOnly));
        std::map<QString, QString> captions;
        bool in_section = false;
        for (const QString& line : QString::fromUtf8(lang.readAll()).split(QLatin1Char('\n'))) {
            const QString l = line.trimmed();
            if (l.startsWith(QLatin1Char('[')))
                in_section = l == QLatin1String("[") + keys.section + QLatin1String("]");
            else if (in_section && l.contains(QLatin1Char('=')))
                captions[l.section(QLatin1Char('='), 0, 0)] = l.section(QLatin1Char('='), 1);
        }
        int checked = 0;
        for (int i = 0; i < functions->count() && i < keys.keys.size(); ++i) {
            Prototype* function = functions->get(i);
            const QString formula = function->get_formula();
            if (formula.isEmpty() || formula.contains(QLatin1Char('a')) || function->get_coefficient_count() > 0)
                continue;
            ++checked;
            const QString caption = captions[keys.keys.at(i)];
            EXPECT_FALSE(caption.contains(QStringLiteral("a·"))) << caption.toStdString();
        }
        EXPECT_GT(checked, 3);
    }
}

quint16 free_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Two cars give two series, each named with its object's number, in the
// choice list, in the graph program's record and in the worksheet.
TEST(GraphLegends, TwoObjectsOfOneEntityAreToldApartByTheirNumbers)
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
    const testing::SheetWindowDriver driver(*window);

    window->action(QStringLiteral("graph1"))->trigger();
    GraphChoiceDialog* choice = window->commands().graph_choice();
    ASSERT_NE(choice, nullptr);
    for (Slider* slider : {q.first, q.second})
        driver.click_on(window->scene().item_of(slider));
    ASSERT_EQ(choice->list()->count(), 2);
    const QString first = choice->list()->item(0)->text();
    const QString second = choice->list()->item(1)->text();
    EXPECT_NE(first, second);
    const SheetObject& car = *window->model().objects().get(0);
    const SheetObject& other = *window->model().objects().get(1);
    EXPECT_TRUE(first.endsWith(car.display_name())) << first.toStdString();
    EXPECT_TRUE(second.endsWith(other.display_name())) << second.toStdString();
    EXPECT_TRUE(first.contains(QLatin1Char('(') + car.serial_text + QLatin1Char(')')));
    testing::click_button(*choice, "ok");

    ASSERT_NE(window->grapher(), nullptr);
    GraphRegistry& registry = window->grapher()->registry();
    ASSERT_EQ(registry.records().size(), 1u);
    EXPECT_EQ(registry.records()[0]->legends, (std::vector<QString>{first, second}));
    window->run().play();
    for (int i = 0; i < 4; ++i)
        window->run().tick();
    window->run().stop_run();
    ASSERT_EQ(window->commands().run_trace().graphs().size(), 1u);
    EXPECT_EQ(window->commands().run_trace().graphs()[0].legends.size(), 2u);
}

} // namespace
} // namespace tessary
