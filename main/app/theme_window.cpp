/*
 * Shows and edits one theme: rich text in a QTextEdit and an optional sound in the side panel.
 * Commands are QActions found again by object name, and set_mode decides which are enabled and
 * whether the menus or the tool bar show. Loading, saving and clearing keep the text, the sound,
 * loaded_rtf_, subject_, title_ and the modified marks in step. The modified state has two
 * sources, the document's own flag and sound_changed_. The new, open and close commands first pass
 * through settle_changes, which may save or call them off.
 */
#include "app/theme_window.h"

#include "app/sound_panel.h"
#include "app/sound_player.h"
#include "documents/rich_text_document.h"
#include "documents/rtf_reader.h"
#include "documents/rtf_writer.h"
#include "documents/theme_file.h"
#include "model/history_sink.h"
#include "platform/atomic_file.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/notifier.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>

namespace tessary {

namespace {

// Imported texts come from outside: far below this in practice.
constexpr qint64 max_rtf_bytes = 64 * 1024 * 1024;

QString themes_text(const QString& key)
{
    return text(QStringLiteral("Themes"), key);
}

// The absolute form keeps a remembered folder independent of the working directory.
QString folder_of(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

// Without a recorder the default input device is used; the player and the chooser have no such
// fallback and are taken as given.
ThemeWindow::ThemeWindow(ThemePlaces places, Notifier& notifier, std::unique_ptr<SoundPlayer> player,
    std::unique_ptr<ThemeChooser> chooser, HistorySink* history, QWidget* parent,
    std::unique_ptr<SoundRecorder> recorder)
    : QMainWindow(parent, Qt::Window)
    , places_(std::move(places))
    , notifier_(notifier)
    , chooser_(std::move(chooser))
    , history_(history)
    , editor_(new QTextEdit(this))
    , sound_panel_(new SoundPanel(std::move(player), notifier, this))
    , recorder_(recorder ? std::move(recorder) : std::make_unique<AudioSourceRecorder>())
{
    trace(0, 0, "CRTFMODULE INITRTFWIDOW");
    setObjectName(QStringLiteral("theme_window"));
    editor_->setObjectName(QStringLiteral("theme_editor"));
    editor_->setAcceptRichText(true);
    editor_->setTabChangesFocus(false);
    // The same two steps as in clear_theme: first the content, then the format for what is typed
    // next, which applies at the cursor.
    fill_text_document(*editor_->document(), RichDoc{});
    editor_->setCurrentCharFormat(default_char_format());
    // The handler asks is_modified() instead of using the signal's value: undoing every text
    // change clears the document's flag, but the mark must stay while the sound is changed.
    connect(
        editor_->document(), &QTextDocument::modificationChanged, this, [this] { setWindowModified(is_modified()); });

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(editor_, 1);
    layout->addWidget(sound_panel_);
    sound_panel_->setFixedWidth(72);
    setCentralWidget(central);

    // The order matters: the tool bar reuses actions the menus have created, and set_mode needs
    // the tool bar and finds the commands of both by name.
    build_menus();
    build_tool_bar();
    set_mode(false);
    set_title(QString());
    // Half the free screen, but at least 480 by 360: an area of 1920 by 1040 gives 960 by 520,
    // while 800 by 600 gives the minimum.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        resize(std::max(480, area.width() / 2), std::max(360, area.height() / 2));
    }
}

ThemeWindow::~ThemeWindow() = default;

// Binds the member function to this window and leaves the rest to the overload that takes a
// function.
QAction* ThemeWindow::add_command(
    const QString& name, const QString& key, const QKeySequence& shortcut, void (ThemeWindow::*slot)())
{
    return add_command(name, key, shortcut, [this, slot] { (this->*slot)(); });
}

// The action becomes a direct child of the window under `name`, which is how command() finds it
// again, so a name may be used only once.
QAction* ThemeWindow::add_command(
    const QString& name, const QString& key, const QKeySequence& shortcut, std::function<void()> run)
{
    auto* action = new QAction(themes_text(key), this);
    action->setObjectName(name);
    // The tool tip drops the dots of the menu text: "Print..." with Ctrl+P gives "Print (Ctrl+P)".
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setToolTip(QStringLiteral("%1 (%2)").arg(
            action->text().remove(QStringLiteral("...")), shortcut.toString(QKeySequence::NativeText)));
    }
    connect(action, &QAction::triggered, this, std::move(run));
    // Belonging to the window as well as to a menu keeps the shortcut working while the menu bar
    // is hidden in view mode.
    addAction(action);
    return action;
}

// The play action comes from the sound panel, so it is compared first. An unknown name gives null,
// and callers here use the result directly, so their names must match those given to add_command.
QAction* ThemeWindow::command(const QString& name) const
{
    if (name == sound_panel_->play_action()->objectName())
        return sound_panel_->play_action();
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

// The object names given here are used again by build_tool_bar and set_mode; renaming a command
// means changing it there too.
void ThemeWindow::build_menus()
{
    QStyle* look = style();
    QMenu* theme = menuBar()->addMenu(themes_text(QStringLiteral("Theme of study")));
    theme->addAction(
        add_command(QStringLiteral("new"), QStringLiteral("New"), QKeySequence::New, &ThemeWindow::new_theme));
    theme->addAction(
        add_command(QStringLiteral("open"), QStringLiteral("Open"), QKeySequence::Open, &ThemeWindow::open_theme));
    theme->addAction(
        add_command(QStringLiteral("save"), QStringLiteral("Save"), QKeySequence::Save, &ThemeWindow::save));
    theme->addAction(
        add_command(QStringLiteral("save_as"), QStringLiteral("Save as"), QKeySequence::SaveAs, &ThemeWindow::save_as));
    theme->addSeparator();
    theme->addAction(
        add_command(QStringLiteral("print"), QStringLiteral("Print"), QKeySequence::Print, &ThemeWindow::print));
    theme->addAction(
        add_command(QStringLiteral("print_preview"), QStringLiteral("Print preview"), QKeySequence(), [this] {
            QPrinter printer(QPrinter::HighResolution);
            prepare_printer(printer);
            // The preview requests its pages through paintRequested, possibly several times, for
            // example after a change of the page layout. Printer and preview live on the stack,
            // which is enough because exec() returns only when the dialog is closed.
            QPrintPreviewDialog preview(&printer, this);
            connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [this](QPrinter* target) { editor_->document()->print(target); });
            preview.exec();
        }));
    theme->addAction(add_command(QStringLiteral("export_pdf"), QStringLiteral("Export to PDF"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), &ThemeWindow::export_pdf));
    theme->addSeparator();
    theme->addAction(
        add_command(QStringLiteral("insert_rtf"), QStringLiteral("Import"), QKeySequence(), &ThemeWindow::insert_rtf));
    theme->addAction(
        add_command(QStringLiteral("export"), QStringLiteral("Export"), QKeySequence(), &ThemeWindow::export_copy));
    theme->addAction(
        add_command(QStringLiteral("delete"), QStringLiteral("Delete"), QKeySequence(), &ThemeWindow::delete_theme));
    theme->addSeparator();
    // Escape only leaves edit mode. It saves nothing and asks nothing: changed text stays in the
    // editor and stays marked as modified.
    theme->addAction(add_command(QStringLiteral("close_edit"), QStringLiteral("Close edit"),
        QKeySequence(Qt::Key_Escape), [this] { set_mode(false); }));
    command(QStringLiteral("new"))->setIcon(look->standardIcon(QStyle::SP_FileIcon));
    command(QStringLiteral("open"))->setIcon(look->standardIcon(QStyle::SP_DialogOpenButton));
    command(QStringLiteral("save"))->setIcon(look->standardIcon(QStyle::SP_DialogSaveButton));
    command(QStringLiteral("print"))->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));

    QMenu* edit = menuBar()->addMenu(themes_text(QStringLiteral("Edit")));
    // Makes a handler that traces and then calls a QTextEdit slot. The handler keeps trace_text as
    // a bare pointer, so it must be a string literal or something else that lives as long as the
    // window.
    const auto pass = [this](const char* trace_text, void (QTextEdit::*call)()) {
        return [this, trace_text, call] {
            trace(0, 0, "%s", trace_text);
            (editor_->*call)();
        };
    };
    edit->addAction(add_command(
        QStringLiteral("undo"), QStringLiteral("Undo"), QKeySequence::Undo, pass("problem: undo", &QTextEdit::undo)));
    edit->addAction(
        add_command(QStringLiteral("redo"), QStringLiteral("Redo"), QKeySequence::Redo, [this] { editor_->redo(); }));
    edit->addSeparator();
    edit->addAction(add_command(
        QStringLiteral("cut"), QStringLiteral("Cut"), QKeySequence::Cut, pass("problem: cut", &QTextEdit::cut)));
    edit->addAction(add_command(
        QStringLiteral("copy"), QStringLiteral("Copy"), QKeySequence::Copy, pass("problem: copy", &QTextEdit::copy)));
    edit->addAction(add_command(QStringLiteral("paste"), QStringLiteral("Paste"), QKeySequence::Paste,
        pass("problem: paste", &QTextEdit::paste)));
    // Removing the text through a cursor keeps it within reach of Undo; QTextEdit::clear() would
    // drop the undo history as well. The sound stays.
    edit->addAction(add_command(QStringLiteral("clear"), QStringLiteral("Clear"), QKeySequence(), [this] {
        QTextCursor cursor(editor_->document());
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
    }));
    // The editor's own key handling does these; the actions are for menus.
    for (const char* name : {"undo", "redo", "cut", "copy", "paste"})
        command(QString::fromLatin1(name))->setShortcutContext(Qt::WidgetShortcut);

    QMenu* insert = menuBar()->addMenu(themes_text(QStringLiteral("Insert")));
    insert->addAction(add_command(
        QStringLiteral("import_sound"), QStringLiteral("Soundof"), QKeySequence(), &ThemeWindow::import_sound));
    insert->addAction(
        add_command(QStringLiteral("remove_sound"), QStringLiteral("Remove sound"), QKeySequence(), [this] {
            // Without a sound there is nothing to remove, and the theme must not be marked as
            // changed.
            if (sound_panel_->sound()) {
                sound_panel_->clear_sound();
                sound_changed_ = true;
                setWindowModified(is_modified());
            }
        }));
    QAction* record = add_command(
        QStringLiteral("record_sound"), QStringLiteral("Record sound"), QKeySequence(), &ThemeWindow::record_sound);
    // A click flips the check by itself; record_sound then sets it to whether a recording really
    // started.
    record->setCheckable(true);
    insert->addAction(record);
    insert->addAction(sound_panel_->play_action());

    QMenu* characters = menuBar()->addMenu(themes_text(QStringLiteral("Characters")));
    QMenu* colour = characters->addMenu(themes_text(QStringLiteral("Colour")));
    // Each row holds the object name, the language key, the colour and the key pressed with
    // Ctrl+Shift, so red is Ctrl+Shift+R. A new row also needs its name in the list in set_mode,
    // or it stays enabled in view mode.
    const struct {
        const char* name = nullptr;
        const char* key = nullptr;
        QColor colour;
        Qt::Key shortcut = Qt::Key_unknown;
    } colours[] = {
        {"black", "Black", QColor(0, 0, 0), Qt::Key_K},
        {"red", "Red", QColor(255, 0, 0), Qt::Key_R},
        {"green", "Green", QColor(0, 190, 0), Qt::Key_G},
        {"blue", "Blue", QColor(0, 0, 255), Qt::Key_B},
    };
    for (const auto& c : colours) {
        // The colour is captured as a copy because the table is gone by the time the action is
        // triggered.
        QAction* action = add_command(QString::fromLatin1(c.name), QString::fromLatin1(c.key),
            QKeySequence(Qt::CTRL | Qt::SHIFT | c.shortcut), [this, value = c.colour] { set_colour(value); });
        QPixmap swatch(16, 16);
        swatch.fill(c.colour);
        action->setIcon(QIcon(swatch));
        colour->addAction(action);
    }
    characters->addAction(add_command(QStringLiteral("bold"), QStringLiteral("Bold"), QKeySequence::Bold, [this] {
        trace(0, 0, "problem: bold");
        // Weights from DemiBold up count as bold and go to Normal, lighter ones go to Bold. The
        // editor's current weight decides for the whole selection, so a mixed one comes out
        // uniform. Italic and underline work the same way.
        const bool bold = editor_->fontWeight() >= QFont::DemiBold;
        merge_format([bold](QTextCharFormat& f) { f.setFontWeight(bold ? QFont::Normal : QFont::Bold); });
    }));
    characters->addAction(add_command(QStringLiteral("italic"), QStringLiteral("Italic"), QKeySequence::Italic, [this] {
        const bool italic = editor_->fontItalic();
        merge_format([italic](QTextCharFormat& f) { f.setFontItalic(!italic); });
    }));
    characters->addAction(
        add_command(QStringLiteral("underline"), QStringLiteral("Underlined"), QKeySequence::Underline, [this] {
            const bool underline = editor_->fontUnderline();
            merge_format([underline](QTextCharFormat& f) { f.setFontUnderline(!underline); });
        }));
    characters->addSeparator();
    // Large and small set fixed sizes of 12 and 10 points, not steps, so a second press changes
    // nothing.
    characters->addAction(
        add_command(QStringLiteral("large"), QStringLiteral("Large"), QKeySequence(Qt::CTRL | Qt::Key_BracketRight),
            [this] { merge_format([](QTextCharFormat& f) { f.setFontPointSize(12); }); }));
    characters->addAction(
        add_command(QStringLiteral("small"), QStringLiteral("Small"), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft),
            [this] { merge_format([](QTextCharFormat& f) { f.setFontPointSize(10); }); }));
    characters->addSeparator();
    characters->addAction(add_command(QStringLiteral("reset_format"), QStringLiteral("Reset format"),
        QKeySequence(Qt::CTRL | Qt::Key_Space), [this] { reset_format(); }));

    QMenu* paragraph = menuBar()->addMenu(themes_text(QStringLiteral("Paragraph")));
    // AlignAbsolute keeps left and right literal; without it Qt swaps the two in right-to-left
    // paragraphs. These shortcuts use Ctrl alone, so Ctrl+R aligns right while Ctrl+Shift+R
    // colours red.
    const struct {
        const char* name = nullptr;
        const char* key = nullptr;
        Qt::Alignment alignment;
        Qt::Key shortcut = Qt::Key_unknown;
    } alignments[] = {
        {"align_left", "Left align", Qt::AlignLeft | Qt::AlignAbsolute, Qt::Key_L},
        {"align_right", "Right align", Qt::AlignRight | Qt::AlignAbsolute, Qt::Key_R},
        {"align_centre", "Center align", Qt::AlignHCenter, Qt::Key_E},
    };
    for (const auto& a : alignments) {
        paragraph->addAction(add_command(QString::fromLatin1(a.name), QString::fromLatin1(a.key),
            QKeySequence(Qt::CTRL | a.shortcut), [this, alignment = a.alignment] {
                // Alignment does not go through merge_format, so it needs the same guard of its
                // own.
                if (!editor_->isReadOnly())
                    editor_->setAlignment(alignment);
            }));
    }
}

