#pragma once
// The progress of a load that runs on the window's thread: a dialog that
// appears only when the load lasts more than a moment and is repainted
// while the load goes on, so the program never looks frozen.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QProgressDialog;

namespace tessary {

class LoadProgressDialog {
public:
    static constexpr int default_delay_ms = 400;

    LoadProgressDialog(QWidget* parent, QString label, int show_after_ms = default_delay_ms);
    ~LoadProgressDialog();
    LoadProgressDialog(const LoadProgressDialog&) = delete;
    LoadProgressDialog& operator=(const LoadProgressDialog&) = delete;

    // `done` of `total` steps are made. Shows the dialog once the delay has
    // passed and lets it paint; user input waits until the load is over.
    void step(int done, int total);

    // The highest value the dialog showed; -1 while it was never shown.
    int shown_value() const { return shown_value_; }

private:
    QPointer<QWidget> parent_;
    QString label_;
    int show_after_ms_;
    QElapsedTimer since_start_;
    QElapsedTimer since_paint_;
    std::unique_ptr<QProgressDialog> dialog_;
    int shown_value_ = -1;
};

} // namespace tessary
