#include "app/main_frame.h"

#include "app/language_dialog.h"
#include "app/log_window.h"
#include "platform/language.h"
#include "platform/log.h"

#include <QShortcut>

namespace tessary {

MainFrame::MainFrame(QWidget* parent)
    : QMainWindow(parent)
    , notifier_(this)
    , palettes_(std::make_unique<Palettes>(notifier_))
{
    setWindowTitle(text(QStringLiteral("Quorra")));
    resize(1024, 700);

    log_window_ = new LogWindow(log_ring(), this);

    auto* language_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_X), this);
    language_key->setContext(Qt::ApplicationShortcut);
    connect(language_key, &QShortcut::activated, this, &MainFrame::open_language_dialog);

    auto* log_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), this);
    log_key->setContext(Qt::ApplicationShortcut);
    connect(log_key, &QShortcut::activated, this, [this] {
        log_window_->showNormal();
        log_window_->raise();
    });
}

MainFrame::~MainFrame() = default;

void MainFrame::load_palettes(const QString& objects_dir, const QString& data_folder)
{
    palettes_->load(objects_dir, data_folder);
}

void MainFrame::open_language_dialog()
{
    if (const std::shared_ptr<Language> language = current_language())
        choose_language(*language, notifier_, this);
}

} // namespace tessary