// Takes over the actions made by build_menus instead of making new ones, so one enabled state and
// one icon serve both places.
void ThemeWindow::build_tool_bar()
{
    tool_bar_ = addToolBar(themes_text(QStringLiteral("Theme of study")));
    tool_bar_->setObjectName(QStringLiteral("theme_tool_bar"));
    tool_bar_->setMovable(false);
    tool_bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tool_bar_->addAction(command(QStringLiteral("new")));
    tool_bar_->addAction(command(QStringLiteral("open")));
    // The edit command has no menu entry, since the menu bar is hidden in the one mode where it is
    // of use.
    QAction* edit = add_command(
        QStringLiteral("edit"), QStringLiteral("Edit"), QKeySequence(Qt::Key_F2), [this] { set_mode(true); });
    edit->setIcon(
        QIcon::fromTheme(QStringLiteral("document-edit"), style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
    tool_bar_->addAction(edit);
    tool_bar_->addSeparator();
    tool_bar_->addAction(command(QStringLiteral("print")));
    tool_bar_->addAction(command(QStringLiteral("export_pdf")));
    tool_bar_->addAction(command(QStringLiteral("export")));
    tool_bar_->addSeparator();
    tool_bar_->addAction(sound_panel_->play_action());
}

// View mode shows the tool bar over read-only text; edit mode shows the menus and the sound panel.
// The switch itself leaves the text, the title and the modified flags as they are.
void ThemeWindow::set_mode(bool edit)
{
    trace(0, 0, edit ? "Switching to EDIT Mode" : "Switching to VIEW Mode");
    edit_mode_ = edit;
    tool_bar_->setVisible(!edit);
    menuBar()->setVisible(edit);
    // setReadOnly sets interaction flags of its own, so the flags wanted here have to come after
    // it.
    editor_->setReadOnly(!edit);
    // Pupils may still select and copy; links in a theme are never followed.
    editor_->setTextInteractionFlags(
        edit ? Qt::TextEditorInteraction : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    sound_panel_->setVisible(edit);
    command(QStringLiteral("edit"))->setEnabled(!edit);
    command(QStringLiteral("close_edit"))->setEnabled(edit);
    // Hiding the menu bar is not enough, because shortcuts also work through the window; these
    // commands are therefore disabled as well. New, open, print, preview and the exports stay
    // available in both modes.
    for (const char* name : {"bold", "italic", "underline", "large", "small", "reset_format", "black", "red", "green",
             "blue", "align_left", "align_right", "align_centre", "clear", "import_sound", "remove_sound", "insert_rtf",
             "save", "save_as", "delete"})
        command(QString::fromLatin1(name))->setEnabled(edit);
    // Asked again at each switch; without a microphone the command stays off even in edit mode.
    command(QStringLiteral("record_sound"))->setEnabled(edit && recorder_->available());
    // A recording still running is ended in the same way as by its own command, so it does not run
    // on unseen and its sound reaches the panel.
    if (!edit && recorder_->is_recording())
        record_sound();
}

void ThemeWindow::set_title(const QString& name)
{
    // title_ keeps the bare name, empty for an untitled theme. save() and export_pdf() test for
    // that, so the translated "untitled" goes into the caption only.
    title_ = name;
    const QString shown = name.isEmpty() ? themes_text(QStringLiteral("untitled")) : name;
    // The name is shown as it is: a "[*]" in it is not the modified mark.
    QString caption = themes_text(QStringLiteral("Theme of study")) + QStringLiteral(" - ") + shown;
    caption.replace(QStringLiteral("[*]"), QStringLiteral("[**]"));
    // Qt shows this last "[*]" as the modified mark after setWindowModified(true) and leaves it
    // out otherwise.
    setWindowTitle(caption + QStringLiteral("[*]"));
}

// The sound counts too, so a theme with a new sound and no text still gets the question in
// settle_changes.
bool ThemeWindow::is_empty() const
{
    return editor_->document()->isEmpty() && !sound_panel_->sound();
}

// The document's flag covers the text only, hence the second flag for the sound.
bool ThemeWindow::is_modified() const
{
    return editor_->document()->isModified() || sound_changed_;
}

// Hiding the window here asks nothing and clears nothing, unlike closing it: an unsaved theme is
// still there when the window is shown again.
void ThemeWindow::show_theme(bool on)
{
    if (!on) {
        hide();
        return;
    }
    show();
    raise();
    activateWindow();
}

// True means the caller may replace the theme. Empty or unmodified themes pass without a question.
// After No the changes are still in the editor; dropping them is left to the caller.
bool ThemeWindow::settle_changes(const QString& message_key, const QString& caption_key)
{
    if (is_empty() || !is_modified())
        return true;
    // The window may be hidden or behind others, so it is brought up to show what the question is
    // about.
    show_theme(true);
    const Notifier::Answer answer
        = notifier_.show(text(message_key), text(caption_key), Notifier::Buttons::YesNoCancel, Notifier::Icon::Warning);
    if (answer == Notifier::Answer::Cancel)
        return false;
    if (answer == Notifier::Answer::Yes) {
        trace(0, 0, "save problem");
        // Nothing is thrown away unless it was saved.
        save();
        // save() returns nothing, and it can fail or be cancelled in its dialog. A theme that is
        // still modified therefore stops the caller.
        return !is_modified();
    }
    return true;
}

// Returns to an untitled, empty theme without asking, so callers settle the changes first.
// loaded_rtf_ must be emptied along with the document, or current_rtf() would hand out the old
// theme's text for the new one.
void ThemeWindow::clear_theme()
{
    fill_text_document(*editor_->document(), RichDoc{});
    editor_->setCurrentCharFormat(default_char_format());
    sound_panel_->clear_sound();
    sound_changed_ = false;
    loaded_rtf_.clear();
    subject_.clear();
    set_title(QString());
    setWindowModified(false);
}

void ThemeWindow::new_theme()
{
    // Comes before any change, so after Cancel or a failed save the text and the mode are as
    // before.
    if (!settle_changes(QStringLiteral("Msg37"), QStringLiteral("Warning")))
        return;
    trace(0, 0, "new problem");
    if (!edit_mode_)
        set_mode(true);
    clear_theme();
    editor_->setFocus();
}

void ThemeWindow::open_theme()
{
    // Answering No drops nothing yet: the old theme is replaced only after another file has been
    // chosen and read. Cancelling the chooser leaves it in place, still marked as modified.
    if (!settle_changes(QStringLiteral("Msg39"), QStringLiteral("Warning")))
        return;
    trace(0, 0, "open problem");
    if (const std::optional<QString> path = chooser_->open_theme(this, places_))
        open_theme_file(*path);
}

// Asks nothing about unsaved changes; that is up to the caller. The file is read completely before
// the editor is touched, so a failed read leaves the current theme as it was.
bool ThemeWindow::open_theme_file(const QString& path)
{
    trace(0, 0, "Opening file:%s", qUtf8Printable(path));
    Expected<ThemeContent> content = read_theme_file(path);
    if (!content) {
        trace(1, 0, "%s", qUtf8Printable(content.message()));
        error_box(QStringLiteral("ThemeNotOpened"));
        return false;
    }
    fill_text_document(*editor_->document(), content->document);
    editor_->moveCursor(QTextCursor::Start);
    // Both branches are needed: without the second, the previous theme's sound would stay with the
    // new text.
    if (content->sound)
        sound_panel_->set_sound(std::move(*content->sound));
    else
        sound_panel_->clear_sound();
    sound_changed_ = false;
    loaded_rtf_ = content->rtf;
    const QFileInfo file(path);
    // The folder names the subject and the file the title: "Biology/Cells.prb" gives "Biology" and
    // "Cells". completeBaseName drops only the last suffix, so "Cells 1.2.prb" keeps the title
    // "Cells 1.2".
    subject_ = file.absoluteDir().dirName();
    set_title(file.completeBaseName());
    setWindowModified(false);
    // record() puts title_ into the line, so it has to follow set_title.
    record(QStringLiteral("Open Theme of Study"));
    return true;
}

// While the text is unedited, the bytes last loaded or saved are returned as they are, which
// spares them a trip through the editor and write_rtf. A change of the sound alone does not count
// as an edit here.
QByteArray ThemeWindow::current_rtf() const
{
    if (!editor_->document()->isModified() && !loaded_rtf_.isEmpty())
        return loaded_rtf_;
    return write_rtf(rich_doc_of(*editor_->document()));
}

// The target is the user's own folder, wherever the theme was opened from. False means that
// nothing was saved; the save dialog relies on this to stay open.
bool ThemeWindow::save_theme(const QString& subject, const QString& title)
{
    trace(0, 0, "SaveFile %s - %s", qUtf8Printable(subject), qUtf8Printable(title));
    const Expected<QString> path = theme_path(places_.owner_folder, subject, title);
    if (!path) {
        notifier_.show(themes_text(QStringLiteral("BadTitle")), text(QStringLiteral("Advice")));
        return false;
    }
    // This also covers save(): saving a theme again under its own name is confirmed each time. Any
    // answer but Yes counts as a refusal.
    if (QFileInfo::exists(*path)
        && notifier_.show(text(QStringLiteral("Msg29")), text(QStringLiteral("Advice")), Notifier::Buttons::YesNo,
               Notifier::Icon::Error)
            != Notifier::Answer::Yes)
        return false;
    // Fetched once, so that the bytes written and those kept in loaded_rtf_ are the same.
    const QByteArray rtf = current_rtf();
    if (const Status saved = save_theme_file(*path, rtf, sound_panel_->sound()); !saved) {
        trace(1, 0, "Failed to create storage: %s", qUtf8Printable(saved.message()));
        error_box(QStringLiteral("ThemeNotSaved"));
        return false;
    }
    // The state changes only after the file has been written. After a failure the theme keeps its
    // old title and subject and stays modified.
    loaded_rtf_ = rtf;
    subject_ = subject;
    set_title(title);
    // When this clears the flag, the constructor's handler runs while sound_changed_ may still be
    // true and sets the window mark again. That is why setWindowModified(false) follows once both
    // flags are down.
    editor_->document()->setModified(false);
    sound_changed_ = false;
    setWindowModified(false);
    record(QStringLiteral("Save Theme of Study"));
    return true;
}

void ThemeWindow::save()
{
    // Saves without the dialog only with a known subject and a title of two or more characters.
    // Untitled themes and titles of one character go through save_as().
    if (title_.size() > 1 && !subject_.isEmpty())
        save_theme(subject_, title_);
    else
        save_as();
}

void ThemeWindow::save_as()
{
    trace(0, 0, "save problem");
    // Themes are saved under a subject, so without any subject the dialog would have nothing to
    // offer.
    if (subject_names(places_.owner_folder).isEmpty()) {
        notifier_.show(themes_text(QStringLiteral("NoSubjects")), text(QStringLiteral("Advice")));
        return;
    }
    // The chooser calls save_theme while its dialog is open. False, for example after No to
    // overwriting, lets the user try another title. The result is not needed here, because
    // settle_changes looks at the modified flags.
    chooser_->save_theme(
        this, places_, [this](const QString& subject, const QString& title) { return save_theme(subject, title); });
}

// Writes a copy and leaves title, subject and modified flags alone, so an exported theme still
// counts as unsaved.
bool ThemeWindow::export_theme(const QString& path)
{
    trace(0, 0, "SaveFile %s", qUtf8Printable(path));
    if (const Status saved = save_theme_file(path, current_rtf(), sound_panel_->sound()); !saved) {
        trace(1, 0, "Failed to create storage: %s", qUtf8Printable(saved.message()));
        error_box(QStringLiteral("ThemeNotSaved"));
        return false;
    }
    return true;
}

void ThemeWindow::export_copy()
{
    const std::optional<QString> path = chooser_->save_file(this, themes_text(QStringLiteral("Export")), export_folder_,
        themes_text(QStringLiteral("Theme files")) + QStringLiteral(" (*.prb *.PRB)"));
    if (!path)
        return;
    // Remembered even if the writing then fails; the PDF export starts from the same folder.
    export_folder_ = folder_of(*path);
    export_theme(*path);
}

void ThemeWindow::delete_theme()
{
    chooser_->delete_theme(this, places_, notifier_);
}

// Shared by print, preview and PDF export, so that all three start from the same one-inch margins.
void ThemeWindow::prepare_printer(QPrinter& printer) const
{
    printer.setDocName(QStringLiteral("(Print Problem)"));
    printer.setFullPage(false);
    printer.setPageMargins(QMarginsF(1, 1, 1, 1), QPageLayout::Inch);
}

void ThemeWindow::print()
{
    trace(0, 0, "print problem");
    QPrinter printer(QPrinter::HighResolution);
    // Prepared before the dialog runs, so that what the user chooses there has the last word.
    prepare_printer(printer);
    if (chooser_->setup_printer(this, printer))
        editor_->document()->print(&printer);
}

bool ThemeWindow::print_to_pdf(const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    prepare_printer(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setCreator(themes_text(QStringLiteral("Theme of study")));
    editor_->document()->print(&printer);
    // QTextDocument::print returns no result, so the outcome is judged by the file: it must exist
    // and hold at least one byte.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
        trace(1, 0, "Could not write %s", qUtf8Printable(path));
        error_box(QStringLiteral("PdfNotWritten"));
        return false;
    }
    return true;
}

void ThemeWindow::export_pdf()
{
    // An untitled theme gets no suggestion. The title "Cells" with the export folder "out"
    // suggests "out/Cells.pdf".
    const QString suggested
        = title_.isEmpty() ? QString() : QDir(export_folder_).filePath(title_ + QStringLiteral(".pdf"));
    const std::optional<QString> path = chooser_->save_file(this, themes_text(QStringLiteral("Export to PDF")),
        suggested, themes_text(QStringLiteral("PDF files")) + QStringLiteral(" (*.pdf)"));
    if (!path)
        return;
    export_folder_ = folder_of(*path);
    // The suffix is added only where it is missing, whatever its case: "Cells" becomes
    // "Cells.pdf", while "Cells.PDF" stays.
    print_to_pdf(path->endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? *path : *path + QStringLiteral(".pdf"));
}

void ThemeWindow::import_sound()
{
    trace(0, 0, "new sound");
    const std::optional<QString> path
        = chooser_->open_file(this, themes_text(QStringLiteral("Import Sound")), sound_folder_,
            themes_text(QStringLiteral("Wave files")) + QStringLiteral(" (*.wav *.WAV);;")
                + themes_text(QStringLiteral("All files")) + QStringLiteral(" (*)"));
    if (!path)
        return;
    sound_folder_ = folder_of(*path);
    trace(0, 0, "Trying to import: %s", qUtf8Printable(*path));
    // The read limit lies 4096 bytes above max_sound_bytes, as a WAV file holds headers besides
    // its samples.
    const Expected<QByteArray> bytes = read_whole_file(*path, max_sound_bytes + 4096);
    // A failed read is passed on as a failed sound with the same status, so both kinds of error
    // end in the one branch below.
    Expected<WaveSound> sound = bytes ? read_wav(*bytes) : Expected<WaveSound>(bytes.status());
    if (!sound) {
        trace(1, 0, "%s", qUtf8Printable(sound.message()));
        error_box(QStringLiteral("SoundNotImported"));
        return;
    }
    // The panel is touched only now: after a cancelled dialog or an unusable file the old sound is
    // still there.
    sound_panel_->set_sound(std::move(*sound));
    sound_changed_ = true;
    setWindowModified(true);
}

// One command both starts and ends a recording; the recorder's own state decides which. set_mode
// calls it too, to end one.
void ThemeWindow::record_sound()
{
    QAction* action = command(QStringLiteral("record_sound"));
    if (!recorder_->is_recording()) {
        trace(0, 0, "new sound");
        sound_panel_->clear_sound();
        const bool started = recorder_->start();
        action->setChecked(started);
        if (!started)
            error_box(QStringLiteral("NoMicrophone"));
        return;
    }
    action->setChecked(false);
    if (std::optional<WaveSound> sound = recorder_->stop()) {
        sound_panel_->set_sound(std::move(*sound));
        sound_changed_ = true;
        setWindowModified(true);
    }
}

void ThemeWindow::insert_rtf()
{
    const std::optional<QString> path
        = chooser_->open_file(this, themes_text(QStringLiteral("Insert RTF")), rtf_folder_,
            themes_text(QStringLiteral("Rich text files")) + QStringLiteral(" (*.rtf *.RTF);;")
                + themes_text(QStringLiteral("All files")) + QStringLiteral(" (*)"));
    if (!path)
        return;
    rtf_folder_ = folder_of(*path);
    trace(0, 0, "Trying to import: %s", qUtf8Printable(*path));
    const Expected<QByteArray> bytes = read_whole_file(*path, max_rtf_bytes);
    // An unreadable file and one that read_rtf rejects both end as nullopt and give the same
    // message.
    const std::optional<RichDoc> doc = bytes ? read_rtf(*bytes) : std::nullopt;
    if (!doc) {
        trace(1, 0, "StgCreateDocfile Errored");
        error_box(QStringLiteral("RtfNotImported"));
        return;
    }
    // Replaces the whole text in one step that Undo takes back.
    QTextDocument imported;
    fill_text_document(imported, *doc);
    QTextCursor cursor(editor_->document());
    cursor.select(QTextCursor::Document);
    // Inserting through the cursor counts as an edit: the document becomes modified, and
    // current_rtf() stops returning the loaded bytes. Title, subject and sound stay as they were.
    cursor.insertFragment(QTextDocumentFragment(&imported));
}

// `change` sets only the properties it is about on an empty format, and merging leaves the others
// alone: bold text turned red stays bold. With a selection this changes the selected text,
// otherwise what is typed next.
void ThemeWindow::merge_format(const std::function<void(QTextCharFormat&)>& change)
{
    // A read-only QTextEdit holds back the user's typing but not calls from code, so the check is
    // made here.
    if (editor_->isReadOnly())
        return;
    QTextCharFormat format;
    change(format);
    editor_->mergeCurrentCharFormat(format);
}

void ThemeWindow::set_colour(const QColor& colour)
{
    merge_format([colour](QTextCharFormat& f) { f.setForeground(colour); });
}

void ThemeWindow::reset_format()
{
    if (editor_->isReadOnly())
        return;
    QTextCursor cursor = editor_->textCursor();
    // The edit block joins the character and the alignment change into one undo step.
    cursor.beginEditBlock();
    QTextCharFormat format;
    // Each property is set to its plain value, because merging an empty format would change
    // nothing.
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    format.setFontPointSize(10);
    format.setForeground(QColor(0, 0, 0));
    editor_->mergeCurrentCharFormat(format);
    editor_->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    cursor.endEditBlock();
}

// Any key other than the save one is recorded as an opening. The line is the translated text, a
// tab and the title, as in "Open Theme of Study", tab, "Cells".
void ThemeWindow::record(const QString& key)
{
    const QString line = key == QStringLiteral("Save Theme of Study")
        ? text(QStringLiteral("History"), QStringLiteral("Save Theme of Study"))
        : text(QStringLiteral("History"), QStringLiteral("Open Theme of Study"));
    record_history(history_, line + QLatin1Char('\t') + title_);
}

void ThemeWindow::error_box(const QString& key)
{
    notifier_.show(text(QStringLiteral("Themes"), key), text(QStringLiteral("Error")), Notifier::Buttons::Ok,
        Notifier::Icon::Error);
}

void ThemeWindow::closeEvent(QCloseEvent* event)
{
    // The window lives for the whole run: closing hides it.
    event->ignore();
    trace(0, 0, "Closing Problem Window");
    // Cancel or a failed save keeps the window and its theme; the event is already ignored, so
    // returning is enough.
    if (!settle_changes(QStringLiteral("Msg39"), QStringLiteral("Advice")))
        return;
    // The theme is cleared before hiding, so the window comes back empty and in view mode the next
    // time it is shown.
    clear_theme();
    set_mode(false);
    hide();
}

} // namespace tessary
