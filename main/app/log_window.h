#pragma once
// The diagnostic window "Debugging-Tessary": a developer's view of the log
// ring, hidden until asked for. trace() may run on any thread, so the ring
// only asks for a repaint, which is queued to the window's thread.

#include "platform/log_view.h"

#include <QAbstractScrollArea>

#include <memory>

namespace tessary {

class LogRing;

class LogWindow : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Created hidden, owned by `owner` (the main frame) as its own window.
    explicit LogWindow(LogRing& ring, QWidget* owner = nullptr);
    ~LogWindow() override;

    const LogView& view() const { return view_; }
    int line_height() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Relay;

    void ring_changed();
    void sync_scroll_bar();

    LogRing& ring_;
    LogView view_;
    std::shared_ptr<Relay> relay_;
};

} // namespace tessary
