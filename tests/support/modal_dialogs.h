#pragma once
// Modal dialogs answered from a test: the dialog a call opens with exec()
// is handed to the test as soon as it shows.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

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

// Runs `step` on the modal dialog that the next action opens; a step that
// leaves the dialog open ends it.
inline void with_dialog(const std::function<void(QDialog&)>& step)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        step(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    timer->start();
}

inline void click_item(QTreeWidget* tree, QTreeWidgetItem* item)
{
    ASSERT_NE(item, nullptr);
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

inline void click_row(QListWidget* list, const QString& text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    list->scrollToItem(found.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
}

} // namespace tessary::testing
