// The trial as the teacher runs it in the editor: the entity written into
// "_test__", the window locked until the end, the grid following the
// combination the main program sends, and the language switch.

#include "editor/app/combination_model.h"
#include "editor/app/editor_window.h"
#include "editor/app/entity_page.h"
#include "editor/app/states_page.h"
#include "scripted_questions.h"
#include "test_paths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace formwright::testing {
namespace {

// Opens the Car entity in a real window whose settings, work files and libraries all lie in a
// temporary folder. The language files and the entity itself are read from the source tree. A
// fatal failure in SetUp makes GoogleTest skip the test body, so the tests may count on an open
// entity.
class EditorTrialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        auto scripted = std::make_unique<ScriptedQuestions>();
        // The window takes ownership of the questions object. The raw pointer is fetched before
        // the move, which leaves the unique_ptr empty, and it lets a test queue answers later.
        questions = scripted.get();
        EditorPaths paths;
        paths.language_file = QStringLiteral(TESSARY_SOURCE_DIR "/data/lang/formwright/english2.txt");
        paths.fallback_language_file = QStringLiteral(TESSARY_SOURCE_DIR "/data/lang/formwright/greek2.txt");
        paths.config_file = dir.filePath(QStringLiteral("formwright.cfg"));
        paths.libraries_root = dir.filePath(QStringLiteral("ActiveLibraries"));
        paths.work_dir = dir.filePath(QStringLiteral("work"));
        window = std::make_unique<EditorWindow>(paths, std::move(scripted));
        window->set_rebuild_interval(0);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(window->open_file(QStringLiteral(TESSARY_SOURCE_DIR "/data/libraries/Physics/Car.mof")));
    }

    QString test_folder() const { return dir.filePath(QStringLiteral("ActiveLibraries/_test__")); }

    // Presses a tool bar button as the teacher does.
    void press(const QString& action_name)
    {
        // The click goes to the button and not to the action, so a disabled button would do
        // nothing and the test would notice. widgetForAction gives null for an action that is not
        // on this tool bar. The fatal checks leave only this helper; the calling test goes on.
        auto* tools = window->findChild<QToolBar*>(QStringLiteral("tools"));
        ASSERT_TRUE(tools);
        QWidget* button = tools->widgetForAction(window->action(action_name));
        ASSERT_TRUE(button) << action_name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Members are destroyed in reverse order, so the window is gone before the temporary folder is
    // removed.
    QTemporaryDir dir;
    ScriptedQuestions* questions = nullptr;
    std::unique_ptr<EditorWindow> window;
};

TEST_F(EditorTrialTest, TrialWritesTheEntityLocksTheWindowAndItsEndRemovesTheLibrary)
{
    // The spies must exist before the button is pressed, since they count only signals sent after
    // they are made.
    QSignalSpy started(window.get(), &EditorWindow::trial_started);
    QSignalSpy ended(window.get(), &EditorWindow::trial_ended);
    QSignalSpy libraries(window.get(), &EditorWindow::library_changed);
    const QString name = window->document().entity()->name;

    press(QStringLiteral("trial"));
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started[0][0].toString(), window->document().entity()->guid);
    EXPECT_TRUE(QFileInfo::exists(QDir(test_folder()).filePath(name + QStringLiteral(".mof"))));
    EXPECT_TRUE(window->trial_running());
    EXPECT_EQ(window->pages()->currentWidget(), window->states_page());
    EXPECT_FALSE(window->pages()->isTabVisible(1));
    for (const char* locked : {"trial", "save", "save_as", "load", "new_simple", "new_attribute", "add_state"})
        EXPECT_FALSE(window->action(QString::fromLatin1(locked))->isEnabled()) << locked;
    EXPECT_TRUE(window->action(QStringLiteral("end_trial"))->isEnabled());
    EXPECT_FALSE(window->states_page()->picture_list()->isEnabled());
    // Its own library is no news for the main program's palettes.
    EXPECT_EQ(libraries.count(), 0);

    press(QStringLiteral("end_trial"));
    EXPECT_EQ(ended.count(), 1);
    // The whole folder has to go, not just the entity file in it.
    EXPECT_FALSE(QFileInfo::exists(test_folder()));
    EXPECT_FALSE(window->trial_running());
    EXPECT_TRUE(window->action(QStringLiteral("trial"))->isEnabled());
    EXPECT_TRUE(window->action(QStringLiteral("save"))->isEnabled());
    EXPECT_TRUE(window->pages()->isTabVisible(1));
    EXPECT_TRUE(window->states_page()->picture_list()->isEnabled());
    EXPECT_EQ(libraries.count(), 0);
}

