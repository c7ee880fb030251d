// The model window's experiment: the dialog on a copy of the model, and its
// line in the history.
#include "app/experiment_dialog.h"
#include "app/model_window.h"

#include "library/palettes.h"

namespace tessary {

void ModelWindow::open_experiment()
{
    if (mode_ != ModellingMode::Quantitative)
        return;
    auto* dialog = new ExperimentDialog(*model_, *palettes_, *files_, path_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ExperimentDialog::experiment_done, this, [this](const QString& target, const QStringList& values) {
        record(QStringLiteral("Experiment"), {target, values.join(QStringLiteral("; "))});
    });
    dialog->show();
}

} // namespace tessary
