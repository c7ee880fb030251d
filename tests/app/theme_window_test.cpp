// The theme window as teachers and pupils use it: keys and clicks on the real
// widgets, a recorder in place of the sound card and answers in place of the
// file dialogs, the document and the files checked after each step.

#include "app/sound_panel.h"
#include "app/sound_player.h"
#include "app/theme_dialogs.h"
#include "app/theme_window.h"
#include "documents/rich_text_document.h"
#include "documents/theme_file.h"
#include "model/history_sink.h"
#include "platform/language.h"
#include "platform/notifier.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "test_paths.h"
#include <functional>

namespace tessary {
namespace {

// Takes the place of the sound card. A sound goes on until stop() is called, so a test decides
// when it ends and can check the Playing state without racing a clock.
class RecordingPlayer final : public SoundPlayer {
public:
    bool play(const WaveSound& sound) override
    {
        played.push_back(sound.samples);
        playing_ = true;
        return true;
    }
    void stop() override
    {
        // An idle player stays silent on stop(). The flag falls before the signal goes out, so a
        // slot that asks is_playing() already gets false.
        if (playing_) {
            playing_ = false;
            emit finished();
        }
    }
    bool is_playing() const override { return playing_; }

    std::vector<QByteArray> played;

private:
    bool playing_ = false;
};

// What the dialogs would answer.
struct Answers {
    // Left empty, this string and the two file_to_ strings play a cancelled dialog. The subject
    // and title are passed on as they are, even when empty.
    QString theme_to_open;
    QString subject;
    QString title;
    QString file_to_open;
    QString file_to_save;
    QString pdf_path;
    // Tells a Save that asked for a place from one that went straight to the known file.
    int save_dialogs = 0;
};

// Answers the window's dialogs from an Answers object that the caller owns and that must outlive
// the chooser. The values are read at each call, so a test can change them between two steps.
class AnsweringChooser final : public ThemeChooser {
public:
    explicit AnsweringChooser(Answers& answers)
        : answers_(answers)
    {
    }
    std::optional<QString> open_theme(QWidget*, const ThemePlaces&) override { return some(answers_.theme_to_open); }
    bool save_theme(QWidget*, const ThemePlaces&, const ThemeSaver& save) override
    {
        ++answers_.save_dialogs;
        // Tries the saver once and returns its result. The real save dialog stays open after a
        // refusal; here the refused save simply ends.
        return save(answers_.subject, answers_.title);
    }
    void delete_theme(QWidget*, const ThemePlaces&, Notifier&) override { }
    std::optional<QString> open_file(QWidget*, const QString&, const QString&, const QString&) override
    {
        return some(answers_.file_to_open);
    }
    std::optional<QString> save_file(QWidget*, const QString&, const QString&, const QString&) override
    {
        return some(answers_.file_to_save);
    }
    bool setup_printer(QWidget*, QPrinter& printer) override
    {
        // Printing into a PDF file lets the test read the page back; returning true plays a user
        // who confirmed the dialog.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(answers_.pdf_path);
        return true;
    }

private:
    static std::optional<QString> some(const QString& s) { return s.isEmpty() ? std::nullopt : std::optional(s); }
    Answers& answers_;
};

// Typing as a keyboard with a Greek layout does: one key event per letter.
// (QTest::keyClicks knows only ASCII.)
void type_text(QWidget* widget, const QString& typed)
{
    // With Key_unknown the widget has only the event's text to go by. A QChar is one UTF-16 unit,
    // which is enough for Greek; a character outside the basic plane would be split into two
    // events.
    for (const QChar c : typed)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Keeps the event loop running while it polls in steps of 20 ms, at most 150 of them for the
// default 3000. The condition is tested before the first wait and once more after the last, so one
// that is already true costs no time and one that turns true at the very end still counts.
bool wait_until(const std::function<bool()>& done, int ms = 3000)
{
    for (int waited = 0; waited < ms && !done(); waited += 20)
        QTest::qWait(20);
    return done();
}

// The English texts while a test runs.
struct EnglishTexts {
    EnglishTexts()
    {
        // No settings object is passed, so there is none for the choice of English to be stored
        // in.
        auto english = std::make_shared<Language>(QStringLiteral(TESSARY_SOURCE_DIR "/data/lang"), nullptr);
        english->set_language(QStringLiteral("english.txt"));
        set_current_language(english);
    }
    ~EnglishTexts() { set_current_language(nullptr); }
};

// A microphone that is present and hears what it was built with. stop() hands out a copy, so a
// second recording would give the same sound again.
class ScriptedRecorder final : public SoundRecorder {
public:
    explicit ScriptedRecorder(WaveSound heard)
        : heard_(std::move(heard))
    {
    }
    bool available() const override { return true; }
    // An assignment, not a comparison: it sets the flag and reports success in one step.
    bool start() override { return recording_ = true; }
    std::optional<WaveSound> stop() override
    {
        recording_ = false;
        return heard_;
    }
    bool is_recording() const override { return recording_; }

private:
    WaveSound heard_;
    bool recording_ = false;
};

class HistoryLines final : public HistorySink {
public:
    // Says yes so that a caller that asks before writing does add its line.
    bool is_recording() const override { return true; }
    void add_line(const QString& line) override { lines << line; }
    QStringList lines;
};

// One user in front of a theme window, with test doubles for sound, dialogs, messages and history.
// The window is declared last and so destroyed first, while the answers, notifier and history it
// was given still exist. Keep it last when adding members.
struct Fixture {
    explicit Fixture(ThemePlaces places, std::unique_ptr<SoundRecorder> recorder = nullptr)
    {
        auto recorder_of_player = std::make_unique<RecordingPlayer>();
        // Taken before ownership moves into the window. The pointer must not be used once the
        // window has gone.
        player = recorder_of_player.get();
        window = std::make_unique<ThemeWindow>(std::move(places), notifier, std::move(recorder_of_player),
            std::make_unique<AnsweringChooser>(answers), &history, nullptr, std::move(recorder));
        window->show_theme(true);
        QApplication::setActiveWindow(window.get());
        // Qt delivers shortcuts only in the active window, so a key sequence sent earlier could be
        // lost. ASSERT_TRUE cannot stand in a constructor because it returns, hence EXPECT_TRUE.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void click_tool(const char* name)
    {
        QWidget* button = window->tool_bar()->widgetForAction(window->command(QString::fromLatin1(name)));
        // A command without a button on the tool bar gives null here. The ASSERT leaves only this
        // helper, so the calling test goes on with its next line.
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Opens menus from the menu bar with the mouse, as a user does.
    void click_menu(const QString& menu_title, const QStringList& item_names)
    {
        QMenuBar* bar = window->menuBar();
        QAction* top = nullptr;
        for (QAction* action : bar->actions()) {
            if (action->text() == menu_title)
                top = action;
        }
        ASSERT_NE(top, nullptr) << menu_title.toStdString();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        QMenu* menu = top->menu();
        // The menu may appear only after the click has returned, and the positions of its items
        // are not used before it is visible.
        ASSERT_TRUE(wait_until([&] { return menu->isVisible(); }));
        for (const QString& name : item_names) {
            QAction* item = nullptr;
            for (QAction* action : menu->actions()) {
                // Commands are matched by object name, submenus also by their shown English text.
                // For {"Colour", "red"}, Colour is found by its text because it has a submenu, and
                // red by its object name.
                if (action->objectName() == name || (action->menu() != nullptr && action->text() == name))
                    item = action;
            }
            ASSERT_NE(item, nullptr) << name.toStdString();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            // A submenu entry opens its menu and the search goes on in there. If the last name is
            // a submenu, it is left open, which the example theme test uses for its picture.
            if (item->menu() != nullptr) {
                menu = item->menu();
                ASSERT_TRUE(wait_until([&] { return menu->isVisible(); }));
            }
        }
    }

    EnglishTexts english;
    HistoryLines history;
    RecordingNotifier notifier;
    Answers answers;
    RecordingPlayer* player = nullptr;
    std::unique_ptr<ThemeWindow> window;
};

// The dash makes pdftotext write to standard output. If it cannot start, or is not done after 20
// seconds, the result is empty and the caller's search for a word fails.
QString pdf_text(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!process.waitForFinished(20000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Follows one theme from the teacher, who writes, colours, adds a sound and saves, to the pupil,
// who opens, plays and prints it. Both windows stay alive so that their documents can be compared.
TEST(ThemeWindow, TeacherWritesAThemeAndAPupilReadsHearsAndPrintsIt)
{
    QTemporaryDir data;
    const QString teacher_folder = data.filePath(QStringLiteral("teachers/anna"));
    ASSERT_TRUE(QDir().mkpath(teacher_folder + QStringLiteral("/Physics")));
    const QString wav = data.filePath(QStringLiteral("voice.wav"));
    // Kept for the end of the test, where the pupil's player must get the same samples after they
    // went through the WAV file and the theme file.
    const WaveSound tone = make_tone(440, 300);
    {
        QFile file(wav);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(write_wav(tone));
    }

    // The teacher.
    Fixture teacher(ThemePlaces{teacher_folder, data.path(), true});
    ThemeWindow& w = *teacher.window;
    EXPECT_FALSE(w.edit_mode());
    teacher.click_tool("new");
    ASSERT_TRUE(w.edit_mode());
    EXPECT_FALSE(w.editor()->isReadOnly());
    EXPECT_TRUE(w.menuBar()->isVisible());
    // Edit mode shows the menu bar instead of the tool bar, so the steps that follow use menus and
    // keys until the pupil's window comes.
    EXPECT_FALSE(w.tool_bar()->isVisible());

    w.editor()->setFocus();
    type_text(w.editor(), QStringLiteral("Ένα αυτοκίνητο ξεκινά"));
    QTest::keySequence(w.editor(), QKeySequence::SelectAll);
    QTest::keySequence(&w, QKeySequence::Bold);
    teacher.click_menu(QStringLiteral("Characters"), {QStringLiteral("Colour"), QStringLiteral("red")});
    {
        const RichDoc doc = rich_doc_of(*w.editor()->document());
        ASSERT_EQ(doc.paragraphs.size(), 1u);
        // Bold and red cover the same text, so it must stay one run. A format that missed a single
        // letter would split it.
        ASSERT_EQ(doc.paragraphs[0].runs.size(), 1u);
        EXPECT_EQ(doc.paragraphs[0].runs[0].text, QStringLiteral("Ένα αυτοκίνητο ξεκινά"));
        EXPECT_TRUE(doc.paragraphs[0].runs[0].bold);
        EXPECT_EQ(doc.paragraphs[0].runs[0].colour, (RgbColour{255, 0, 0}));
    }

    teacher.answers.file_to_open = wav;
    teacher.click_menu(QStringLiteral("Insert"), {QStringLiteral("import_sound")});
    EXPECT_EQ(w.sound_panel()->state(), SoundPanel::State::Ready);
    EXPECT_TRUE(w.sound_panel()->button()->isEnabled());

    teacher.answers.subject = QStringLiteral("Physics");
    teacher.answers.title = QStringLiteral("Falling");
    QTest::keySequence(&w, QKeySequence::Save);
    EXPECT_EQ(teacher.answers.save_dialogs, 1); // untitled: Save asks where
    const QString saved = teacher_folder + QStringLiteral("/Physics/Falling.prb");
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(w.title(), QStringLiteral("Falling"));
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Theme of study - Falling")));
    EXPECT_FALSE(w.is_modified());
    // The history line holds the action and the title with a tab between them, without subject or
    // path.
    EXPECT_EQ(teacher.history.lines, QStringList{QStringLiteral("Save theme of study\tFalling")});

    // Esc closes editing; a second Save goes to the same file without asking.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.edit_mode());

    // A pupil.
    Fixture pupil(ThemePlaces{data.filePath(QStringLiteral("class1/nikos")), data.path(), false});
    ThemeWindow& p = *pupil.window;
    EXPECT_EQ(p.sound_panel()->state(), SoundPanel::State::NoSound);
    EXPECT_FALSE(p.command(QStringLiteral("play_sound"))->isEnabled());
    pupil.answers.theme_to_open = saved;
    pupil.click_tool("open");
    EXPECT_EQ(p.title(), QStringLiteral("Falling"));
    EXPECT_EQ(p.subject(), QStringLiteral("Physics"));
    EXPECT_EQ(pupil.history.lines, QStringList{QStringLiteral("Open theme of study\tFalling")});
    EXPECT_FALSE(p.edit_mode());
    EXPECT_TRUE(p.editor()->isReadOnly());
    const RichDoc opened = rich_doc_of(*p.editor()->document());
    // Compares paragraphs and runs with their formats, not just letters, so bold and red must have
    // survived saving and opening.
    EXPECT_EQ(opened, rich_doc_of(*w.editor()->document()));

    QTest::keyClicks(p.editor(), QStringLiteral("xyz"));
    QTest::keyClick(p.editor(), Qt::Key_Delete);
    EXPECT_EQ(p.editor()->toPlainText(), QStringLiteral("Ένα αυτοκίνητο ξεκινά"));

    // One button starts and stops. The test's player never finishes by itself, so the state stays
    // Playing until the second click.
    pupil.click_tool("play_sound");
    ASSERT_EQ(pupil.player->played.size(), 1u);
    EXPECT_EQ(pupil.player->played[0], tone.samples);
    EXPECT_EQ(p.sound_panel()->state(), SoundPanel::State::Playing);
    pupil.click_tool("play_sound");
    EXPECT_EQ(p.sound_panel()->state(), SoundPanel::State::Ready);

    pupil.answers.pdf_path = data.filePath(QStringLiteral("falling.pdf"));
    pupil.click_tool("print");
    ASSERT_TRUE(QFileInfo::exists(pupil.answers.pdf_path));
    // Where the tool is not installed the test is skipped, not failed. The skip returns at once,
    // so the checks below it do not run.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the PDF's text";
    const QString printed = pdf_text(pupil.answers.pdf_path);
    EXPECT_TRUE(printed.contains(QStringLiteral("αυτοκίνητο"))) << printed.toStdString();
    EXPECT_TRUE(pupil.notifier.messages.empty());
}

// Goes through the refusals in turn: a damaged theme, a broken sound, a title that leads out of
// the folder and a replacement answered with No.
TEST(ThemeWindow, RefusedFilesKeepTheDocumentItHad)
{
    QTemporaryDir data;
    const QString owner = data.filePath(QStringLiteral("u"));
    ASSERT_TRUE(QDir().mkpath(owner + QStringLiteral("/Maths")));
    Fixture f(ThemePlaces{owner, data.path(), false});
    ThemeWindow& w = *f.window;
    f.click_tool("new");
    QTest::keyClicks(w.editor(), QStringLiteral("keep me"));

    // Returns the full path. The QFile closes at the end of the lambda, so the bytes are on disk
    // before the window opens the file.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(data.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    f.answers.theme_to_open = write(QStringLiteral("junk.prb"), QByteArray(3000, '\x07'));
    f.notifier.answers = {Notifier::Answer::No}; // do not save "keep me"
    QTest::keySequence(&w, QKeySequence::Open);
    // The No gave up the draft, yet the text must stay, because a file that cannot be read may not
    // replace the document.
    EXPECT_EQ(w.editor()->toPlainText(), QStringLiteral("keep me"));
    ASSERT_FALSE(f.notifier.messages.empty());
    EXPECT_EQ(f.notifier.messages.back().text,
        QStringLiteral("The theme of study could not be opened: the file is "
                       "damaged or is not a theme of study."));

    // The length of 16 covers four bytes each for RIFF, the size, WAVE and data. The size field
    // claims 4294967295 bytes, far more than the file has, and neither a format nor any samples
    // follow.
    f.answers.file_to_open = write(QStringLiteral("not.wav"), QByteArray("RIFF\xff\xff\xff\xffWAVEdata", 16));
    f.click_menu(QStringLiteral("Insert"), {QStringLiteral("import_sound")});
    EXPECT_EQ(w.sound_panel()->state(), SoundPanel::State::NoSound);
    EXPECT_TRUE(f.notifier.messages.back().text.startsWith(QStringLiteral("The sound could not be imported")));

    // A title that would leave the user's folder is refused.
    f.answers.subject = QStringLiteral("Maths");
    // Themes of this subject go to u/Maths, so two steps up end in the data folder itself. The
    // title would give escape.prb right there, which is where the check below looks.
    f.answers.title = QStringLiteral("../../escape");
    QTest::keySequence(&w, QKeySequence::Save);
    EXPECT_TRUE(QDir(data.path()).entryList(QStringList{QStringLiteral("*.prb")}).contains(QStringLiteral("junk.prb")));
    EXPECT_FALSE(QFileInfo::exists(data.filePath(QStringLiteral("escape.prb"))));
    EXPECT_TRUE(w.is_modified());

    // Replacing a theme asks first; No keeps the old file.
    f.answers.title = QStringLiteral("Lines");
    // The refused title was not kept: the theme is still untitled, so Save asks again and gets the
    // new answer.
    QTest::keySequence(&w, QKeySequence::Save);
    const QString lines = owner + QStringLiteral("/Maths/Lines.prb");
    ASSERT_TRUE(QFileInfo::exists(lines));
    QFile before_file(lines);
    ASSERT_TRUE(before_file.open(QIODevice::ReadOnly));
    const QByteArray before = before_file.readAll();
    // Closed so that the same object can be opened again below and read what is on disk by then.
    before_file.close();
    QTest::keyClicks(w.editor(), QStringLiteral(" more"));
    f.notifier.answers = {Notifier::Answer::No};
    // Called directly, since the Save key would now write to the known file without a question.
    // Only a save under a given name reaches the one about replacing.
    w.save_theme(QStringLiteral("Maths"), QStringLiteral("Lines"));
    EXPECT_EQ(f.notifier.messages.back().text,
        QStringLiteral("A file with this name already exists. Do you want to replace it?"));
    ASSERT_TRUE(before_file.open(QIODevice::ReadOnly));
    EXPECT_EQ(before_file.readAll(), before);
    // Only the save that happened is in the history; the refused open is not.
    EXPECT_EQ(f.history.lines, QStringList{QStringLiteral("Save theme of study\tLines")});
}

TEST(ThemeWindow, ASoundRecordedFromTheMicrophoneBecomesTheThemesSound)
{
    QTemporaryDir data;
    const WaveSound voice = make_tone(300, 120, 22050);
    Fixture f(ThemePlaces{data.path(), data.path(), true}, std::make_unique<ScriptedRecorder>(voice));
    ThemeWindow& w = *f.window;
    EXPECT_FALSE(w.command(QStringLiteral("record_sound"))->isEnabled()); // view mode
    f.click_tool("new");
    // The command is a toggle: the first click starts recording, the second ends it. The sound
    // arrives only with the second, so in between the command is checked while the panel still has
    // no sound.
    f.click_menu(QStringLiteral("Insert"), {QStringLiteral("record_sound")});
    EXPECT_TRUE(w.command(QStringLiteral("record_sound"))->isChecked());
    EXPECT_EQ(w.sound_panel()->state(), SoundPanel::State::NoSound);
    f.click_menu(QStringLiteral("Insert"), {QStringLiteral("record_sound")});
    EXPECT_FALSE(w.command(QStringLiteral("record_sound"))->isChecked());
    // ASSERT rather than EXPECT, because the next line dereferences the panel's sound and needs
    // one to be there.
    ASSERT_EQ(w.sound_panel()->state(), SoundPanel::State::Ready);
    EXPECT_EQ(w.sound_panel()->sound()->samples, voice.samples);
    EXPECT_TRUE(w.is_modified());
}

TEST(ThemeWindow, NewAsksAboutUnsavedChangesAndUndoBringsClearedTextBack)
{
    QTemporaryDir data;
    Fixture f(ThemePlaces{data.path(), data.path(), true});
    ThemeWindow& w = *f.window;
    f.click_tool("new");
    QTest::keyClicks(w.editor(), QStringLiteral("draft"));

    f.notifier.answers = {Notifier::Answer::Cancel};
    QTest::keySequence(&w, QKeySequence::New);
    EXPECT_EQ(f.notifier.messages.back().text,
        QStringLiteral("Do you want to save the current theme of study before you start a new one?"));
    // Cancel means neither save nor discard: the draft stays and no new theme is begun.
    EXPECT_EQ(w.editor()->toPlainText(), QStringLiteral("draft"));

    // Clearing has to be a step in the document's undo history. Setting new plain text on the
    // editor would wipe that history and Undo could not bring the draft back.
    f.click_menu(QStringLiteral("Edit"), {QStringLiteral("clear")});
    EXPECT_TRUE(w.editor()->toPlainText().isEmpty());
    QTest::keySequence(w.editor(), QKeySequence::Undo);
    EXPECT_EQ(w.editor()->toPlainText(), QStringLiteral("draft"));

    // Formats apply to the selection and Plain text takes them back.
    QTest::keySequence(w.editor(), QKeySequence::SelectAll);
    QTest::keySequence(&w, QKeySequence::Italic);
    QTest::keyClick(&w, Qt::Key_BracketRight, Qt::ControlModifier); // Large
    QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier); // centre
    RichDoc doc = rich_doc_of(*w.editor()->document());
    EXPECT_TRUE(doc.paragraphs[0].runs[0].italic);
    // Sizes count half points: Large is 24, or 12 points, and Plain text goes back to 20, or 10
    // points.
    EXPECT_EQ(doc.paragraphs[0].runs[0].half_points, 24);
    EXPECT_EQ(doc.paragraphs[0].alignment, Alignment::Centre);
    // Plain text resets the paragraph as well as the letters: the centred line goes back to the
    // left.
    QTest::keyClick(&w, Qt::Key_Space, Qt::ControlModifier);
    doc = rich_doc_of(*w.editor()->document());
    EXPECT_FALSE(doc.paragraphs[0].runs[0].italic);
    EXPECT_EQ(doc.paragraphs[0].runs[0].half_points, 20);
    EXPECT_EQ(doc.paragraphs[0].runs[0].colour, (RgbColour{0, 0, 0}));
    EXPECT_EQ(doc.paragraphs[0].alignment, Alignment::Left);

    f.notifier.answers = {Notifier::Answer::No};
    QTest::keySequence(&w, QKeySequence::New);
    // No discards the draft without saving, and the new theme starts with neither text nor title.
    EXPECT_TRUE(w.editor()->toPlainText().isEmpty());
    EXPECT_TRUE(w.title().isEmpty());
}

// Saves a picture of `widget` when TESSARY_SCREENSHOT_DIR names a folder.
void screenshot(QWidget& widget, const char* name)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("TESSARY_SCREENSHOT_DIR"));
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(widget.grab().save(QDir(folder).filePath(QString::fromLatin1(name))));
}

TEST(ThemeWindow, ExampleThemeOpensInViewAndEditMode)
{
    // These places lie in the source tree and not in a temporary folder, so this test must not
    // save or delete a theme.
    Fixture f(ThemePlaces{
        QStringLiteral(TESSARY_SOURCE_DIR "/examples"), QStringLiteral(TESSARY_SOURCE_DIR "/examples"), true});
    ThemeWindow& w = *f.window;
    w.resize(860, 520);
    ASSERT_TRUE(w.open_theme_file(QStringLiteral(TESSARY_SOURCE_DIR "/examples/logic/teacher.prb")));
    EXPECT_TRUE(w.editor()->toPlainText().startsWith(QStringLiteral("Οι λάμπες του χειμώνα")));
    EXPECT_EQ(w.sound_panel()->state(), SoundPanel::State::Ready);
    EXPECT_TRUE(f.notifier.messages.empty());
    // Lets pending layout and paint events run before the picture is taken.
    QTest::qWait(50);
    screenshot(w, "theme-view.png");

    QTest::keyClick(&w, Qt::Key_F2);
    ASSERT_TRUE(w.edit_mode());
    // Select the second title so the picture shows a selection.
    QTextCursor cursor = w.editor()->textCursor();
    // Moves to the second paragraph without selecting, then to its end with the anchor kept, so
    // that exactly this paragraph is selected.
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    w.editor()->setTextCursor(cursor);
    QTest::qWait(50);
    screenshot(w, "theme-edit.png");
    f.click_menu(QStringLiteral("Characters"), {QStringLiteral("Colour")});
    QTest::qWait(50);
    // The lambda returns the first submenu under Characters, whatever its name, or null, and then
    // the picture and the closing are skipped.
    if (QMenu* colours = [&]() -> QMenu* {
            for (QAction* a : w.menuBar()->actions())
                if (a->text() == QStringLiteral("Characters"))
                    for (QAction* b : a->menu()->actions())
                        if (b->menu() != nullptr)
                            return b->menu();
            return nullptr;
        }()) {
        const QString folder = QString::fromLocal8Bit(qgetenv("TESSARY_SCREENSHOT_DIR"));
        if (!folder.isEmpty()) {
            // Menus are windows of their own: the screen shows them all.
            QScreen* screen = w.screen();
            // Window 0 stands for the whole screen. The cut is the smallest rectangle around both
            // the window and the submenu, so a submenu that reaches past the frame is not cut off.
            screen->grabWindow(0)
                .copy(w.frameGeometry().united(colours->geometry()))
                .save(QDir(folder).filePath(QStringLiteral("theme-edit-menu.png")));
        }
        colours->close();
    }
    QTest::keyClick(&w, Qt::Key_Escape);
}

TEST(ThemeSaveDialog, ListsTheSubjectsThemesAndStaysOpenWhenTheSaveIsRefused)
{
    QTemporaryDir data;
    ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("Biology"))));
    ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("Physics"))));
    ASSERT_TRUE(save_theme_file(data.filePath(QStringLiteral("Physics/Ramp.prb")), "{\\rtf1 x\\par}", std::nullopt));
    std::vector<std::pair<QString, QString>> attempts;
    // The saver below holds this by reference, so changing it later changes the answer that the
    // same open dialog gets.
    bool refuse = true;
    // The 1 is the subject row to start on. With Biology in row 0 and Physics in row 1, Physics
    // must be the current one.
    ThemeSaveDialog dialog(
        ThemePlaces{data.path(), data.path(), false}, 1, [&](const QString& subject, const QString& title) {
            attempts.emplace_back(subject, title);
            return !refuse;
        });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.subjects()->currentItem()->text(), QStringLiteral("Physics")); // remembered row
    ASSERT_EQ(dialog.titles()->count(), 1);
    QListWidgetItem* ramp = dialog.titles()->item(0);
    // Item rectangles are in viewport coordinates, so the click has to go to the viewport and not
    // to the list itself.
    QTest::mouseClick(dialog.titles()->viewport(), Qt::LeftButton, {}, dialog.titles()->visualItemRect(ramp).center());
    EXPECT_EQ(dialog.title()->text(), QStringLiteral("Ramp"));

    QTest::keyClick(dialog.title(), Qt::Key_Return);
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_EQ(attempts[0], std::make_pair(QStringLiteral("Physics"), QStringLiteral("Ramp")));
    // The saver returned false, so Return must not close the dialog and the user can try another
    // title.
    EXPECT_TRUE(dialog.isVisible());

    refuse = false;
    dialog.title()->clear();
    type_text(dialog.title(), QStringLiteral("Πτώση"));
    QTest::keyClick(dialog.title(), Qt::Key_Return);
    EXPECT_EQ(attempts.back().second, QStringLiteral("Πτώση"));
    // The dialog is accepted only now that the saver has returned true.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
} // namespace tessary

