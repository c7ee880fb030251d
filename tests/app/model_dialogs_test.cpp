// Models in the school's folders as pupils and teachers use them: the open,
// save, delete and send dialogs clicked with the mouse, import and export
// through a scripted file chooser, the logic example judged through the
// window by the real reasoning engine, and the history window.

#include "app/history_window.h"
#include "app/model_dialogs.h"
#include "app/model_window.h"
#include "documents/history_writer.h"
#include "logic/logic_test.h"
#include "logic/prolog_engine.h"
#include "modal_dialogs.h"
#include "model/sheet_object.h"
#include "model/sheet_relation.h"
#include "model/slider.h"
#include "model_window_options.h"
#include "platform/clock.h"
#include "platform/language.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"
#include "school/school.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"
#include "sheet_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace tessary {
namespace {

// Follows pupils and a teacher through the dialogs that open, save, delete, send and judge models,
// and through the history window. Each test has one school in a temporary folder; login replaces
// the window and the history, so one user finds another's work only through the files. A step
// queues its answers first (a dialog handler, file names for the chooser, a Yes or No for the
// notifier), then triggers the action, then looks at messages, files or history. Messages are
// compared by number and place, so the list is cleared before the step that is judged.
const QString examples = QStringLiteral(TESSARY_SOURCE_DIR "/examples/logic");

// The file dialogs, answered by the test.
class ScriptedChooser final : public ModelFileChooser {
public:
    // Opening and saving draw on the same queue, so the answers have to stand in the order in
    // which the window asks.
    QString open_file(QWidget*, const QString&, const QString&, const QString&) override { return next(); }
    QString save_file(QWidget*, const QString&, const QString&, const QString&) override { return next(); }
    std::deque<QString> answers;

private:
    // With no answer left it gives an empty name, the same as a file dialog that was cancelled.
    QString next()
    {
        if (answers.empty())
            return {};
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
};

// One engine for the whole program: it starts only once per process.
RuleJudge* engine()
{
    // The lambda runs at the first call only. If the start fails, that one call reports it and
    // later callers get null. The engine stays owned by this static, so callers must not delete
    // what they are given.
    static const std::unique_ptr<PrologEngine> started = [] {
        QString error;
        auto e = PrologEngine::start(QStringLiteral(TESSARY_PROGRAM_DIR "/tessary"),
            prolog_state_path(QStringLiteral(TESSARY_PROGRAM_DIR)), 2, &error);
        EXPECT_TRUE(e) << error.toStdString();
        return e;
    }();
    return started.get();
}

// QFile::copy neither makes folders nor replaces a file, so the folder is made and an old target
// removed beforehand.
void copy_file(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).path());
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
}

using testing::click_item;
using testing::click_row;
using testing::with_dialog;

// Types as a user would, so the field sends its edit signals. The Backspace clears the selected
// old text even when `text` is empty and no key follows.
void type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

class ModelDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        data = fixture.data_folder();
        school = std::make_unique<School>(temp.filePath(QStringLiteral("tessary.ini")), data);
        ASSERT_TRUE(school->create_first_school({}).ok());
        ASSERT_TRUE(school->add_user(QStringLiteral("pupils"), QStringLiteral("anna")));
        ASSERT_TRUE(school->add_user(QStringLiteral("pupils"), QStringLiteral("bill")));
        ASSERT_TRUE(school->add_subject(QStringLiteral("Logic")));
        // Whatever setting up the school reported is dropped, so the tests count only their own
        // messages.
        notifier.messages.clear();
        login(QStringLiteral("anna"));
    }

    // Changes the user by building a new window on the same school. The sheet, the mode and the
    // history start anew, while the chooser and any answers still queued in it carry over.
    void login(const QString& user)
    {
        // The window was given plain pointers to the school and the history, so it has to go
        // before the history is replaced.
        window.reset();
        school->set_current_user(*school->find_user(user));
        history = std::make_unique<HistoryWriter>(clock);
        history->write_header(user);
        ModelWindowOptions options = testing::window_options(data);
        options.school = school.get();
        options.history = history.get();
        options.file_chooser = chooser;
        // Handed over as a function, so the engine is fetched when the window calls it and not
        // while the options are filled in.
        options.judge = [] { return engine(); };
        window = std::make_unique<ModelWindow>(fixture.palettes, notifier, options);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The path ends with a separator, so callers append a file name directly.
    QString folder_of(const QString& class_name, const QString& user, const QString& subject) const
    {
        return school->tree().subject_folder(class_name, user, subject);
    }

    // QAction::trigger does nothing on a disabled action, so without the second check a step could
    // be left out unnoticed. The assertions leave only this helper, and the test goes on after
    // them.
    void trigger(const QString& name)
    {
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        ASSERT_TRUE(a->isEnabled()) << name.toStdString();
        a->trigger();
    }

    // Comparing this whole list checks two things at once: that the expected message came and that
    // no other one did.
    QStringList texts() const
    {
        QStringList out;
        for (const auto& m : notifier.messages)
            out << m.text;
        return out;
    }

    // Saves the open model as `title` in `subject` through the save dialog.
    void save_as(const QString& subject, const QString& title)
    {
        // The handler has to be in place before the trigger, because the dialog is answered while
        // the action is still running. When the title exists already, the answer to the question
        // about replacing must be queued in the notifier as well.
        with_dialog([&](QDialog& d) {
            auto& dialog = static_cast<ModelSaveDialog&>(d);
            click_row(dialog.subjects(), subject);
            type(dialog.title(), title);
            QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
        });
        trigger(QStringLiteral("save_as"));
    }

    QTemporaryDir temp;
    testing::SheetFixture fixture;
    QString data;
    RecordingNotifier notifier;
    FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0))};
    std::unique_ptr<School> school;
    std::unique_ptr<HistoryWriter> history;
    // Shared with each window through its options, so the tests can queue names whichever user is
    // logged in.
    std::shared_ptr<ScriptedChooser> chooser = std::make_shared<ScriptedChooser>();
    // Declared last, so it is destroyed before the history, the school and the notifier it uses.
    std::unique_ptr<ModelWindow> window;
};

