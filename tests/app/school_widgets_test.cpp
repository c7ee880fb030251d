// The school's windows as a person uses them: the role choice, the login
// with and without a teacher's password, the launcher of the main frame,
// the management dialog and the notepad. No language is loaded, so every
// text is its key.

#include "app/hidden_keys.h"
#include "app/login_dialog.h"
#include "app/main_frame.h"
#include "app/message_box_notifier.h"
#include "app/notepad_window.h"
#include "app/role_dialog.h"
#include "app/subjects_dialog.h"
#include "app/user_management_dialog.h"
#include "documents/history_writer.h"
#include "documents/model_notepad.h"
#include "modal_dialogs.h"
#include "platform/ini_file.h"
#include "platform/language.h"
#include "platform/notifier.h"
#include "school/school.h"
#include "school/school_register.h"
#include "test_paths.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace tessary {
namespace {

// Gives each test a school of its own in a fresh temporary folder, and a notifier that keeps every
// message instead of showing it. Tests drive real dialogs with synthetic clicks and keys, then
// compare the recorded texts and the state of the school. The dialogs are opened with show() and
// not exec(), so the test body goes on while they are visible and reads their result afterwards.
class SchoolWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These are ASSERTs because a fatal failure in SetUp makes googletest skip the test body,
        // which would otherwise use a null school.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("data"))));
        school = std::make_unique<School>(
            dir.filePath(QStringLiteral("tessary.ini")), dir.filePath(QStringLiteral("data")));
        // The tests rely on what this creates: a "teacher" and a "pupil" without passwords, two
        // classes with "pupils" in row 1, and two subjects.
        ASSERT_TRUE(school->create_first_school({}).ok());
    }

    // Reduces the recorded messages to their texts, in the order they came, so one comparison
    // checks both which messages appeared and that there were no others. Caption and buttons have
    // to be read from notifier.messages itself.
    QStringList messages() const
    {
        QStringList out;
        for (const auto& m : notifier.messages)
            out << m.text;
        return out;
    }

    // Finds the button box by type, so it works for any dialog holding a QDialogButtonBox with an
    // OK button. ASSERT_NE needs a void function, and a failure leaves this helper without ending
    // the calling test.
    static void click_ok(QDialog& dialog)
    {
        auto* box = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }

    // Key presses that carry any character, Greek ones too.
    static void keys(QWidget* widget, const QString& text)
    {
        // The character travels as the text of the event, with no key code of its own, so letters
        // such as "Γ" that match no Qt key in a plain mapping still arrive. The events go straight
        // to the widget, which therefore needs no keyboard focus.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Replaces what the field holds, where keys() would add to it: typing "nobody" and then
    // "Pupil" leaves "Pupil". On an empty field the Backspace changes nothing.
    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        keys(field, text);
    }

    // Returns null when the tool bar has no widget for the action or the widget is not a
    // QToolButton, so callers that go on to use the button check it first. The button belongs to
    // the tool bar.
    QToolButton* launcher_button(MainFrame& frame, MainFrame::Launcher command)
    {
        return qobject_cast<QToolButton*>(frame.launcher()->widgetForAction(frame.launcher_action(command)));
    }

    // Members are destroyed in reverse order, so the folder is removed after the school that keeps
    // its files there.
    QTemporaryDir dir;
    RecordingNotifier notifier;
    std::unique_ptr<School> school;
};

TEST_F(SchoolWidgetsTest, RoleChoiceClosesWithTheChosenRole)
{
    RoleDialog teacher;
    teacher.show();
    QTest::mouseClick(teacher.teacher_button(), Qt::LeftButton);
    EXPECT_TRUE(teacher.chose_teacher());
    // The click must also close the dialog, with no OK to confirm the choice.
    EXPECT_FALSE(teacher.isVisible());

    RoleDialog student;
    student.show();
    QTest::mouseClick(student.student_button(), Qt::LeftButton);
    EXPECT_FALSE(student.chose_teacher());
    EXPECT_FALSE(student.isVisible());
}

