#pragma once
// The notepad of the model: three pages of free notes and six short
// fields, the nine texts the model file carries. It edits the ModelNotepad
// it is given; closing the window only hides it.

#include <QWidget>

#include <array>

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace tessary {

class ModelNotepad;

class NotepadWindow : public QWidget {
    Q_OBJECT
public:
    explicit NotepadWindow(QWidget* parent = nullptr);

    // The notepad to show and edit (not owned); shows its texts at once.
    void set_notepad(ModelNotepad* notepad);
    // Shows the notepad's texts again after the model changed them.
    void reload();

    QPlainTextEdit* page(int i) const { return pages_.at(static_cast<size_t>(i)); }
    QLineEdit* field(int i) const { return fields_.at(static_cast<size_t>(i)); }
    QTabWidget* tabs() const { return tabs_; }

signals:
    void hidden_by_user();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void store(int i, const QString& value);

    ModelNotepad* notepad_ = nullptr;
    bool loading_ = false;
    QTabWidget* tabs_ = nullptr;
    std::array<QPlainTextEdit*, 3> pages_{};
    std::array<QLineEdit*, 6> fields_{};
};

} // namespace tessary
