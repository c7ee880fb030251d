#pragma once
// Modal dialogs answered from a test: the dialog a call opens with exec()
// is handed to the test as soon as it shows.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace tessary::testing {

inline void click_button(QWidget& parent, const char* name)
{
    auto* button = parent.findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Runs `open`, which shows a modal dialog, and `act` on that dialog; a
// dialog that `act` leaves open is closed as a failure, and no timer
// outlives the call.
inline void with_dialog(const std::function<void()>& open, const std::function<void(QDialog&)>& act)
{
    bool done = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (done || dialog == nullptr || !dialog->isVisible())
            return;
        done = true;
        timer.stop();
        act(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog->reject();
        }
    });
    timer.start();
    open();
    timer.stop();
    EXPECT_TRUE(done) << "no dialog";
}

} // namespace tessary::testing