TEST_F(SchoolWidgetsTest, UnknownNameShowsMsg3AndTheDialogStays)
{
    LoginDialog login(*school, notifier);
    login.show();
    EXPECT_EQ(login.name_field()->maxLength(), 19);
    type(login.name_field(), QStringLiteral("nobody"));
    click_ok(login);
    // The exact list matters: one message and nothing after it.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Msg3")});
    EXPECT_EQ(notifier.messages[0].caption, QStringLiteral("Advice"));
    EXPECT_TRUE(login.isVisible());
    // A refused name must not leave anyone logged in.
    EXPECT_FALSE(school->current_user().has_value());

    // A pupil without a password logs in by name.
    type(login.name_field(), QStringLiteral("Pupil"));
    EXPECT_FALSE(login.password_shown());
    click_ok(login);
    EXPECT_EQ(login.result(), QDialog::Accepted);
    ASSERT_TRUE(school->current_user().has_value());
    // Typed as "Pupil" but reported as "pupil": the name is matched without regard to case, and
    // the current user carries the spelling of the register.
    EXPECT_EQ(school->current_user()->user, QStringLiteral("pupil"));
}

TEST_F(SchoolWidgetsTest, TeacherSetsAPasswordFirstAndThenNeedsIt)
{
    {
        // The first dialog lives in its own block, so it is gone before the second one opens on
        // the same school.
        LoginDialog first(*school, notifier);
        int asked = 0;
        // Stands in for the question that asks for a new password. The counter shows that it is
        // put once, and the returned text becomes the teacher's password, which the second half of
        // the test logs in with.
        first.set_ask_new_password([&](const QString&) -> std::optional<QString> {
            ++asked;
            return QStringLiteral("chalk-42");
        });
        first.show();
        type(first.name_field(), QStringLiteral("teacher"));
        // Nothing is stored yet, so there is no password to type and the field stays hidden.
        EXPECT_FALSE(first.password_shown());
        click_ok(first);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(first.result(), QDialog::Accepted);
        EXPECT_TRUE(school->current_is_teacher());
    }
    // Without this the teacher would still be logged in when the second dialog opens.
    school->log_out();
    LoginDialog again(*school, notifier);
    again.set_ask_new_password([](const QString&) -> std::optional<QString> {
        // ADD_FAILURE records the failure and goes on, so the lambda still has to return
        // something; nullopt counts as a cancelled question.
        ADD_FAILURE() << "a password was asked for again";
        return std::nullopt;
    });
    again.show();
    type(again.name_field(), QStringLiteral("teacher"));
    ASSERT_TRUE(again.password_shown());
    // The name alone is not enough: OK goes on to the password field.
    click_ok(again);
    // Asks the dialog for its own focus widget, which is known even when the window is not the
    // active one; QApplication::focusWidget() would need it active.
    EXPECT_EQ(again.focusWidget(), again.password_field());
    EXPECT_TRUE(messages().isEmpty());
    // Differs from the stored "chalk-42" in the last character alone.
    type(again.password_field(), QStringLiteral("chalk-41"));
    click_ok(again);
    // A single entry also proves that the earlier OK with an empty password was not counted as a
    // wrong one.
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("WrongPassword")}));
    EXPECT_TRUE(again.isVisible());
    type(again.password_field(), QStringLiteral("chalk-42"));
    click_ok(again);
    EXPECT_EQ(again.result(), QDialog::Accepted);
}

// Typing a name and Enter, as everyone does: a name with a password shows
// its field at once and Enter goes there, not to "wrong password".
TEST_F(SchoolWidgetsTest, EnterAfterANameWithAPasswordGoesToItsField)
{
    // Sets the password directly on the school, so the dialog starts with a teacher who already
    // has one and asks for no new one.
    ASSERT_TRUE(school->set_password(QStringLiteral("teacher"), QStringLiteral("chalk-42")).ok());
    LoginDialog login(*school, notifier);
    login.show();
    // The focus check below uses QApplication::focusWidget(), which is null until a window of the
    // application is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    login.name_field()->setFocus();
    // The name comes in two parts to show that the field follows every change of the text: "teac"
    // is no user and shows nothing, "teacher" is one with a password and shows the field before
    // Enter is pressed.
    QTest::keyClicks(login.name_field(), QStringLiteral("teac"));
    EXPECT_FALSE(login.password_shown());
    QTest::keyClicks(login.name_field(), QStringLiteral("her"));
    EXPECT_TRUE(login.password_shown());
    QTest::keyClick(login.name_field(), Qt::Key_Return);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    ASSERT_TRUE(login.isVisible());
    // Fatal, because the keys that follow are meant for the password field and would prove nothing
    // if the focus were elsewhere.
    ASSERT_EQ(QApplication::focusWidget(), login.password_field());
    QTest::keyClicks(login.password_field(), QStringLiteral("chalk-42"));
    QTest::keyClick(login.password_field(), Qt::Key_Return);
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_TRUE(school->current_is_teacher());
}

