#include "app/load_progress.h"

#include "platform/language.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

namespace tessary {

namespace {

// How often the dialog gets a chance to paint while the load goes on.
constexpr int paint_interval_ms = 30;

} // namespace

LoadProgressDialog::LoadProgressDialog(QWidget* parent, QString label, int show_after_ms)
    : parent_(parent)
    , label_(std::move(label))
    , show_after_ms_(std::max(0, show_after_ms))
{
    since_start_.start();
}

LoadProgressDialog::~LoadProgressDialog() = default;

void LoadProgressDialog::step(int done, int total)
{
    if (total <= 0) {
        return;
    }
    if (!dialog_) {
        if (since_start_.elapsed() < show_after_ms_) {
            return;
        }
        // No cancel button: a model half made is no model to leave behind.
        dialog_ = std::make_unique<QProgressDialog>(label_, QString(), 0, total, parent_);
        dialog_->setWindowTitle(text(QStringLiteral("Quorra")));
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->show();
        since_paint_.invalidate();
    }
    const int value = std::clamp(done, 0, total);
    if (dialog_->maximum() != total) {
        dialog_->setMaximum(total);
    }
    dialog_->setValue(value);
    shown_value_ = std::max(shown_value_, value);
    if (!since_paint_.isValid() || since_paint_.elapsed() >= paint_interval_ms) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        since_paint_.start();
    }
}

} // namespace tessary
