// Check my model in modelling mode 1, through the real window: a teacher
// saves the reference model of a subject, a pupil with one sign wrong
// presses F9, reads the general hint, asks again and reads the particular
// one, turns the sign and is told the model agrees; the history holds the
// checks.

#include "app/model_dialogs.h"
#include "app/model_window.h"
#include "documents/history_writer.h"
#include "modal_dialogs.h"
#include "model/sheet_relation.h"
#include "model_window_options.h"
#include "platform/clock.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"
#include "school/school.h"
#include "sheet/sheet_view.h"
#include "sheet_fixture.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace tessary {
namespace {

using testing::click_item;
using testing::click_row;
using testing::with_dialog;

// Plays a whole check in one test: a teacher saves a reference model, then a pupil builds the same
// model with its sign turned and checks it three times with F9. Both users share one School on a
// temporary folder, while login gives each a new window and a new history, so the reference
// reaches the pupil only through the saved file. Dialog handlers are set up before the action that
// opens the dialog. What the check found is read from the panel's labels, the selection on the
// sheet and the history text.
class ModelCheckTest : public ::testing::Test {
protected:
    // Adds only the pupil and the subject; the user "teacher" that the test logs in has to come
    // from create_first_school.
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        data = fixture.data_folder();
        school = std::make_unique<School>(temp.filePath(QStringLiteral("tessary.ini")), data);
        ASSERT_TRUE(school->create_first_school({}).ok());
        ASSERT_TRUE(school->add_user(QStringLiteral("pupils"), QStringLiteral("anna")));
        ASSERT_TRUE(school->add_subject(QStringLiteral("Heat")));
    }

    void login(const QString& user)
    {
        // The old window goes first, because it was given plain pointers to the school and to the
        // history that is replaced below.
        window.reset();
        // The result of find_user is dereferenced unchecked, so the user must exist already.
        school->set_current_user(*school->find_user(user));
        history = std::make_unique<HistoryWriter>(clock);
        history->write_header(user);
        ModelWindowOptions options = testing::window_options(data);
        options.school = school.get();
        options.history = history.get();
        window = std::make_unique<ModelWindow>(fixture.palettes, notifier, options);
        window->show();
        // F9 is sent to the widget that has the focus, and the application has one only while a
        // window of its own is active.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->view().setFocus();
    }

    // A barrel's water level makes a car's speed grow (or fall, turned).
    SheetRelation* build(bool turned)
    {
        SheetModel& model = window->model();
        // The barrel becomes object 0 and the car object 1; the test later asks for object 1 by
        // that index.
        Slider* level = fixture.place(model, QStringLiteral("Physics"), QStringLiteral("Barrel.mof"), 40, 40);
        Slider* speed = fixture.place(model, QStringLiteral("Physics"), QStringLiteral("Car.mof"), 420, 40);
        // The member order gives the relation its direction: level is x and speed is y.
        SheetRelation* r = fixture.relate(model, PaletteGroupKind::SemiQuantitative, QStringLiteral("y=a*x"),
            {RelationMember{level}, RelationMember{speed}}, 250, 60);
        if (r && turned)
            r->toggle_inverted();
        return r;
    }

    // As the pupil types it, to the sheet that has the focus.
    void press_f9()
    {
        // Back to the sheet after a dialog, as the pupil clicks into it.
        if (!QApplication::focusWidget()) {
            QApplication::setActiveWindow(window.get());
            window->view().setFocus();
        }
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_F9);
    }
    // Reads a panel label by its object name. A missing label gives a text of its own, so a check
    // for empty hints cannot pass just because there is no panel.
    QString shown(const char* name) const
    {
        auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("(no panel)");
    }

    QTemporaryDir temp;
    testing::SheetFixture fixture;
    QString data;
    RecordingNotifier notifier;
    FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0))};
    std::unique_ptr<School> school;
    std::unique_ptr<HistoryWriter> history;
    // Last in the class, so it is destroyed before the history and the school it points to.
    std::unique_ptr<ModelWindow> window;
};

TEST_F(ModelCheckTest, APupilFixesTheSignTheHintsPointedAt)
{
    login(QStringLiteral("teacher"));
    ASSERT_NE(build(false), nullptr);
    // The handler casts without a check, so the next dialog to open must be the one that
    // save_reference shows.
    with_dialog([&](QDialog& d) {
        auto& dialog = static_cast<ReferenceSaveDialog&>(d);
        click_row(dialog.subjects(), QStringLiteral("Heat"));
        QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
    });
    window->action(QStringLiteral("save_reference"))->trigger();
    // The folder comes with its closing separator, which is why file names are simply appended.
    const QString heat
        = school->tree().subject_folder(QStringLiteral("teachers"), QStringLiteral("teacher"), QStringLiteral("Heat"));
    EXPECT_TRUE(QFileInfo::exists(heat + QStringLiteral("MA.mdl")));
    EXPECT_FALSE(QFileInfo::exists(heat + QStringLiteral("MA.txt"))) << "the rule file is logical modelling's";

    login(QStringLiteral("anna"));
    SheetRelation* relation = build(true);
    ASSERT_NE(relation, nullptr);
    with_dialog([&](QDialog& d) {
        auto& dialog = static_cast<ModelTreeDialog&>(d);
        // The user is clicked first, since the tree on the right lists what belongs to the user
        // chosen on the left.
        click_item(dialog.left(), dialog.find_left(QStringLiteral("teachers"), QStringLiteral("teacher")));
        click_item(dialog.right(), dialog.find_right(QStringLiteral("Heat")));
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    });
    window->action(QStringLiteral("reference"))->trigger();

    ASSERT_TRUE(window->action(QStringLiteral("test"))->isEnabled());
    press_f9();
    EXPECT_EQ(shown("check_verdict"), QStringLiteral("VerdictDiffers"));
    // One turned sign gives two hints, one for the sign and one for the course the car's speed
    // then takes, on a line each.
    EXPECT_EQ(shown("check_hints"), QStringLiteral("WrongSignGeneral\nWrongCourseGeneral"));
    EXPECT_TRUE(relation->selected()) << "the relation the hint names";
    EXPECT_TRUE(window->model().objects().get(1)->selected());
    // The same unchanged model is checked again, and that alone moves both hints from general to
    // particular.
    press_f9();
    EXPECT_EQ(shown("check_hints"), QStringLiteral("WrongSignParticular\nWrongCourseParticular"));

    // Turned on the model directly, not through the window; the next check has to read the present
    // state of the relation.
    relation->toggle_inverted();
    press_f9();
    EXPECT_EQ(shown("check_verdict"), QStringLiteral("VerdictAgrees"));
    EXPECT_EQ(shown("check_hints"), QString());
    EXPECT_FALSE(relation->selected());
    EXPECT_TRUE(notifier.messages.empty()) << notifier.messages.front().text.toStdString();
    // The sheet was never blocked: the panel is no dialog.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Three presses of F9 leave three entries: two that differ and one that agrees.
    const QString lines = history->text();
    EXPECT_EQ(lines.count(QStringLiteral("Check Model\tteacher::Heat\tdiffers")), 2) << lines.toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("Check Model\tteacher::Heat\tagrees")), 1) << lines.toStdString();
}

} // namespace
} // namespace tessary