TEST_F(SchoolWidgetsTest, CancelledFirstPasswordKeepsTheTeacherOut)
{
    LoginDialog login(*school, notifier);
    // nullopt is what the question gives back when the person cancels it.
    login.set_ask_new_password([](const QString&) -> std::optional<QString> { return std::nullopt; });
    login.show();
    type(login.name_field(), QStringLiteral("teacher"));
    click_ok(login);
    EXPECT_TRUE(login.isVisible());
    EXPECT_FALSE(school->current_user().has_value());
    // The cancelled question must leave no trace in the register: the teacher still counts as
    // having no password.
    EXPECT_EQ(school->password_state(QStringLiteral("teacher")), StoredPassword::None);
}

// A register edited by hand: a teacher without a password line, a pupil
// listed under the teachers. Neither may choose a teacher's password.
TEST_F(SchoolWidgetsTest, HandEditedTeacherWithoutPasswordIsRefused)
{
    // Pairs a prepared register with the name to log in with: in the first file the teacher's
    // password line is gone, in the second the pupil is listed as a teacher.
    const struct {
        const char* file;
        const char* name;
    } cases[] = {{"ini-passwords-removed.ini", "teacher"}, {"ini-pupil-in-teachers.ini", "pupil"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QFile source(QStringLiteral(TESSARY_TEST_DATA_DIR "/hostile/") + QString::fromUtf8(c.file));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray bytes = source.readAll();
        // The prepared files cannot know the temporary folder of this run, so they carry markers
        // that are replaced here by its real paths.
        bytes.replace("@DATA@", dir.filePath(QStringLiteral("data")).toUtf8());
        bytes.replace("@R@", dir.path().toUtf8());
        const QString path = dir.filePath(QString::fromUtf8(c.file));
        {
            // The block closes the file, and so flushes it, before the School below reads it.
            QFile target(path);
            ASSERT_TRUE(target.open(QIODevice::WriteOnly));
            target.write(bytes);
        }
        // A second School on the edited register; the one of the fixture keeps its own file. What
        // load() reports is dropped, since the login is what is tested here.
        School edited(path, dir.filePath(QStringLiteral("data")));
        (void)edited.load();
        // The notifier is shared by both passes, so the first one's message would otherwise show
        // up in the second.
        notifier.messages.clear();
        LoginDialog login(edited, notifier);
        login.set_ask_new_password([](const QString&) -> std::optional<QString> {
            ADD_FAILURE() << "a new teacher's password was asked for";
            return QStringLiteral("mine-now");
        });
        login.show();
        type(login.name_field(), QString::fromUtf8(c.name));
        click_ok(login);
        EXPECT_EQ(messages(), QStringList{QStringLiteral("TeacherWithoutPassword")});
        EXPECT_TRUE(login.isVisible());
        EXPECT_FALSE(edited.current_user().has_value());
        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        // Byte for byte the same as what was written above: neither loading nor the refused login
        // may touch the register.
        EXPECT_EQ(after.readAll(), bytes);
    }
}

// Once the first teacher chose a password the school is set up: a teacher
// whose password line is then removed by hand is refused too.
TEST_F(SchoolWidgetsTest, TeacherPasswordRemovedAfterSetUpIsRefused)
{
    ASSERT_TRUE(school->set_password(QStringLiteral("teacher"), QStringLiteral("chalk-42")).ok());
    // Changes the file behind the back of the running school. The same School object is used
    // afterwards with no reload here, so the refusal depends on the register as it now stands on
    // disk, not on the password set two steps earlier.
    IniFile ini = IniFile::load(school->settings_path());
    ini.remove_key(passwords_section(), QStringLiteral("teacher"));
    ASSERT_TRUE(ini.save());
    LoginDialog login(*school, notifier);
    login.set_ask_new_password([](const QString&) -> std::optional<QString> {
        ADD_FAILURE() << "a new teacher's password was asked for";
        return QStringLiteral("mine-now");
    });
    login.show();
    type(login.name_field(), QStringLiteral("teacher"));
    click_ok(login);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("TeacherWithoutPassword")});
    EXPECT_FALSE(school->current_user().has_value());
}