// After a trial the teacher carries on editing: every command the trial
// locked answers again, and the New menu on the tool bar makes an entity.
TEST_F(EditorTrialTest, EndingTheTrialGivesBackEveryLockedControl)
{
    press(QStringLiteral("trial"));
    ASSERT_TRUE(window->trial_running());
    press(QStringLiteral("end_trial"));
    ASSERT_FALSE(window->trial_running());

    for (const char* name : {"new_simple", "new_logical", "new_plain", "load", "library_manager", "save", "close"})
        EXPECT_TRUE(window->action(QString::fromLatin1(name))->isEnabled()) << name;
    // Undo and Redo follow the entity's history, not the trial.
    EXPECT_EQ(window->action(QStringLiteral("undo"))->isEnabled(), window->document().undo_stack().canUndo());
    EXPECT_EQ(window->action(QStringLiteral("redo"))->isEnabled(), window->document().undo_stack().canRedo());
    // No picture is chosen, so there is nothing to assign.
    EXPECT_FALSE(window->states_page()->assign_button()->isEnabled());
    if (QByteArray folder = qgetenv("TESSARY_SCREENSHOT_DIR"); !folder.isEmpty())
        window->grab().save(
            QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("formwright-after-trial.png")));

    auto* tools = window->findChild<QToolBar*>(QStringLiteral("tools"));
    auto* new_button = tools->findChild<QToolButton*>(QStringLiteral("new_button"));
    ASSERT_TRUE(new_button);
    EXPECT_TRUE(new_button->isEnabled());
    QTimer::singleShot(0, [&] {
        QMenu* menu = new_button->menu();
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    questions->three_way.push_back(Answer::No);
    QTest::mouseClick(new_button, Qt::LeftButton);
    ASSERT_TRUE(window->document().has_entity());
    EXPECT_NE(window->document().entity()->name, QStringLiteral("Car"));
}

// "Save the entity …?" only when something would be lost: never for an
// entity as it was opened, saved or tried out.
TEST_F(EditorTrialTest, TheSaveQuestionComesOnlyForUnsavedChanges)
{
    const QString copy = dir.filePath(QStringLiteral("Car.mof"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSARY_SOURCE_DIR "/data/libraries/Physics/Car.mof"), copy));
    ASSERT_TRUE(window->open_file(copy));
    // The window system adds the program's name; the title does not repeat it.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("<Car> (") + QFileInfo(copy).absoluteFilePath() + u')');
    // The combination grid names each state by its range, not its number.
    CombinationModel* grid = window->states_page()->combination_model();
    ASSERT_TRUE(grid->combinations());
    EXPECT_EQ(grid->data(grid->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("Speed: 0-30"));
    auto close_entity = [&] { QTest::keySequence(window.get(), window->action(QStringLiteral("close"))->shortcut()); };

    close_entity();
    EXPECT_TRUE(questions->asked.isEmpty()) << questions->asked.join(u'|').toStdString();
    EXPECT_FALSE(window->document().has_entity());

    ASSERT_TRUE(window->open_file(copy));
    window->show_entity_page();
    QLineEdit* name = window->entity_page()->name_edit();
    name->setFocus();
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, QStringLiteral("X"));
    questions->three_way.push_back(Answer::Cancel);
    close_entity();
    ASSERT_EQ(questions->asked.size(), 1);
    EXPECT_EQ(questions->asked.takeFirst(), QStringLiteral("Save the entity CarX?"));
    ASSERT_TRUE(window->document().has_entity());

    // Saved in place (No to a new identity), it has nothing left to ask.
    questions->three_way.push_back(Answer::No);
    QTest::keySequence(window.get(), window->action(QStringLiteral("save"))->shortcut());
    questions->asked.clear();
    close_entity();
    EXPECT_TRUE(questions->asked.isEmpty()) << questions->asked.join(u'|').toStdString();

    // A trial of an unchanged entity leaves it where it was, unchanged.
    ASSERT_TRUE(window->open_file(copy));
    press(QStringLiteral("trial"));
    press(QStringLiteral("end_trial"));
    EXPECT_EQ(window->document().file_path(), QFileInfo(copy).absoluteFilePath());
    close_entity();
    EXPECT_TRUE(questions->asked.isEmpty()) << questions->asked.join(u'|').toStdString();
    EXPECT_FALSE(window->document().has_entity());
}

