#pragma once
// The theme-of-study window: a problem statement in rich text with an
// optional sound. View mode shows it read-only under a tool bar (pupils);
// edit mode gives the menus to write, format, save and print it (teachers).
// Created hidden once; the launcher and the model window show it.

#include "app/theme_dialogs.h"
#include "documents/wave_sound.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QTextCharFormat;
class QTextEdit;
class QToolBar;
class QPrinter;

namespace tessary {

class HistorySink;
class Notifier;
class SoundPanel;
class SoundPlayer;
class SoundRecorder;

class ThemeWindow : public QMainWindow {
    Q_OBJECT
public:
    ThemeWindow(ThemePlaces places, Notifier& notifier, std::unique_ptr<SoundPlayer> player,
        std::unique_ptr<ThemeChooser> chooser, HistorySink* history = nullptr, QWidget* parent = nullptr,
        std::unique_ptr<SoundRecorder> recorder = nullptr);
    ~ThemeWindow() override;

    // After a login: whose themes are saved and which folders are shown.
    void set_places(const ThemePlaces& places) { places_ = places; }
    const ThemePlaces& places() const { return places_; }

    void set_mode(bool edit);
    bool edit_mode() const { return edit_mode_; }
    // The caption's name; empty for an untitled theme.
    void set_title(const QString& name);
    const QString& title() const { return title_; }
    const QString& subject() const { return subject_; }
    // No text and no sound.
    bool is_empty() const;
    bool is_modified() const;

    // Opens a theme file in place of the current theme (the mode stays);
    // false, with the current theme kept, when the file is refused.
    bool open_theme_file(const QString& path);
    // Saves into <owner folder>/<subject>/<title>.prb, asking before it
    // replaces a file; false when refused, declined or failed.
    bool save_theme(const QString& subject, const QString& title);
    bool export_theme(const QString& path);
    bool print_to_pdf(const QString& path);

    QTextEdit* editor() const { return editor_; }
    SoundPanel* sound_panel() const { return sound_panel_; }
    QToolBar* tool_bar() const { return tool_bar_; }
    // The window's commands by object name ("bold", "save", "play_sound" ...).
    QAction* command(const QString& name) const;

public slots:
    // The launcher's and the model window's entry: show (and raise) or hide.
    void show_theme(bool on);

    void new_theme();
    void open_theme();
    void save();
    void save_as();
    void print();
    void export_pdf();
    void import_sound();
    // Starts recording from the microphone, or stops and keeps the sound.
    void record_sound();
    void insert_rtf();
    void export_copy();
    void delete_theme();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* add_command(
        const QString& name, const QString& key, const QKeySequence& shortcut, void (ThemeWindow::*slot)());
    QAction* add_command(
        const QString& name, const QString& key, const QKeySequence& shortcut, std::function<void()> run);
    void build_menus();
    void build_tool_bar();
    // Asks `message_key` when there are unsaved changes; false when the user
    // cancels or the wanted save did not happen.
    bool settle_changes(const QString& message_key, const QString& caption_key);
    void clear_theme();
    void merge_format(const std::function<void(QTextCharFormat&)>& change);
    void set_colour(const QColor& colour);
    void reset_format();
    void prepare_printer(QPrinter& printer) const;
    QByteArray current_rtf() const;
    void record(const QString& key);
    void error_box(const QString& key);

    ThemePlaces places_;
    Notifier& notifier_;
    std::unique_ptr<ThemeChooser> chooser_;
    HistorySink* history_;
    QTextEdit* editor_;
    SoundPanel* sound_panel_;
    std::unique_ptr<SoundRecorder> recorder_;
    QToolBar* tool_bar_ = nullptr;
    bool edit_mode_ = false;
    QString title_;
    QString subject_;
    QByteArray loaded_rtf_; // written back unchanged while the text is
    bool sound_changed_ = false;
    QString sound_folder_;
    QString rtf_folder_;
    QString export_folder_;
};

} // namespace tessary