// Pupils work on a register they cannot write.
TEST_F(SchoolWidgetsTest, PupilLogsInOnARegisterWithoutWriteBits)
{
    const QString path = school->settings_path();
    // Takes the write bit from the owner too, since the test itself runs as the owner of the file.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    School shared(path, dir.filePath(QStringLiteral("data")));
    // An empty list means that loading had nothing to report, so a register that can't be written
    // is not a problem in itself.
    EXPECT_TRUE(shared.load().isEmpty());
    LoginDialog login(shared, notifier);
    login.show();
    type(login.name_field(), QStringLiteral("pupil"));
    click_ok(login);
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(shared.current_user().has_value());
    EXPECT_EQ(shared.current_user()->user, QStringLiteral("pupil"));
    (void)QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Adds a shown main frame with a history to the school of the base fixture. The frame starts
// without a school, so a test can look at it before login; log_in() then supplies the school and
// its user together.
class FrameTest : public SchoolWidgetsTest {
protected:
    void SetUp() override
    {
        // The base goes first, since it creates the school that log_in() uses.
        SchoolWidgetsTest::SetUp();
        frame = std::make_unique<MainFrame>();
        frame->set_notifier(&notifier);
        frame->set_history(&history);
        frame->show();
    }
    // Logs a user in without the dialog. The name must be in the register, because the result of
    // find_user() is dereferenced unchecked.
    void log_in(const char* name)
    {
        school->set_current_user(*school->find_user(QString::fromUtf8(name)));
        // Handing over the school after the user is set is what makes the frame show that user. It
        // is repeated at each login, so a test can change from pupil to teacher on the same frame.
        frame->set_school(school.get());
    }

    // Declared before the history, whose initializer uses it. The frame comes last and is
    // destroyed first, because it was given pointers to the history and the notifier.
    FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    // The lookup returns the key it was asked for, so history lines can be compared with their
    // keys.
    HistoryWriter history{clock, [](const QString&, const QString& key) { return key; }};
    std::unique_ptr<MainFrame> frame;
};

// "Change user" asks the work to be saved first; a refusal keeps the user,
// otherwise the history names who left and the next login begins.
TEST_F(FrameTest, ChangeUserAsksToSaveWritesTheHistoryAndHandsOver)
{
    log_in("pupil");
    // Captured by reference below, so the test can switch from refusing to allowing between two
    // clicks without setting the callbacks again.
    bool may_leave = false;
    int asked = 0, changed = 0;
    frame->set_user_change(
        [&] {
            ++asked;
            return may_leave;
        },
        [&] { ++changed; });
    QToolButton* button = launcher_button(*frame, MainFrame::Launcher::ChangeUser);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(changed, 0);
    // A refusal must leave no line, or the history would name a change that did not happen.
    EXPECT_FALSE(history.text().contains(QStringLiteral("Change User")));

    may_leave = true;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(changed, 1);
    // The tabs are part of the check: the action and the name of the user who leaves are separate
    // columns.
    EXPECT_TRUE(history.text().contains(QStringLiteral("\tChange User\tpupil"))) << history.text().toStdString();
}

TEST_F(FrameTest, TitleNamesUserAndClassAfterLogin)
{
    // Before any login the title is the bare program name.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Quorra"));
    log_in("pupil");
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Quorra - pupil  /  pupils"));
}

TEST_F(FrameTest, ModelsButtonTwiceShowsHidesAndWritesTwoLines)
{
    log_in("pupil");
    QToolButton* models = launcher_button(*frame, MainFrame::Launcher::Models);
    ASSERT_NE(models, nullptr);
    QTest::mouseClick(models, Qt::LeftButton);
    // Checked after each click, so the button, the window and the history are shown to move
    // together.
    EXPECT_TRUE(frame->model_window()->isVisible());
    EXPECT_TRUE(frame->launcher_action(MainFrame::Launcher::Models)->isChecked());
    QTest::mouseClick(models, Qt::LeftButton);
    EXPECT_FALSE(frame->model_window()->isVisible());

    const QStringList lines = history.text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Fatal, because the lines are read by index next.
    ASSERT_EQ(lines.size(), 4); // the date and user header, then the two toggles
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("-pupil")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("\tOpen\t\t\tQuorra Space"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("\tClose\t\t\tQuorra Space"))) << lines[3].toStdString();

    // Closing the window itself unchecks the button, with its history line.
    QTest::mouseClick(models, Qt::LeftButton);
    frame->model_window()->close();
    QCoreApplication::processEvents(); // the button follows once the close was accepted
    EXPECT_FALSE(frame->launcher_action(MainFrame::Launcher::Models)->isChecked());
    // Two closings so far: the second click on the button, and close() on the window itself. The
    // third click added an "Open" line, which the pattern does not match.
    EXPECT_EQ(history.text().count(QStringLiteral("Close\t")), 2);
}

