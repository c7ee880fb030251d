// The model window used as a pupil and a teacher use it: keys typed into the
// sheet's boxes, the questions before a model is cleared, and what the
// window keeps or removes afterwards.

#include "app/model_window.h"
#include "model/object_list.h"
#include "model/slider.h"
#include "model_window_options.h"
#include "platform/language.h"
#include "run/sheet_model.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"
#include "sheet_fixture.h"
#include "sheet_window_driver.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tessary {
namespace {

class ModelWindowFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModelWindowOptions options = testing::window_options(fixture.data_folder());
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

} // namespace
} // namespace tessary
