/*
 * Answers the editor's questions without a person, so tests can run code that would otherwise open
 * a dialog. A test fills the queues beforehand, and each question takes the front entry of its own
 * queue. With an empty queue a yes/no question gets yes, a three-way question gets Cancel, and a
 * file or folder choice gets an empty string.
 */
#pragma once
// Answers the editor's questions from a script and records what it was told.

#include "editor/app/questions.h"

#include <QStringList>

#include <deque>

namespace formwright::testing {

class ScriptedQuestions final : public Questions {
public:
    void inform(const QString& text) override { informed.append(text); }
    bool ask_yes_no(const QString& text) override
    {
        asked.append(text);
        if (yes_no.empty())
            return true;
        const bool answer = yes_no.front();
        yes_no.pop_front();
        return answer;
    }
    Answer ask_yes_no_cancel(
        const QString&, const QString& text, const QString&, const QString&, const QString&) override
    {
        // Only the question's text is recorded. The other strings are ignored, so a test cannot
        // check them here.
        asked.append(text);
        if (three_way.empty())
            return Answer::Cancel;
        const Answer answer = three_way.front();
        three_way.pop_front();
        return answer;
    }
    // Choices are not added to asked, so that list holds yes/no and three-way questions only.
    QString choose_file(const QString&, const QString&) override { return next(files); }
    QString choose_folder(const QString&) override { return next(folders); }

    QStringList informed;
    QStringList asked;
    std::deque<bool> yes_no;
    std::deque<Answer> three_way;
    std::deque<QString> files;
    std::deque<QString> folders;

private:
    static QString next(std::deque<QString>& queue)
    {
        if (queue.empty())
            return {};
        // Copied before pop_front(), which destroys the element.
        QString value = queue.front();
        queue.pop_front();
        return value;
    }
};

} // namespace formwright::testing
