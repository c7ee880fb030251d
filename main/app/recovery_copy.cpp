#include "app/recovery_copy.h"

#include "documents/model_file.h"
#include "platform/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace tessary {

RecoveryCopy::RecoveryCopy(
    SheetModel& model, const ModelDocument& document, QString folder, int delay_ms, QObject* parent)
    : QObject(parent)
    , model_(&model)
    , document_(&document)
    , folder_(std::move(folder))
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

bool RecoveryCopy::exists() const
{
    const QString p = path();
    return !p.isEmpty() && QFileInfo::exists(p);
}

void RecoveryCopy::schedule()
{
    if (folder_.isEmpty())
        return;
    changes_waiting_ = true;
    timer_->start(delay_ms_);
}

void RecoveryCopy::write()
{
    const QString p = path();
    if (p.isEmpty() || !changes_waiting_)
        return;
    timer_->stop();
    if (!QDir().mkpath(folder_)) {
        emit write_failed();
        return;
    }
    ModelSaveOptions save_options;
    save_options.write_xml_twin = false;
    const ModelSaveResult result = save_model(*model_, *document_, ModelPaths::from_model_path(p), save_options);
    if (!result.ok) {
        // A full disk must not stop the pupil: the next change tries again.
        trace(1, 0, "Recovery copy not written: %s", qUtf8Printable(result.error));
        emit write_failed();
        return;
    }
    changes_waiting_ = false;
}

void RecoveryCopy::drop()
{
    changes_waiting_ = false;
    timer_->stop();
    const QString p = path();
    if (p.isEmpty())
        return;
    const ModelPaths paths = ModelPaths::from_model_path(p);
    for (const QString& file : {paths.model(), paths.history_text()})
        QFile::remove(file);
}

} // namespace tessary
