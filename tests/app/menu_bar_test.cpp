// The model window's menu bar: every entry that can be chosen does something.

#include "app/model_window.h"
#include "model_window_options.h"
#include "sheet_fixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tessary {
namespace {

QStringList debug_lines;

void keep_debug_line(QtMsgType, const QMessageLogContext&, const QString& line)
{
    debug_lines << line;
}

// Whether anything but the menus that show the action listens to its
// triggered or toggled signal, as QObject's own dump of its connections
// tells: under "SIGNALS OUT", each signal with a line per receiver.
bool connected(QAction& action)
{
    debug_lines.clear();
    const QtMessageHandler before = qInstallMessageHandler(keep_debug_line);
    action.dumpObjectInfo();
    qInstallMessageHandler(before);
    const QStringList lines = debug_lines.join(QLatin1Char('\n')).split(QLatin1Char('\n'));
    bool in_signal = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("SIGNALS IN")))
            break;
        if (line.startsWith(QLatin1String("signal:"))) {
            in_signal
                = line == QLatin1String("signal: triggered(bool)") || line == QLatin1String("signal: toggled(bool)");
            continue;
        }
        if (!in_signal)
            continue;
        const bool shown_by_qt = line.startsWith(QLatin1String("--> QMenu"))
            || line.startsWith(QLatin1String("--> QToolBar")) || line.startsWith(QLatin1String("--> QToolButton"));
        if (!shown_by_qt)
            return true;
    }
    return false;
}

void collect(QMenu& menu, QList<QAction*>& into)
{
    for (QAction* a : menu.actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu() != nullptr)
            collect(*a->menu(), into);
        else
            into << a;
    }
}

TEST(MenuBar, EveryEntryThatCanBeChosenIsConnected)
{
    testing::SheetFixture fixture;
    RecordingNotifier notifier;
    for (const bool teacher : {false, true}) {
        ModelWindowOptions options = testing::window_options(fixture.data_folder());
        options.teacher = teacher;
        ModelWindow window(fixture.palettes, notifier, options);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QList<QAction*> entries;
        for (QAction* top : window.menuBar()->actions()) {
            if (top->menu() != nullptr)
                collect(*top->menu(), entries);
        }
        ASSERT_GT(entries.size(), 20);
        for (QAction* a : entries) {
            if (a->isEnabled()) {
                EXPECT_TRUE(connected(*a)) << a->objectName().toStdString() << " (" << a->text().toStdString() << ")";
            }
        }
        // An entry that nothing listens to is seen as such, in a menu of the
        // bar as well; one connection is enough.
        QAction* probe = window.menuBar()->actions().first()->menu()->addAction(QStringLiteral("probe"));
        EXPECT_FALSE(connected(*probe));
        QObject::connect(probe, &QAction::triggered, &window, [] {});
        EXPECT_TRUE(connected(*probe));
    }
}

} // namespace
} // namespace tessary