TEST_F(FrameTest, AWorkWindowLargerThanTheScreenIsFittedToIt)
{
    auto* window = new QWidget;
    window->resize(5000, 4000);
    // The frame does the fitting when it receives the window, so the size is checked right after
    // the call, before the window is ever shown.
    frame->set_model_window(window);
    const QSize screen = frame->screen()->availableGeometry().size();
    EXPECT_LE(window->width(), screen.width());
    EXPECT_LE(window->height(), screen.height());

    auto* small = new QWidget;
    small->resize(300, 200);
    frame->set_theme_window(small);
    // The fitting must only shrink: a window that already fits keeps its 300 by 200.
    EXPECT_EQ(small->size(), QSize(300, 200));
}

TEST_F(FrameTest, TeachersButtonsOnlyForTeachers)
{
    log_in("pupil");
    const QToolButton* space = launcher_button(*frame, MainFrame::Launcher::TeachersSpace);
    // For a hidden action the tool bar may have no button or an invisible one; either is right for
    // a pupil.
    EXPECT_TRUE(space == nullptr || !space->isVisible());
    EXPECT_FALSE(frame->launcher_action(MainFrame::Launcher::TeachersSpace)->isVisible());
    EXPECT_FALSE(frame->launcher_action(MainFrame::Launcher::Entities)->isVisible());
    // Even when triggered some other way, nothing opens for a pupil.
    frame->launcher_action(MainFrame::Launcher::TeachersSpace)->trigger();
    // Hiding the button is not enough, since an action can be triggered without it. The handler
    // has to refuse by itself, and no modal dialog may be open afterwards.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    log_in("teacher");
    QCoreApplication::processEvents(); // the tool bar lays its buttons out again
    EXPECT_TRUE(frame->launcher_action(MainFrame::Launcher::TeachersSpace)->isVisible());
    // Looked up again and not reused from above, since the tool bar may only have a button for the
    // action now that it is visible.
    ASSERT_NE(launcher_button(*frame, MainFrame::Launcher::TeachersSpace), nullptr);
    EXPECT_TRUE(launcher_button(*frame, MainFrame::Launcher::TeachersSpace)->isVisible());
    EXPECT_TRUE(frame->launcher_action(MainFrame::Launcher::Entities)->isVisible());
}

TEST_F(FrameTest, ExitAsksAndNoKeepsTheFrame)
{
    // Sets the reply to the next question in advance, as the click asks it before returning.
    notifier.answers = {Notifier::Answer::No};
    QTest::mouseClick(launcher_button(*frame, MainFrame::Launcher::Exit), Qt::LeftButton);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, QStringLiteral("QuitApplication"));
    EXPECT_EQ(notifier.messages[0].buttons, Notifier::Buttons::YesNo);
    EXPECT_TRUE(frame->isVisible());
    // Replaces the answers left from before, so the second click gets a Yes.
    notifier.answers = {Notifier::Answer::Yes};
    QTest::mouseClick(launcher_button(*frame, MainFrame::Launcher::Exit), Qt::LeftButton);
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(FrameTest, NotepadEditsTheModelsTextsAndWritesItsLines)
{
    ModelNotepad notepad;
    // text() gives access to the stored text itself, so the assignment puts the old note in the
    // model before the window opens.
    notepad.text(1) = QStringLiteral("an old hypothesis");
    frame->set_notepad(&notepad);
    QTest::mouseClick(launcher_button(*frame, MainFrame::Launcher::Notepad), Qt::LeftButton);
    NotepadWindow* window = frame->notepad_window();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->page(1)->toPlainText(), QStringLiteral("an old hypothesis"));

    window->page(0)->setFocus();
    keys(window->page(0), QStringLiteral("water flows"));
    keys(window->field(0), QStringLiteral("Why?"));
    // Each text is in the model as soon as it is typed; there is no save step, and the window is
    // still open here.
    EXPECT_EQ(notepad.text(0), QStringLiteral("water flows"));
    // The model keeps its long texts first and the short fields after them, so field 0 of the
    // window is text number long_text_count + 0.
    EXPECT_EQ(notepad.text(ModelNotepad::long_text_count), QStringLiteral("Why?"));

    window->close();
    EXPECT_FALSE(frame->launcher_action(MainFrame::Launcher::Notepad)->isChecked());
    // Opening and closing each leave a line, worded in Greek although no language is loaded.
    EXPECT_TRUE(history.text().contains(QStringLiteral("Άνοιγμα: Να κρατήσεις σημειώσεις")));
    EXPECT_TRUE(history.text().contains(QStringLiteral("Κλείσιμο: Να κρατήσεις σημειώσεις")));
}

