#pragma once
// Models in the school's folders: <owner folder>/<subject>/<title>.mdl, the
// owner being a user's or a class's folder of the data tree. Subjects and
// titles come from the user; each must stay one harmless name, so that no
// choice reads, writes or deletes anything outside the owner's folder.

#include "documents/model_file.h"
#include "platform/status.h"

#include <QString>
#include <QStringList>

namespace tessary {

enum class ModelNameProblem {
    None,
    Empty,
    TooLong, // 260 characters and more, or a file name the system refuses
    Separator, // "/", "\" or a control character
    Dots, // ".", "..", or a leading dot (a hidden file)
    Reserved, // "MA" (its history would replace the reference) or a device name
};

ModelNameProblem check_model_name(const QString& name);
// The language key (section "ModelDialogs") that explains a problem.
QString model_name_problem_key(ModelNameProblem problem);

// The files of `title` in `subject` of an owner folder; refused with the
// problem's key as message when a name is not a single harmless name, or
// when there is no owner folder.
Expected<ModelPaths> model_paths_in(const QString& owner_folder, const QString& subject, const QString& title);

// Titles of the models in a folder ("*.mdl" in any letter case), sorted,
// without their extension; none when the folder is gone.
QStringList model_titles(const QString& folder);
// The same for files of another extension ("his" for histories).
QStringList titles_in(const QString& folder, const QString& suffix);

// The file of `title` in `folder` as it is stored (".mdl" or ".MDL").
QString model_file_in(const QString& folder, const QString& title);
QString file_in(const QString& folder, const QString& title, const QString& suffix);

// Whether saving to `paths` would replace a model.
bool model_exists(const ModelPaths& paths);

// Deleting a model in the delete dialog: who may, and what is missing.
struct DeleteRequest {
    QString current_user_folder;
    bool current_is_teacher = false;
    QString owner_folder; // the folder the dialog shows (a user's or a class's)
    QString title; // empty while no model is chosen
};
enum class DeleteVerdict {
    NotOwner, // "Msg94": another user's model and not a teacher
    NoModel, // "Msg50"
    Ask, // "Msg51", then delete on Yes
};
DeleteVerdict judge_delete(const DeleteRequest& request);
QString delete_verdict_key(DeleteVerdict verdict);

// Removes the model and every companion it was saved with (history, its text
// and XML, the XML twin). Refused when a name is not harmless or the subject
// folder is gone; the message names what could not be removed.
Status delete_model_in(const QString& owner_folder, const QString& subject, const QString& title);

} // namespace tessary
