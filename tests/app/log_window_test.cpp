/*
 * Fills a LogRing and checks what a LogWindow on it shows, how it closes and how it bears lines
 * from other threads. New lines reach the view through the event loop, so the tests call
 * processEvents() before they look. The ring is declared first and outlives the window.
 */
#include "app/log_window.h"
#include "platform/log.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace tessary {
namespace {

TEST(LogWindow, ShowsTheRingFollowingTheNewestLine)
{
    LogRing ring;
    LogWindow window(ring);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Debugging-Tessary"));
    EXPECT_FALSE(window.isVisible()); // created hidden
    window.show();
    // The remainders of 3 and 4 go through all 12 pairs, ten times in 120 lines.
    for (int i = 0; i < 120; ++i)
        ring.append(i % 3, i % 4, QStringLiteral("line %1").arg(i));
    QApplication::processEvents();
    EXPECT_EQ(window.view().line_count(), 120);
    EXPECT_EQ(window.view().position(), window.view().max_position());
    EXPECT_GT(window.view().max_position(), 0);
    EXPECT_EQ(window.verticalScrollBar()->value(), window.view().position());
    EXPECT_EQ(window.verticalScrollBar()->maximum(), window.view().max_position());

    window.verticalScrollBar()->setValue(0);
    EXPECT_EQ(window.view().position(), 0);

    // Dark blue behind yellow, green and red text.
    const QImage image = window.viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), QColor(0, 0, 150));
    bool saw_text = false;
    // At position 0 the first line of text fills this strip, so one pixel of another colour proves
    // that something was drawn.
    for (int y = 0; y < window.line_height() && !saw_text; ++y) {
        for (int x = 0; x < image.width() && !saw_text; ++x)
            saw_text = image.pixelColor(x, y) != QColor(0, 0, 150);
    }
    EXPECT_TRUE(saw_text);
}

TEST(LogWindow, ClosingOnlyMinimises)
{
    LogRing ring;
    auto window = std::make_unique<LogWindow>(ring);
    window->show();
    // close() returns false because the window refuses the close event.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isMinimized());
}

TEST(LogWindow, LinesFromOtherThreadsRepaintOnTheWindowsThread)
{
    LogRing ring;
    auto window = std::make_unique<LogWindow>(ring);
    std::vector<std::thread> senders;
    // Three times 200 lines are more than the ring keeps, so the view ends at its capacity.
    for (int t = 0; t < 3; ++t) {
        senders.emplace_back([&ring, t] {
            for (int i = 0; i < 200; ++i)
                ring.append(1, 0, QStringLiteral("sender %1 message %2").arg(t).arg(i));
        });
    }
    for (std::thread& sender : senders)
        sender.join();
    QApplication::processEvents();
    EXPECT_EQ(window->view().line_count(), LogRing::capacity);

    // Senders that go on after the window is gone do no harm.
    std::thread late([&ring] {
        for (int i = 0; i < 500; ++i)
            ring.append(0, 0, QStringLiteral("late"));
    });
    // The window may go while the other thread is still appending; the events run after join()
    // must not reach it.
    window.reset();
    late.join();
    QApplication::processEvents();
    EXPECT_EQ(ring.count(), LogRing::capacity);
}

} // namespace
} // namespace tessary