TEST(NotepadTitle, IsWordedInTheUsersLanguageWhileTheFileKeepsItsOwn)
{
    auto english = std::make_shared<Language>(QStringLiteral(TESSARY_SOURCE_DIR "/data/lang"), nullptr);
    english->set_language(QStringLiteral("english.txt"));
    // The current language is shared by the whole test program. It is set back to null at the end
    // of this test, and the checks in between are EXPECTs so that a failure can't skip that step.
    set_current_language(english);
    ModelNotepad notepad;
    NotepadWindow window;
    window.set_notepad(&notepad);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Model notepad [untitled]"));
    notepad.set_model_title(QStringLiteral("rivers"));
    window.reload();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Model notepad: rivers"));
    // The window title has followed the language to English, while the title the model keeps stays
    // Greek.
    EXPECT_EQ(notepad.title(), QStringLiteral("Σημειωματάριο μοντέλου rivers"));
    set_current_language(nullptr);
}

TEST(HiddenKeys, CtrlFAndCtrlTArmHomeOnceArmed)
{
    // The expected result belongs to the last key of a case, which is Home in all of them. The
    // cases show that F and T may come in either order, that another key in between does not
    // disarm them, and that F counts with Ctrl alone.
    const struct {
        const char* what;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
        bool joke;
    } cases[] = {
        {"Home alone", {{Qt::Key_Home, Qt::NoModifier}}, false},
        {"F, T, Home",
            {{Qt::Key_F, Qt::ControlModifier}, {Qt::Key_T, Qt::ControlModifier}, {Qt::Key_Home, Qt::NoModifier}}, true},
        {"T, F, other keys, Home",
            {{Qt::Key_T, Qt::ControlModifier}, {Qt::Key_F, Qt::ControlModifier}, {Qt::Key_A, Qt::NoModifier},
                {Qt::Key_Home, Qt::NoModifier}},
            true},
        {"only F", {{Qt::Key_F, Qt::ControlModifier}, {Qt::Key_Home, Qt::NoModifier}}, false},
        {"F without Ctrl",
            {{Qt::Key_F, Qt::NoModifier}, {Qt::Key_T, Qt::ControlModifier}, {Qt::Key_Home, Qt::NoModifier}}, false},
    };
    for (const auto& c : cases) {
        // A new object for each case, so nothing armed by one carries over to the next.
        HiddenKeys keys;
        bool joke = false;
        for (const auto& [key, modifiers] : c.keys)
            joke = keys.press(key, modifiers);
        EXPECT_EQ(joke, c.joke) << c.what;
        if (joke) {
            // Answered once, the game starts again from nothing.
            EXPECT_FALSE(keys.armed_f() || keys.armed_t()) << c.what;
            EXPECT_FALSE(keys.press(Qt::Key_Home, Qt::NoModifier)) << c.what;
        }
    }
}

