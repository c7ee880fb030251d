/*
 * Shows the log ring as a scrolling text window. Ring callbacks go through a shared Relay, which
 * queues work to the window's thread; there ring_changed takes over the new line count, sets the
 * scroll bar and asks for a paint. LogView holds the scroll arithmetic, while the lines themselves
 * are read from the ring at paint time.
 */
#include "app/log_window.h"

#include "platform/log.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>

#include <atomic>
#include <mutex>

namespace tessary {

namespace {

const QColor background(0, 0, 150);

} // namespace

// Shared with the ring's callbacks, which may run on other threads after the
// window is gone: they post to the window only while it is alive.
struct LogWindow::Relay {
    // Guards window, so that the destructor cannot finish while a callback is posting to it.
    std::mutex mutex;
    LogWindow* window = nullptr;
    // True from the first request until ring_changed runs.
    std::atomic<bool> repaint_pending{false};

    void post_repaint()
    {
        if (repaint_pending.exchange(true))
            return; // one queued repaint covers any number of lines
        std::lock_guard lock(mutex);
        if (window != nullptr)
            QMetaObject::invokeMethod(window, &LogWindow::ring_changed, Qt::QueuedConnection);
    }

    void post_beep()
    {
        std::lock_guard lock(mutex);
        if (window != nullptr)
            QMetaObject::invokeMethod(
                window, [] { QApplication::beep(); }, Qt::QueuedConnection);
    }
};

LogWindow::LogWindow(LogRing& ring, QWidget* owner)
    : QAbstractScrollArea(owner)
    , ring_(ring)
    , relay_(std::make_shared<Relay>())
{
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Debugging-Tessary"));
    // Without this, a log window still open would keep the application running after its other
    // windows have closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette colours = viewport()->palette();
    colours.setColor(QPalette::Window, background);
    viewport()->setPalette(colours);
    viewport()->setAutoFillBackground(true);
    resize(440, 600);

    relay_->window = this;
    // The callbacks hold the relay by shared pointer and not the window, so a late call still
    // finds a live mutex.
    ring_.set_changed_callback([relay = relay_] { relay->post_repaint(); });
    ring_.set_beep_callback([relay = relay_] { relay->post_beep(); });
    view_.set_visible_lines(viewport()->height() / line_height());
    // Called directly to pick up lines logged before this window existed.
    ring_changed();
}

LogWindow::~LogWindow()
{
    ring_.set_changed_callback({});
    ring_.set_beep_callback({});
    // A callback that got the lock first has already queued its call, which Qt drops with the
    // destroyed object; a later one finds null.
    std::lock_guard lock(relay_->mutex);
    relay_->window = nullptr;
}

int LogWindow::line_height() const
{
    const QFontMetrics metrics(font());
    // Callers divide by this, so it must not be zero.
    return std::max(1, metrics.height() + metrics.leading());
}

void LogWindow::ring_changed()
{
    // Cleared before the count is read: a line added from here on queues another repaint, whereas
    // clearing afterwards could lose it.
    relay_->repaint_pending = false;
    view_.set_line_count(ring_.count());
    sync_scroll_bar();
    viewport()->update();
}

void LogWindow::sync_scroll_bar()
{
    // The bar's own signals reach scrollContentsBy, which reads the value back.
    QScrollBar* bar = verticalScrollBar();
    // The range comes before the value, because the bar clamps a value to its current range.
    bar->setRange(0, view_.max_position());
    bar->setPageStep(view_.visible_lines());
    bar->setSingleStep(1);
    bar->setValue(view_.position());
}

void LogWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, background);
    const int height = line_height();
    const QFontMetrics metrics(font());
    const int indent_unit = metrics.averageCharWidth();
    // Only rows touched by the exposed area are drawn: with a height of 16, pixels 32 to 79 give
    // rows 2 to 4.
    const LogView::Range range = view_.rows_to_draw(area.top() / height, area.bottom() / height);
    int row = range.first_row;
    for (int age = range.first_age; age < range.end_age; ++age, ++row) {
        const LogLine line = ring_.line_from_oldest(age);
        painter.setPen(line.colour);
        const int x = LogView::indent_pixels(line.indent, indent_unit);
        painter.drawText(
            QRect(x, row * height, viewport()->width() - x, height), Qt::AlignLeft | Qt::AlignVCenter, line.text);
    }
}

void LogWindow::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    view_.set_visible_lines(viewport()->height() / line_height());
    sync_scroll_bar();
}

void LogWindow::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // Takes the bar's absolute value instead of the deltas, so view and bar cannot drift apart.
    view_.set_position(verticalScrollBar()->value());
    viewport()->update();
}

void LogWindow::closeEvent(QCloseEvent* event)
{
    // Closing only minimises; the window lives as long as its owner.
    event->ignore();
    showMinimized();
}

} // namespace tessary