TEST_F(EditorTrialTest, ClosingTheWindowEndsARunningTrial)
{
    QSignalSpy ended(window.get(), &EditorWindow::trial_ended);
    // A change the teacher tries out before saving it.
    QTest::keyClicks(window->entity_page()->name_edit(), QStringLiteral("2"));
    ASSERT_TRUE(window->start_trial());
    // Cancel keeps the window open, and the trial with it.
    questions->three_way.push_back(Answer::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->trial_running());
    EXPECT_TRUE(QFileInfo::exists(test_folder()));

    questions->three_way.push_back(Answer::No);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(test_folder()));
}

TEST_F(EditorTrialTest, TheGridFollowsTheCombinationTheSheetSends)
{
    ASSERT_TRUE(window->start_trial());
    CombinationModel* model = window->states_page()->combination_model();
    const Combinations* combinations = model->combinations();
    ASSERT_TRUE(combinations);
    // Each group's last combination, as a sheet object would send it.
    for (std::size_t g = 0; g < combinations->groups.size(); ++g) {
        const auto& group = combinations->groups[g].combinations;
        std::vector<editor_wire::StatePair> pairs;
        for (const Coordinate& c : group.back().coordinates)
            pairs.emplace_back(static_cast<std::uint8_t>(c.attribute_id), static_cast<std::uint8_t>(c.state_index));
        ASSERT_TRUE(window->select_combination(pairs));
        const QModelIndex current = window->states_page()->combination_view()->currentIndex();
        EXPECT_EQ(current.row(), static_cast<int>(g));
        EXPECT_EQ(current.column(), static_cast<int>(group.size()));
    }
    // A combination no group holds leaves the current cell where it was.
    const QModelIndex before = window->states_page()->combination_view()->currentIndex();
    EXPECT_FALSE(window->select_combination({{200, 1}}));
    EXPECT_EQ(window->states_page()->combination_view()->currentIndex(), before);
    // In the window's language, English here.
    EXPECT_EQ(window->statusBar()->findChild<QLabel*>()->text(),
        QStringLiteral("From the sheet: 1 state, attribute 200, state 1"));
}

TEST_F(EditorTrialTest, LanguageSwitchRenamesTheCommands)
{
    // The English text is read from the window and not written here, so the way back is tested
    // without fixing its wording.
    const QString english = window->action(QStringLiteral("trial"))->text();
    window->switch_language(QStringLiteral(TESSARY_SOURCE_DIR "/data/lang/formwright/greek2.txt"));
    EXPECT_EQ(window->action(QStringLiteral("trial"))->text(), QStringLiteral("Δοκιμή"));
    EXPECT_EQ(window->action(QStringLiteral("end_trial"))->text(), QStringLiteral("Τέλος Δοκιμής"));
    window->switch_language(QStringLiteral(TESSARY_SOURCE_DIR "/data/lang/formwright/english2.txt"));
    EXPECT_EQ(window->action(QStringLiteral("trial"))->text(), english);
}

} // namespace
} // namespace formwright::testing
