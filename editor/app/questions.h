#pragma once
// The questions and notices the editor puts to the teacher, and the file
// choosers it opens: message boxes in the program, a script in tests.

#include <QString>

class QWidget;

namespace formwright {

enum class Answer { Yes, No, Cancel };

class Questions {
public:
    virtual ~Questions() = default;
    virtual void inform(const QString& text) = 0;
    virtual bool ask_yes_no(const QString& text) = 0;
    // Yes / No / Cancel with the given button texts.
    virtual Answer ask_yes_no_cancel(
        const QString& title, const QString& text, const QString& yes, const QString& no, const QString& cancel)
        = 0;
    // A picture file or a folder; empty when the teacher cancelled.
    virtual QString choose_file(const QString& title, const QString& filter) = 0;
    virtual QString choose_folder(const QString& title) = 0;
};

// Message boxes (texts shown as plain text: names come from files) and the
// platform's file dialogs, over `parent`.
class DialogQuestions final : public Questions {
public:
    explicit DialogQuestions(QWidget* parent)
        : parent_(parent)
    {
    }
    void inform(const QString& text) override;
    bool ask_yes_no(const QString& text) override;
    Answer ask_yes_no_cancel(const QString& title, const QString& text, const QString& yes, const QString& no,
        const QString& cancel) override;
    QString choose_file(const QString& title, const QString& filter) override;
    QString choose_folder(const QString& title) override;

private:
    QWidget* parent_;
};

} // namespace formwright
