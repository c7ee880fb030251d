// Check my model: the model of modelling mode 1 compared with the
// reference model of a subject, which a teacher saves beside the subject's
// rule file.

#include "app/model_check.h"
#include "app/model_window.h"
#include "documents/model_file.h"
#include "feedback/reference_model.h"
#include "logic/logic_test.h"
#include "platform/language.h"
#include "platform/notifier.h"
#include "sheet/sheet_scene.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace tessary {

// Picking a reference and checking against it are separate steps: after the question the command
// ends whatever the answer, so the user has to call it again to get the comparison.
void ModelWindow::command_check_model()
{
    if (!check_->has_reference()) {
        if (notifier_->show(text(QStringLiteral("Msg93")), text(QStringLiteral("Advice")), Notifier::Buttons::YesNo,
                Notifier::Icon::Question)
            == Notifier::Answer::Yes)
            command_reference();
        return;
    }
    if (!check_->check())
        notifier_->show(text(QStringLiteral("Feedback"), QStringLiteral("CheckFailed")), text(QStringLiteral("Advice")),
            Notifier::Buttons::Ok, Notifier::Icon::Warning);
}

// False means the user has been told why; the history entry and the label change only once the
// reference has been accepted.
bool ModelWindow::accept_check_reference(const QString& folder, const QString& user, const QString& subject)
{
    const auto advise = [this](const QString& message) {
        notifier_->show(message, text(QStringLiteral("Advice")), Notifier::Buttons::Ok, Notifier::Icon::Information);
        return false;
    };
    if (subject.isEmpty())
        return advise(text(QStringLiteral("Msg41")));
    // The user appears only in the title, not in the path: subject "Physics" and user "user1" look
    // in the folder's "Physics" subfolder and give "user1::Physics", or plain "Physics" when the
    // user is empty.
    const QString rule_file = QDir(folder).filePath(subject + QLatin1Char('/') + QLatin1String(reference_file_name));
    const QString title = user.isEmpty() ? subject : user + QStringLiteral("::") + subject;
    if (!check_->set_reference(rule_file, title))
        return advise(text(QStringLiteral("Msg40")));
    record(QStringLiteral("Define Reference Model"), {title});
    // The label pointer starts as null, so the reference can be set without one.
    if (reference_name_)
        reference_name_->setText(title);
    return true;
}

bool ModelWindow::save_reference_model_beside(const QString& rule_file)
{
    const QString path = reference_model_beside(rule_file);
    // The new title goes into a copy, so the open model keeps its own title and path.
    ModelDocument copy = document_;
    copy.title = QFileInfo(path).completeBaseName();
    ModelSaveOptions options;
    options.write_xml_twin = false;
    if (!save_model(*model_, copy, ModelPaths::from_model_path(path), options).ok) {
        notifier_->show(text(QStringLiteral("Msg5")) + QLatin1Char('\n') + QDir::toNativeSeparators(path),
            text(QStringLiteral("Error")), Notifier::Buttons::Ok, Notifier::Icon::Error);
        return false;
    }
    // Records the name of the folder that holds the saved file, not the file's own name.
    record(QStringLiteral("Save Reference Model"), {QFileInfo(path).dir().dirName()});
    return true;
}

} // namespace tessary