namespace tessary {
namespace {

// Searches all levels for the exact text and returns the first match, or null. Folder names such
// as Physics occur under both users, so it suits only names found once, like Mine and Hers.
QTreeWidgetItem* item_named(QTreeWidget* tree, const QString& name)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

TEST(ThemeDeleteDialog, PupilsDeleteOnlyTheirOwnThemesAndTeachersAny)
{
    EnglishTexts english;
    QTemporaryDir data;
    const QString own = data.filePath(QStringLiteral("class1/nikos/Physics/Mine.prb"));
    const QString other = data.filePath(QStringLiteral("class1/eleni/Physics/Hers.prb"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(own).path()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(other).path()));
    ASSERT_TRUE(save_theme_file(own, "{\\rtf1 a\\par}", std::nullopt));
    ASSERT_TRUE(save_theme_file(other, "{\\rtf1 b\\par}", std::nullopt));

    RecordingNotifier notifier;
    // Finds the button by its English caption, so the English texts must be current when the
    // dialog is built.
    const auto press_delete = [](ThemeTreeDialog& dialog) {
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Delete"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
    };
    const auto choose = [](ThemeTreeDialog& dialog, const QString& title) {
        QTreeWidgetItem* item = item_named(dialog.tree(), title);
        ASSERT_NE(item, nullptr) << title.toStdString();
        // The click lands on the item only if the rows above it are expanded; a hidden item has no
        // rectangle.
        QTest::mouseClick(dialog.tree()->viewport(), Qt::LeftButton, {}, dialog.tree()->visualItemRect(item).center());
    };

    // The first folder decides which themes are the pupil's own. The second is the root shared by
    // both users, which is why Hers can be chosen at all.
    ThemePlaces pupil{data.filePath(QStringLiteral("class1/nikos")), data.path(), false};
    ThemeTreeDialog dialog(pupil, ThemeTreeDialog::Purpose::Delete, &notifier);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    press_delete(dialog);
    EXPECT_EQ(notifier.messages.back().text, QStringLiteral("Please choose the theme of study you want to delete."));

    choose(dialog, QStringLiteral("Hers"));
    press_delete(dialog);
    EXPECT_EQ(notifier.messages.back().text, QStringLiteral("Only teachers may delete the files of other users."));
    EXPECT_TRUE(QFileInfo::exists(other));

    choose(dialog, QStringLiteral("Mine"));
    // The single No serves the first question only. With no answer left the notifier says Yes, so
    // the second press deletes the file.
    notifier.answers = {Notifier::Answer::No};
    press_delete(dialog);
    EXPECT_TRUE(QFileInfo::exists(own));
    press_delete(dialog); // answered Yes
    EXPECT_EQ(notifier.messages.back().text, QStringLiteral("Do you really want to delete this theme of study?"));
    EXPECT_FALSE(QFileInfo::exists(own));
    // The row must leave the tree together with the file, or a deleted theme could be chosen
    // again.
    EXPECT_EQ(item_named(dialog.tree(), QStringLiteral("Mine")), nullptr);

    // No folder is made for this teacher here. The dialog has to work from the shared root alone,
    // and no answer is set, so the question gets a Yes.
    ThemePlaces teacher{data.filePath(QStringLiteral("teachers/anna")), data.path(), true};
    ThemeTreeDialog as_teacher(teacher, ThemeTreeDialog::Purpose::Delete, &notifier);
    as_teacher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&as_teacher));
    choose(as_teacher, QStringLiteral("Hers"));
    press_delete(as_teacher);
    EXPECT_FALSE(QFileInfo::exists(other));
}

} // namespace
} // namespace tessary
