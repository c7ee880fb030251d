/*
 * Keeps a second copy of the open model in a private folder, written by a single-shot timer.
 * schedule() marks changes as waiting and starts the timer; write() does nothing without that mark
 * and clears it only once the model is saved, so a failed attempt stays pending. All paths derive
 * from the folder, and an empty folder yields empty paths, on which reading, writing and removing
 * stop early. Paths are checked for links below the root before files are touched.
 */
#include "app/recovery_copy.h"

#include "documents/model_file.h"
#include "platform/atomic_file.h"
#include "platform/log.h"
#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace tessary {

// The root lies two levels above the folder: "/data/recovery/user" gives "/data". root_ is
// computed from folder_, so folder_ must stay declared before it.
RecoveryCopy::RecoveryCopy(
    SheetModel& model, const ModelDocument& document, QString folder, int delay_ms, QObject* parent)
    : QObject(parent)
    , model_(&model)
    , document_(&document)
    , folder_(std::move(folder))
    , root_(folder_.isEmpty() ? QString() : QDir::cleanPath(folder_ + QStringLiteral("/../..")))
    , delay_ms_(delay_ms)
    , timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &RecoveryCopy::write);
}

QString RecoveryCopy::path() const
{
    if (folder_.isEmpty())
        return {};
    return QDir(folder_).filePath(QStringLiteral("recovery.mdl"));
}

QString RecoveryCopy::title_path() const
{
    if (folder_.isEmpty())
        return {};
    return QDir(folder_).filePath(QStringLiteral("recovery.title"));
}

QString RecoveryCopy::title() const
{
    const QString p = title_path();
    if (p.isEmpty() || !check_no_links_below(root_, p).ok() || !QFileInfo::exists(p))
        return {};
    const Expected<QByteArray> bytes = read_whole_file(p, max_title_bytes);
    return bytes ? QString::fromUtf8(*bytes).trimmed() : QString();
}

bool RecoveryCopy::exists() const
{
    const QString p = path();
    // A copy reached through a link may be anybody's file.
    return !p.isEmpty() && check_no_links_below(root_, p).ok() && QFileInfo::exists(p);
}

void RecoveryCopy::schedule()
{
    if (folder_.isEmpty())
        return;
    changes_waiting_ = true;
    // Starting a running timer begins the delay again, so a burst of changes leads to one write
    // after the last of them.
    timer_->start(delay_ms_);
}

void RecoveryCopy::write()
{
    const QString p = path();
    if (p.isEmpty() || !changes_waiting_)
        return;
    timer_->stop();
    const ModelPaths paths = ModelPaths::from_model_path(p);
    Status place = make_private_folder(root_, folder_);
    // The first failure stays in `place` and skips the remaining checks; all four files must pass
    // before one is written.
    for (const QString& file : {paths.model(), paths.history(), paths.history_text(), title_path()}) {
        if (place.ok())
            place = check_no_links_below(root_, file);
    }
    if (!place.ok()) {
        // A planted link must not carry the open model to someone else.
        trace(1, 0, "Recovery copy not written: %s", qUtf8Printable(place.message()));
        emit write_failed();
        return;
    }
    ModelSaveOptions save_options;
    save_options.write_xml_twin = false;
    const ModelSaveResult result = save_model(*model_, *document_, paths, save_options);
    if (!result.ok) {
        // A full disk must not stop the pupil: the next change tries again.
        trace(1, 0, "Recovery copy not written: %s", qUtf8Printable(result.error));
        emit write_failed();
        return;
    }
    // The copy's own name is "recovery": the model's title is kept beside it.
    if (const Status titled = write_file_atomically(title_path(), document_->title.toUtf8()); !titled.ok())
        trace(1, 0, "Recovery title not written: %s", qUtf8Printable(titled.message()));
    for (const QString& file : {paths.model(), paths.history(), paths.history_text(), title_path()})
        keep_private(file);
    // Reached even when only the title failed: the model copy is saved by then.
    changes_waiting_ = false;
}

void RecoveryCopy::drop()
{
    // Flag and timer are cleared before the path checks, so no late timeout writes a copy even
    // when this returns early.
    changes_waiting_ = false;
    timer_->stop();
    const QString p = path();
    if (p.isEmpty())
        return;
    if (!check_no_links_below(root_, p).ok())
        return;
    const ModelPaths paths = ModelPaths::from_model_path(p);
    for (const QString& file : {paths.model(), paths.history_text(), title_path()})
        QFile::remove(file);
}

} // namespace tessary