TEST_F(FrameTest, HiddenKeysAskTheJokeAndNoEndsThroughTheQuitQuestion)
{
    QTest::keyClick(frame.get(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(frame.get(), Qt::Key_T, Qt::ControlModifier);
    QTest::keyClick(frame.get(), Qt::Key_Home);
    // Lets the event loop run, so that questions put off until after the key press are recorded
    // before the check.
    QCoreApplication::processEvents();
    // No answers are set here, so the notifier's own default reply is taken as the right one.
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("JokeQuestion"), QStringLiteral("JokeRight")}));

    notifier.messages.clear();
    // Used in order: No to "JokeQuestion", Ok to "JokeWrong", No to "QuitApplication". That last
    // No is why the frame is still visible at the end.
    notifier.answers = {Notifier::Answer::No, Notifier::Answer::Ok, Notifier::Answer::No};
    frame->ask_joke_question(0);
    QTest::qWait(20);
    EXPECT_EQ(messages(),
        (QStringList{QStringLiteral("JokeQuestion"), QStringLiteral("JokeWrong"), QStringLiteral("QuitApplication")}));
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(SchoolWidgetsTest, ManagementDialogAddsAndDeletesThroughItsButtons)
{
    school->set_current_user(*school->find_user(QStringLiteral("teacher")));
    UserManagementDialog dialog(*school, notifier);
    dialog.show();
    EXPECT_EQ(dialog.class_list()->count(), 2);
    // Nothing is typed yet, and an empty name can't be added.
    EXPECT_FALSE(dialog.add_class_button()->isEnabled());
    // Choosing a class lists its users.
    const QRect pupils = dialog.class_list()->visualItemRect(dialog.class_list()->item(1));
    QTest::mouseClick(dialog.class_list()->viewport(), Qt::LeftButton, {}, pupils.center());
    ASSERT_EQ(dialog.user_list()->count(), 1);
    EXPECT_EQ(dialog.user_list()->item(0)->text(), QStringLiteral("pupil"));
    // A chosen class is not enough for the password button; it needs a chosen user, as the next
    // click shows.
    EXPECT_FALSE(dialog.password_button()->isEnabled());
    const QRect pupil = dialog.user_list()->visualItemRect(dialog.user_list()->item(0));
    QTest::mouseClick(dialog.user_list()->viewport(), Qt::LeftButton, {}, pupil.center());
    EXPECT_TRUE(dialog.password_button()->isEnabled());

    keys(dialog.class_field(), QStringLiteral("Γ2"));
    ASSERT_TRUE(dialog.add_class_button()->isEnabled());
    QTest::mouseClick(dialog.add_class_button(), Qt::LeftButton);
    ASSERT_EQ(dialog.class_list()->count(), 3);
    // The class just added becomes the selected one, so the user added next lands in it.
    EXPECT_EQ(dialog.selected_class(), QStringLiteral("Γ2"));

    keys(dialog.user_field(), QStringLiteral("Άννα"));
    QTest::mouseClick(dialog.add_user_button(), Qt::LeftButton);
    // One user, not two: the list now shows the new class and no longer "pupils", which has a user
    // of its own.
    ASSERT_EQ(dialog.user_list()->count(), 1);
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("data/Γ2/Άννα"))).exists());

    // A hostile name is refused with its reason.
    QTest::keyClicks(dialog.user_field(), QStringLiteral("../x"));
    QTest::mouseClick(dialog.add_user_button(), Qt::LeftButton);
    // The message is the key with the refused name below it. That it reads "../x" alone also shows
    // that the field was emptied after "Άννα" was added.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("NameBadCharacter\n../x")});

    QTest::mouseClick(dialog.delete_user_button(), Qt::LeftButton);
    // No user is selected at this point, since adding one does not select it, so the button gives
    // a hint instead of deleting.
    EXPECT_EQ(messages().last(), QStringLiteral("Msg58"));
    const QRect first = dialog.user_list()->visualItemRect(dialog.user_list()->item(0));
    QTest::mouseClick(dialog.user_list()->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseClick(dialog.delete_user_button(), Qt::LeftButton);
    // With a user selected the button asks first, and the default reply of the notifier lets the
    // deletion go on.
    EXPECT_EQ(messages().last(), QStringLiteral("Msg59"));
    EXPECT_EQ(dialog.user_list()->count(), 0);
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("data/Γ2/Άννα"))).exists());
}

TEST_F(SchoolWidgetsTest, SubjectNamedLikeAUserAndTheReverseAreRefused)
{
    school->set_current_user(*school->find_user(QStringLiteral("teacher")));
    {
        SubjectsDialog dialog(*school, notifier, QStringLiteral("Examples"));
        dialog.show();
        QTest::keyClicks(dialog.name_field(), QStringLiteral("Pupil"));
        QTest::mouseClick(dialog.add_button(), Qt::LeftButton);
        // Still the two subjects of a new school, so the refusal added nothing.
        EXPECT_EQ(dialog.subject_list()->count(), 2);
        // "Pupil" collides with the user "pupil" because case is ignored; the second line of the
        // message says who that is and in which class.
        EXPECT_EQ(messages(), QStringList{QStringLiteral("SubjectLikeUser\npupil / pupils")});
    }
    notifier.messages.clear();
    UserManagementDialog dialog(*school, notifier);
    dialog.show();
    const QRect pupils = dialog.class_list()->visualItemRect(dialog.class_list()->item(1));
    QTest::mouseClick(dialog.class_list()->viewport(), Qt::LeftButton, {}, pupils.center());
    // The reverse direction, again in different case: the existing subject is "Examples".
    QTest::keyClicks(dialog.user_field(), QStringLiteral("examples"));
    QTest::mouseClick(dialog.add_user_button(), Qt::LeftButton);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("UserLikeSubject\nexamples")});
    EXPECT_EQ(dialog.user_list()->count(), 1);
    EXPECT_FALSE(school->find_user(QStringLiteral("examples")).has_value());
}

