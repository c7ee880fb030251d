#pragma once
// Messages to the user go through one interface: message boxes in the
// program, a recorder in tests.

#include <QString>

#include <vector>

namespace tessary {

class Notifier {
public:
    // YesNoDefaultNo: a question whose Yes destroys something; Enter and
    // Escape answer No.
    enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel, YesNoDefaultNo };
    enum class Icon { Information, Warning, Error, Question };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~Notifier() = default;
    virtual Answer show(
        const QString& text, const QString& caption, Buttons buttons = Buttons::Ok, Icon icon = Icon::Information)
        = 0;
};

// Records every message and answers from a queue (default Ok / Yes).
class RecordingNotifier final : public Notifier {
public:
    struct Message {
        QString text;
        QString caption;
        Buttons buttons;
        Icon icon;
    };

    Answer show(const QString& text, const QString& caption, Buttons buttons, Icon icon) override
    {
        messages.push_back({text, caption, buttons, icon});
        if (!answers.empty()) {
            const Answer answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        }
        return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
    }

    std::vector<Message> messages;
    std::vector<Answer> answers;
};

} // namespace tessary