TEST_F(ModelDialogsTest, APupilOpensAClassmatesModelFromTheClassTree)
{
    const QString bills = folder_of(QStringLiteral("pupils"), QStringLiteral("bill"), QStringLiteral("Logic"));
    // Put into the folder directly, so the model is there without bill having to log in and save
    // it.
    copy_file(examples + QStringLiteral("/class/right.mdl"), bills + QStringLiteral("right.mdl"));
    QFile damaged(bills + QStringLiteral("damaged.mdl"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a model");
    damaged.close();
    window->set_mode(ModellingMode::Logical);

    with_dialog([&](QDialog& d) {
        auto& dialog = static_cast<ModelTreeDialog&>(d);
        // Classes sorted, each with its users; the pupil's own node chosen.
        QTreeWidget* left = dialog.left();
        ASSERT_EQ(left->topLevelItemCount(), 2);
        EXPECT_EQ(left->topLevelItem(0)->text(0), QStringLiteral("pupils"));
        EXPECT_EQ(left->topLevelItem(1)->text(0), QStringLiteral("teachers"));
        EXPECT_EQ(left->currentItem()->text(0), QStringLiteral("anna"));
        // Anna has no model yet, so the two found after the click on bill show that the right-hand
        // tree follows the chosen user.
        EXPECT_EQ(dialog.find_right(QStringLiteral("Logic"))->childCount(), 0);

        click_item(left, dialog.find_left(QStringLiteral("pupils"), QStringLiteral("bill")));
        EXPECT_EQ(dialog.chosen_user(), QStringLiteral("bill"));
        QTreeWidgetItem* logic = dialog.find_right(QStringLiteral("Logic"));
        ASSERT_NE(logic, nullptr);
        ASSERT_EQ(logic->childCount(), 2) << "the damaged model is shown too";
        EXPECT_EQ(logic->child(0)->text(0), QStringLiteral("damaged"));
        // OK without a model keeps the dialog open.
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        click_item(dialog.right(), dialog.find_right(QStringLiteral("Logic"), QStringLiteral("right")));
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    });
    trigger(QStringLiteral("open"));
    // The path is bill's own file: opening a classmate's model makes no copy in anna's folder.
    EXPECT_EQ(window->model_path(), bills + QStringLiteral("right.mdl"));
    EXPECT_GT(window->model().relations().count(), 0);
    EXPECT_EQ(window->model_subject(), QStringLiteral("Logic"));

    // The damaged one says why it does not open.
    notifier.messages.clear();
    notifier.answers = {Notifier::Answer::No}; // do not save the open model
    with_dialog([&](QDialog& d) {
        auto& dialog = static_cast<ModelTreeDialog&>(d);
        click_item(dialog.left(), dialog.find_left(QStringLiteral("pupils"), QStringLiteral("bill")));
        click_item(dialog.right(), dialog.find_right(QStringLiteral("Logic"), QStringLiteral("damaged")));
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    });
    trigger(QStringLiteral("open"));
    ASSERT_FALSE(notifier.messages.empty());
    // Only the start is compared, since the message may go on after it. The last message is taken
    // because the question about saving can come before it.
    EXPECT_TRUE(notifier.messages.back().text.startsWith(QStringLiteral("Msg4"))) << texts().join('|').toStdString();
}

TEST_F(ModelDialogsTest, SavingAsksBeforeReplacingAndRefusesNamesThatLeaveTheFolder)
{
    window->set_mode(ModellingMode::Logical);
    // The chooser supplies the file that import asks for; this gives the sheet something worth
    // saving.
    chooser->answers = {examples + QStringLiteral("/class/right.mdl")};
    trigger(QStringLiteral("import"));
    ASSERT_GT(window->model().objects().count(), 0);

    save_as(QStringLiteral("Logic"), QStringLiteral("mine"));
    const QString mine = folder_of(QStringLiteral("pupils"), QStringLiteral("anna"), QStringLiteral("Logic"))
        + QStringLiteral("mine.mdl");
    ASSERT_TRUE(QFileInfo::exists(mine));
    EXPECT_EQ(window->model_path(), mine);
    // Compared again after all the refused attempts, to show that none of them wrote to the file.
    const QDateTime first = QFileInfo(mine).lastModified();

    // The same title again: No keeps the old file and the dialog open.
    notifier.messages.clear();
    notifier.answers = {Notifier::Answer::No};
    bool still_open = false;
    with_dialog([&](QDialog& d) {
        auto& dialog = static_cast<ModelSaveDialog&>(d);
        EXPECT_EQ(dialog.subjects()->currentItem()->text(), QStringLiteral("Logic")) << "remembered from before";
        // Picking an existing model copies its name into the title field, which makes OK a request
        // to replace it.
        click_row(dialog.models(), QStringLiteral("mine"));
        EXPECT_EQ(dialog.title()->text(), QStringLiteral("mine"));
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
        still_open = dialog.isVisible();
        // Names that would leave the subject folder are refused.
        for (const QString& bad : {QStringLiteral("../../bill/Logic/x"), QStringLiteral(".."), QStringLiteral("MA"),
                 QString(260, QLatin1Char('a'))}) {
            type(dialog.title(), bad);
            QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
            EXPECT_TRUE(dialog.isVisible()) << bad.toStdString();
        }
    });
    trigger(QStringLiteral("save_as"));
    EXPECT_TRUE(still_open);
    ASSERT_GE(notifier.messages.size(), 5u);
    EXPECT_EQ(notifier.messages[0].text, QStringLiteral("Msg29"));
    EXPECT_EQ(notifier.messages[0].buttons, Notifier::Buttons::YesNo);
    EXPECT_EQ(notifier.messages[1].text, QStringLiteral("NameSeparator"));
    EXPECT_EQ(notifier.messages[2].text, QStringLiteral("NameDots"));
    EXPECT_EQ(notifier.messages[3].text, QStringLiteral("NameReserved"));
    EXPECT_EQ(notifier.messages[4].text, QStringLiteral("NameTooLong"));
    // From anna's Logic folder, "../../bill/Logic/x" would climb to the class folder and come down
    // in bill's, so that is where a stray x.mdl would appear.
    EXPECT_FALSE(QFileInfo::exists(folder_of(QStringLiteral("pupils"), QStringLiteral("bill"), QStringLiteral("Logic"))
        + QStringLiteral("x.mdl")));
    EXPECT_FALSE(QFileInfo::exists(folder_of(QStringLiteral("pupils"), QStringLiteral("anna"), QStringLiteral("Logic"))
        + QStringLiteral("MA.mdl")));
    EXPECT_EQ(QFileInfo(mine).lastModified(), first);

    // Yes replaces it.
    notifier.answers = {Notifier::Answer::Yes};
    save_as(QStringLiteral("Logic"), QStringLiteral("mine"));
    EXPECT_TRUE(QFileInfo::exists(mine));
}

TEST_F(ModelDialogsTest, OnlyTeachersDeleteTheModelsOfOthers)
{
    const QString bills = folder_of(QStringLiteral("pupils"), QStringLiteral("bill"), QStringLiteral("Logic"));
    const QString annas = folder_of(QStringLiteral("pupils"), QStringLiteral("anna"), QStringLiteral("Logic"));
    copy_file(examples + QStringLiteral("/class/right.mdl"), bills + QStringLiteral("right.mdl"));
    copy_file(examples + QStringLiteral("/class/wrong.mdl"), annas + QStringLiteral("wrong.mdl"));

    // An empty title leaves the model unchosen, so OK is pressed with only a user selected.
    const auto delete_in = [&](const QString& user, const QString& title) {
        with_dialog([&](QDialog& d) {
            auto& dialog = static_cast<ModelTreeDialog&>(d);
            click_item(dialog.left(), dialog.find_left(QStringLiteral("pupils"), user));
            if (!title.isEmpty())
                click_item(dialog.right(), dialog.find_right(QStringLiteral("Logic"), title));
            QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
            // The dialog stays for further deletions.
            EXPECT_TRUE(dialog.isVisible());
        });
        trigger(QStringLiteral("delete_model"));
    };

    delete_in(QStringLiteral("bill"), QStringLiteral("right"));
    // A pupil is refused outright: Msg94 is the only message, and no answer had to be queued for a
    // question.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Msg94")});
    EXPECT_TRUE(QFileInfo::exists(bills + QStringLiteral("right.mdl")));

    notifier.messages.clear();
    // With nothing chosen there is nothing to confirm, so a message other than the question comes.
    delete_in(QStringLiteral("anna"), QString());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Msg50")});

    notifier.messages.clear();
    notifier.answers = {Notifier::Answer::Yes};
    delete_in(QStringLiteral("anna"), QStringLiteral("wrong"));
    // The question is the only message; a deletion that succeeds adds none.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Msg51")});
    EXPECT_FALSE(QFileInfo::exists(annas + QStringLiteral("wrong.mdl")));
    EXPECT_TRUE(history->text().contains(QStringLiteral("Delete Model"))) << history->text().toStdString();

    // A teacher may.
    login(QStringLiteral("teacher"));
    notifier.messages.clear();
    notifier.answers = {Notifier::Answer::Yes};
    delete_in(QStringLiteral("bill"), QStringLiteral("right"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Msg51")});
    EXPECT_FALSE(QFileInfo::exists(bills + QStringLiteral("right.mdl")));
}

TEST_F(ModelDialogsTest, ImportExportAndSendingToAClassmatesIncomingFiles)
{
    window->set_mode(ModellingMode::Logical);
    chooser->answers = {examples + QStringLiteral("/class/wrong.mdl")};
    trigger(QStringLiteral("import"));
    // An imported model keeps the path it was read from. This is the value that the export further
    // down must leave alone.
    EXPECT_EQ(window->model_path(), examples + QStringLiteral("/class/wrong.mdl"));
    // Kept as a number, since the window that holds this model is gone by the time bill opens his
    // copy.
    const int relations = window->model().relations().count();
    ASSERT_GT(relations, 0);

    // Given without a suffix: the check below looks for copy.mdl, so the export has to add it.
    const QString exported = temp.filePath(QStringLiteral("out/copy"));
    QDir().mkpath(temp.filePath(QStringLiteral("out")));
    chooser->answers = {exported};
    trigger(QStringLiteral("export"));
    EXPECT_TRUE(QFileInfo::exists(exported + QStringLiteral(".mdl")));
    EXPECT_EQ(window->model_path(), examples + QStringLiteral("/class/wrong.mdl")) << "export is a copy";

    // A model goes to a classmate under its title.
    save_as(QStringLiteral("Logic"), QStringLiteral("for bill"));
    with_dialog([&](QDialog& d) {
        auto& dialog = static_cast<ModelTreeDialog&>(d);
        // Sending needs only a receiver, so the tree with subjects and models is hidden.
        EXPECT_FALSE(dialog.right()->isVisible());
        click_item(dialog.left(), dialog.find_left(QStringLiteral("pupils"), QStringLiteral("bill")));
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    });
    notifier.messages.clear();
    trigger(QStringLiteral("send_model"));
    // The received file lies in a folder that is reached like a subject, and the title it was
    // saved under becomes its file name.
    const QString incoming
        = folder_of(QStringLiteral("pupils"), QStringLiteral("bill"), QStringLiteral("IncomingFiles"))
        + QStringLiteral("for bill.mdl");
    EXPECT_TRUE(QFileInfo::exists(incoming)) << texts().join('|').toStdString();

    // Bill sees it in his IncomingFiles and opens it.
    login(QStringLiteral("bill"));
    window->set_mode(ModellingMode::Logical);
    with_dialog([&](QDialog& d) {
        auto& dialog = static_cast<ModelTreeDialog&>(d);
        // No user is clicked here, because the dialog opens with the node of the logged-in user
        // already chosen.
        click_item(dialog.right(), dialog.find_right(QStringLiteral("IncomingFiles"), QStringLiteral("for bill")));
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    });
    trigger(QStringLiteral("open"));
    EXPECT_EQ(window->model_path(), incoming);
    EXPECT_EQ(window->model().relations().count(), relations);
}

TEST_F(ModelDialogsTest, TheLogicExampleIsJudgedThroughTheWindow)
{
    // The teacher saves the reference of "Logic" from the save dialog's box.
    login(QStringLiteral("teacher"));
    window->set_mode(ModellingMode::Logical);
    chooser->answers = {examples + QStringLiteral("/teacher.mdl")};
    trigger(QStringLiteral("import"));
    // Leaves out anything the import reported, so that the text list below belongs to the save
    // alone.
    notifier.messages.clear();
    with_dialog([&](QDialog& d) {
        auto& dialog = static_cast<ModelSaveDialog&>(d);
        ASSERT_TRUE(dialog.reference_box()->isVisible());
        click_row(dialog.subjects(), QStringLiteral("Logic"));
        QTest::mouseClick(dialog.reference_box(), Qt::LeftButton);
        // A reference has a fixed file name, so ticking the box takes the title out of use.
        EXPECT_FALSE(dialog.title()->isEnabled());
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    });
    trigger(QStringLiteral("save_as"));
    // In logical modelling the reference is a rule file, hence the ending .txt.
    const QString reference
        = folder_of(QStringLiteral("teachers"), QStringLiteral("teacher"), QStringLiteral("Logic")) + "MA.txt";
    ASSERT_TRUE(QFileInfo::exists(reference)) << texts().join('|').toStdString();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("ReferenceBoxInfo")});

    // A pupil does not see the box.
    login(QStringLiteral("anna"));
    // This handler only looks and presses nothing; no model is saved for anna here.
    with_dialog([&](QDialog& d) { EXPECT_FALSE(static_cast<ModelSaveDialog&>(d).reference_box()->isVisible()); });
    trigger(QStringLiteral("save_as"));

    // The pupil chooses the teacher's reference.
    trigger(QStringLiteral("mode_logical"));
    with_dialog([&](QDialog& d) {
        auto& dialog = static_cast<ModelTreeDialog&>(d);
        // Pressed before anything is chosen, to show that OK alone does not accept an empty
        // choice.
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << "no subject chosen";
        click_item(dialog.left(), dialog.find_left(QStringLiteral("teachers"), QStringLiteral("teacher")));
        ASSERT_EQ(dialog.right()->topLevelItemCount(), 1);
        click_item(dialog.right(), dialog.find_right(QStringLiteral("Logic")));
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    });
    notifier.messages.clear();
    trigger(QStringLiteral("reference"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Msg41")});
    // The title joins user and subject with two colons; the history entries use the same form.
    EXPECT_EQ(window->logic_test().reference_title(), QStringLiteral("teacher::Logic"));

    // One model that matches the reference and one that does not. The second text is only a part
    // of the message, which is why the loop searches for it instead of comparing the whole.
    const struct {
        const char* model;
        const char* verdict;
    } cases[] = {
        {"/class/right.mdl", "Well done! Your rule is equivalent to the rule of the reference model."},
        {"/class/wrong.mdl", "you conclude Lamp 2 (Switch) = off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // Only the model changes from case to case; the reference chosen before the loop stays in
        // force across the imports.
        chooser->answers = {examples + QString::fromLatin1(c.model)};
        trigger(QStringLiteral("import"));
        // Cleared after the import, so the one message counted below is the verdict.
        notifier.messages.clear();
        QAction* test = window->action(QStringLiteral("test"));
        ASSERT_TRUE(test->isEnabled());
        test->trigger();
        ASSERT_EQ(notifier.messages.size(), 1u) << texts().join('|').toStdString();
        EXPECT_TRUE(notifier.messages[0].text.contains(QString::fromLatin1(c.verdict)))
            << notifier.messages[0].text.toStdString();
    }
    EXPECT_TRUE(history->text().contains(QStringLiteral("Test Model\tteacher::Logic\tYour rule differs")))
        << history->text().toStdString();
}

// "Save as Reference Model" follows the mode, for teachers only.
// A teacher's reference is a rule file in logical modelling and a model in
// mode 1; a pupil is never offered it.
TEST_F(ModelDialogsTest, SaveAsReferenceModelIsOfferedToTeachersOnly)
{
    struct Case {
        const char* user;
        ModellingMode mode;
        bool offered;
    };
    // Covers both modes for both users, with a new login each time so that no case inherits the
    // mode of the one before.
    for (const Case& c :
        {Case{"teacher", ModellingMode::Quantitative, true}, Case{"teacher", ModellingMode::Logical, true},
            Case{"anna", ModellingMode::Logical, false}, Case{"anna", ModellingMode::Quantitative, false}}) {
        SCOPED_TRACE(c.user);
        login(QString::fromLatin1(c.user));
        // Uses the keys Alt+1 and Alt+2 on the sheet instead of set_mode, so the shortcuts are
        // tested along the way.
        QTest::keyClick(&window->view(), c.mode == ModellingMode::Logical ? Qt::Key_2 : Qt::Key_1, Qt::AltModifier);
        EXPECT_EQ(window->mode(), c.mode);
        EXPECT_EQ(window->action(QStringLiteral("save_reference"))->isEnabled(), c.offered);
    }
}

TEST_F(ModelDialogsTest, TheAdministrationMenuSavesTheReferenceIntoAnOldOrANewSubject)
{
    login(QStringLiteral("teacher"));
    window->set_mode(ModellingMode::Logical);
    chooser->answers = {examples + QStringLiteral("/teacher.mdl")};
    trigger(QStringLiteral("import"));
    // The rule file of the existing subject; its presence and later its size tell whether a save
    // took place.
    const QString logic = folder_of(QStringLiteral("teachers"), QStringLiteral("teacher"), QStringLiteral("Logic"))
        + QStringLiteral("MA.txt");

    with_dialog([&](QDialog& d) {
        auto& dialog = static_cast<ReferenceSaveDialog&>(d);
        click_row(dialog.subjects(), QStringLiteral("Logic"));
        QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
    });
    trigger(QStringLiteral("save_reference"));
    ASSERT_TRUE(QFileInfo::exists(logic));

    // Saving again asks first; No keeps the file and the dialog. A new
    // subject named like an old one is refused by the school; a new one is
    // made, and Yes saves the reference there.
    QFile(logic).resize(0);
    notifier.messages.clear();
    notifier.answers = {Notifier::Answer::No};
    with_dialog([&](QDialog& d) {
        auto& dialog = static_cast<ReferenceSaveDialog&>(d);
        click_row(dialog.subjects(), QStringLiteral("Logic"));
        QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        std::deque<QString> names{QStringLiteral("Logic"), QStringLiteral("Optics")};
        // Stands in for the question about the name, giving "Logic" at the first click on New and
        // "Optics" at the second. It refers to a local queue, so it may be called only while this
        // handler runs.
        dialog.ask_new_subject = [&names] {
            QString n = names.front();
            names.pop_front();
            return n;
        };
        QTest::mouseClick(dialog.new_button(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        // Set only now, so that the Yes meets the question about the new subject and not the
        // earlier one about replacing.
        notifier.answers = {Notifier::Answer::Yes};
        QTest::mouseClick(dialog.new_button(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    trigger(QStringLiteral("save_reference"));
    EXPECT_EQ(QFileInfo(logic).size(), 0);
    ASSERT_GE(notifier.messages.size(), 3u);
    // The first message is the question about replacing and the last belongs to the new subject;
    // the refusal of the second "Logic" comes between them.
    EXPECT_EQ(notifier.messages[0].text, QStringLiteral("Msg90"));
    EXPECT_EQ(notifier.messages.back().text, QStringLiteral("Msg95"));
    EXPECT_TRUE(school->reg().subjects().contains(QStringLiteral("Optics")));
    EXPECT_TRUE(QFileInfo::exists(
        folder_of(QStringLiteral("teachers"), QStringLiteral("teacher"), QStringLiteral("Optics")) + "MA.txt"));
}

TEST_F(ModelDialogsTest, TheHistoryOfASessionIsShownSavedWithTheModelAndReadBack)
{
    // The rule file is put in place directly, so this test does not depend on a teacher saving it
    // first.
    copy_file(examples + QStringLiteral("/MA.txt"),
        folder_of(QStringLiteral("teachers"), QStringLiteral("teacher"), QStringLiteral("Logic"))
            + QStringLiteral("MA.txt"));
    window->set_mode(ModellingMode::Logical);
    chooser->answers = {examples + QStringLiteral("/class/right.mdl")};
    trigger(QStringLiteral("import"));
    // The clock moves only where the test says so. These steps of 10, 10, 10 and 30 seconds give
    // the elapsed time that is checked after the save.
    clock.advance_seconds(10);

    // The pupil attaches a NOT to an attribute, apart from the rule.
    SheetModel& model = window->model();
    SheetObject* weather = model.objects().get(0);
    SheetRelation& stray
        = model.add_relation(fixture.prototype(PaletteGroupKind::Logical, QStringLiteral("not")), 40, 420);
    // A discrete attribute belongs to one relation: show another one.
    bool attached = false;
    // Tries the attributes in turn until one can be attached. An attribute that yields no slider
    // is passed over, and sliders added on failed tries stay on the object.
    for (int i = 0; i < weather->prototype()->get_attributes().count() && !attached; ++i) {
        if (Slider* added = weather->add_slider(i))
            attached = model.attach(stray, {added, nullptr, nullptr}) == AttachOutcome::Attached;
    }
    ASSERT_TRUE(attached);
    // The slider and the relation were added to the model directly, so the scene has to build its
    // items again to match.
    window->scene().rebuild();
    clock.advance_seconds(10);

    // Chooses the teacher's reference and tests: the rule is right, and the
    // NOT is named as left out.
    with_dialog([&](QDialog& d) {
        auto& dialog = static_cast<ModelTreeDialog&>(d);
        click_item(dialog.left(), dialog.find_left(QStringLiteral("teachers"), QStringLiteral("teacher")));
        click_item(dialog.right(), dialog.find_right(QStringLiteral("Logic")));
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    });
    trigger(QStringLiteral("reference"));
    clock.advance_seconds(10);
    notifier.messages.clear();
    window->action(QStringLiteral("test"))->trigger();
    // The verdict and the remark about the relation left out arrive together as one message.
    ASSERT_EQ(notifier.messages.size(), 1u) << texts().join('|').toStdString();
    EXPECT_TRUE(notifier.messages[0].text.startsWith(QStringLiteral("Well done!")));
    EXPECT_TRUE(notifier.messages[0].text.contains(QStringLiteral("RelationsIgnored")));
    clock.advance_seconds(30);
    save_as(QStringLiteral("Logic"), QStringLiteral("session"));

    trigger(QStringLiteral("history_current"));
    HistoryWindow& shown = window->history_window();
    ASSERT_TRUE(shown.isVisible());
    EXPECT_TRUE(shown.showing_live());
    // A copy, because the login below destroys this window and the rows are still compared
    // afterwards.
    const std::vector<HistoryRow> session = shown.rows();
    ASSERT_GE(session.size(), 6u) << history->text().toStdString();
    EXPECT_EQ(session.front().action, QStringLiteral("Open Model"));
    EXPECT_EQ(session.back().action, QStringLiteral("Save Model"));
    // Counted from the first entry, the import: 10 + 10 + 10 + 30 seconds make one minute.
    EXPECT_EQ(session.back().elapsed, QStringLiteral("00 : 01 : 00"));

    // The filter shows one kind at a time.
    const struct {
        int index; // in the filter
        int rows;
    } kinds[] = {{1, 1}, {4, 2}}; // runs; tests (the reference and the Test)
    // The filter changes only how many rows are visible; index 0 shows the full session again.
    for (const auto& k : kinds) {
        shown.filter()->setCurrentIndex(k.index);
        EXPECT_EQ(shown.visible_rows(), k.rows) << k.index;
    }
    shown.filter()->setCurrentIndex(2); // attaches
    EXPECT_GE(shown.visible_rows(), 1);
    shown.filter()->setCurrentIndex(0);
    EXPECT_EQ(shown.visible_rows(), static_cast<int>(session.size()));

    // A teacher opens the saved model: its history comes back with it.
    login(QStringLiteral("teacher"));
    window->set_mode(ModellingMode::Logical);
    with_dialog([&](QDialog& d) {
        auto& dialog = static_cast<ModelTreeDialog&>(d);
        click_item(dialog.left(), dialog.find_left(QStringLiteral("pupils"), QStringLiteral("anna")));
        click_item(dialog.right(), dialog.find_right(QStringLiteral("Logic"), QStringLiteral("session")));
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    });
    trigger(QStringLiteral("open"));
    trigger(QStringLiteral("history_current"));
    const std::vector<HistoryRow>& reopened = window->history_window().rows();
    // All the rows of the pupil's session plus one, for the teacher's own opening of the model.
    ASSERT_EQ(reopened.size(), session.size() + 1);
    for (std::size_t i = 0; i < session.size(); ++i) {
        EXPECT_EQ(reopened[i].time, session[i].time);
        EXPECT_EQ(reopened[i].action, session[i].action);
        EXPECT_EQ(reopened[i].details, session[i].details);
    }
    EXPECT_EQ(reopened.back().action, QStringLiteral("Open Model"));

    // The CSV has one line per row.
    const QString csv = temp.filePath(QStringLiteral("anna.csv"));
    chooser->answers = {csv};
    HistoryWindow& teachers = window->history_window();
    teachers.action(QStringLiteral("export_csv"))->trigger();
    QFile csv_file(csv);
    ASSERT_TRUE(csv_file.open(QIODevice::ReadOnly));
    // The last line also ends with a line break, and skipping empty parts keeps that from counting
    // as one more row.
    const QStringList lines = QString::fromUtf8(csv_file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(reopened.size()) + 1);
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",file,Open Model,"))) << lines[1].toStdString();
    // Each row says when (an ISO 8601 date-time a spreadsheet reads), who
    // and in which class: the pupil's session, then the teacher's opening.
    EXPECT_EQ(lines[0], QStringLiteral("date_time,elapsed,user,class,kind,action,details"));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // A plain split at commas may cut the details into several cells, so at least seven are
        // asked for and only the first four are examined.
        const QStringList cells = lines[i].split(QLatin1Char(','));
        ASSERT_GE(cells.size(), 7) << lines[i].toStdString();
        const QDateTime when = QDateTime::fromString(cells[0], Qt::ISODate);
        EXPECT_TRUE(when.isValid()) << cells[0].toStdString();
        EXPECT_EQ(when.date(), clock.now().date());
        EXPECT_TRUE(QTime::fromString(cells[1], QStringLiteral("HH:mm:ss")).isValid()) << cells[1].toStdString();
        // Only the last line was made by the teacher; the rows before it must still name anna and
        // her class, although a teacher does the export.
        const bool last = i == lines.size() - 1;
        EXPECT_EQ(cells[2], last ? QStringLiteral("teacher") : QStringLiteral("anna")) << i;
        EXPECT_EQ(cells[3], last ? QStringLiteral("teachers") : QStringLiteral("pupils")) << i;
    }
    // With a filter on, the export holds what it shows and says so.
    teachers.filter()->setCurrentIndex(1); // runs
    const int filtered = teachers.visible_rows();
    ASSERT_LT(filtered, static_cast<int>(reopened.size()));
    notifier.messages.clear();
    chooser->answers = {csv};
    teachers.action(QStringLiteral("export_csv"))->trigger();
    // Closed and opened again, because a QFile that is already open refuses a second open and the
    // export has just rewritten the file.
    csv_file.close();
    ASSERT_TRUE(csv_file.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        QString::fromUtf8(csv_file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), filtered + 1);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, QStringLiteral("FilteredExport"));
    teachers.filter()->setCurrentIndex(0);

    // The teacher saves the history into a subject and opens it again from
    // the class tree, as well as the history saved beside the pupil's model.
    with_dialog([&](QDialog& d) {
        auto& dialog = static_cast<ModelSaveDialog&>(d);
        // The dialog is the one used for saving models, but for a history it offers no export.
        EXPECT_FALSE(dialog.export_button()->isVisible());
        click_row(dialog.subjects(), QStringLiteral("Logic"));
        type(dialog.title(), QStringLiteral("anna read"));
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    });
    teachers.action(QStringLiteral("save"))->trigger();
    const QString saved = folder_of(QStringLiteral("teachers"), QStringLiteral("teacher"), QStringLiteral("Logic"))
        + QStringLiteral("anna read.his");
    ASSERT_TRUE(QFileInfo::exists(saved));

    // Opens a saved history through the class tree. The same ModelTreeDialog serves here as for
    // models, only without an import button.
    const auto open_history = [&](const QString& class_name, const QString& user, const QString& title) {
        with_dialog([&](QDialog& d) {
            auto& dialog = static_cast<ModelTreeDialog&>(d);
            EXPECT_EQ(dialog.import_button(), nullptr);
            click_item(dialog.left(), dialog.find_left(class_name, user));
            click_item(dialog.right(), dialog.find_right(QStringLiteral("Logic"), title));
            QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
        });
        teachers.action(QStringLiteral("open"))->trigger();
    };
    open_history(QStringLiteral("teachers"), QStringLiteral("teacher"), QStringLiteral("anna read"));
    // From here on the window shows a file and no longer the session in progress.
    EXPECT_FALSE(teachers.showing_live());
    ASSERT_EQ(teachers.rows().size(), reopened.size());
    for (std::size_t i = 0; i < reopened.size(); ++i)
        EXPECT_EQ(teachers.rows()[i].action, reopened[i].action);

    open_history(QStringLiteral("pupils"), QStringLiteral("anna"), QStringLiteral("session"));
    // This history was written together with the model, before the teacher opened it, so it lacks
    // the extra row.
    ASSERT_EQ(teachers.rows().size(), session.size());
    // The save is itself the last row, so it must be recorded before the history is written to the
    // file.
    EXPECT_EQ(teachers.rows().back().action, QStringLiteral("Save Model"));

    // A damaged history is refused with its message.
    QFile bad(folder_of(QStringLiteral("teachers"), QStringLiteral("teacher"), QStringLiteral("Logic"))
        + QStringLiteral("bad.his"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a compound file");
    bad.close();
    notifier.messages.clear();
    open_history(QStringLiteral("teachers"), QStringLiteral("teacher"), QStringLiteral("bad"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("HistoryNotOpened")});

    // A new model's history starts afresh: nothing of the pupil's model,
    // a header naming who works on it, and its times counted from its own
    // first action.
    notifier.answers = {Notifier::Answer::No};
    trigger(QStringLiteral("new"));
    ASSERT_EQ(window->model().objects().count(), 0);
    EXPECT_FALSE(history->text().contains(QStringLiteral("Open Model"))) << history->text().toStdString();
    // The header alone does not count as a row: the text already names the teacher while the list
    // is still empty.
    EXPECT_TRUE(history_rows(history->text(), {}).empty());
    EXPECT_TRUE(history->text().contains(QStringLiteral("-teacher"))) << history->text().toStdString();
    clock.advance_seconds(5);
    history->record(QStringLiteral("Run Model"));
    const std::vector<HistoryRow> fresh = history_rows(history->text(), {});
    ASSERT_FALSE(fresh.empty()) << history->text().toStdString();
    // Five seconds passed between the new model and this first action, yet it reads zero, since
    // the count starts at the action and not at the header.
    EXPECT_EQ(fresh.front().elapsed, QStringLiteral("00 : 00 : 00"));
    EXPECT_EQ(fresh.front().user, QStringLiteral("teacher"));
}

} // namespace
} // namespace tessary