// A class just added keeps the keyboard, and its delete question answers
// No to Enter: only a Yes deletes it.
TEST_F(SchoolWidgetsTest, ANewClassIsDeletedOnlyByAYes)
{
    school->set_current_user(*school->find_user(QStringLiteral("teacher")));
    // Real message boxes this time, because the test is about which button answers to Enter,
    // something the recording notifier can't show.
    MessageBoxNotifier boxes;
    UserManagementDialog dialog(*school, boxes);
    boxes.set_parent(&dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    type(dialog.class_field(), QStringLiteral("B3"));
    QTest::mouseClick(dialog.add_class_button(), Qt::LeftButton);
    ASSERT_EQ(dialog.class_list()->count(), 3);
    // The focus has moved from the field to the list, so the keys sent next reach the list with
    // the new class selected.
    EXPECT_EQ(QApplication::focusWidget(), dialog.class_list());
    EXPECT_EQ(dialog.selected_class(), QStringLiteral("B3"));

    // The keys a teacher presses without looking: none of them deletes.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return})
        QTest::keyClick(QApplication::focusWidget(), key);
    // find_class() gives an index, and a negative number when there is no such class.
    ASSERT_GE(school->reg().find_class(QStringLiteral("B3")), 0);

    struct Case {
        const char* what;
        std::function<void(QDialog&)> answer;
        bool deleted;
    };
    // "Yes" has to stay last: it removes the class that the other cases need.
    const Case cases[] = {
        {"Enter", [](QDialog& box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
        {"Escape", [](QDialog& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"Yes",
            [](QDialog& box) {
                // The helper hands over a plain QDialog; the cast gives access to the standard
                // buttons and fails if some other dialog was opened.
                auto* message = qobject_cast<QMessageBox*>(&box);
                ASSERT_NE(message, nullptr);
                QAbstractButton* yes = message->button(QMessageBox::Yes);
                ASSERT_NE(yes, nullptr);
                QTest::mouseClick(yes, Qt::LeftButton);
            },
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row is looked up by its text on each pass. first() needs a match, which holds as
        // long as no earlier case deleted the class.
        const QRect row = dialog.class_list()->visualItemRect(
            dialog.class_list()->findItems(QStringLiteral("B3"), Qt::MatchExactly).first());
        QTest::mouseClick(dialog.class_list()->viewport(), Qt::LeftButton, {}, row.center());
        // The click opens a modal box and doesn't return until that is answered, so the answer has
        // to be given from within by the helper.
        testing::with_dialog([&] { QTest::mouseClick(dialog.delete_class_button(), Qt::LeftButton); }, c.answer);
        EXPECT_EQ(school->reg().find_class(QStringLiteral("B3")) < 0, c.deleted);
        if (c.deleted)
            break;
    }
}

TEST_F(SchoolWidgetsTest, SubjectsDialogAddsAndRefusesDeletingIncomingFiles)
{
    school->set_current_user(*school->find_user(QStringLiteral("teacher")));
    SubjectsDialog dialog(*school, notifier, QStringLiteral("Examples"));
    dialog.show();
    QTest::keyClicks(dialog.name_field(), QStringLiteral("Ecology"));
    QTest::mouseClick(dialog.add_button(), Qt::LeftButton);
    ASSERT_EQ(dialog.subject_list()->count(), 3);
    // The field is emptied after a successful add, ready for the next name.
    EXPECT_TRUE(dialog.name_field()->text().isEmpty());
    // Both subjects of a new school refuse to be deleted, each for its own reason: row 0 gives
    // "IncomingKept", row 1 gives "Msg96".
    for (int row : {0, 1}) {
        const QRect item = dialog.subject_list()->visualItemRect(dialog.subject_list()->item(row));
        QTest::mouseClick(dialog.subject_list()->viewport(), Qt::LeftButton, {}, item.center());
        QTest::mouseClick(dialog.delete_button(), Qt::LeftButton);
    }
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("IncomingKept"), QStringLiteral("Msg96")}));
    // Two from the start and "Ecology": neither attempt removed a subject.
    EXPECT_EQ(dialog.subject_list()->count(), 3);
}

} // namespace
} // namespace tessary
