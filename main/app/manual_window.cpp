/*
 * Shows local manual pages in one shared window, made on first use and reused after that.
 * show_manual() passes the page to show_page(), and a refusal there leads to a log line and a
 * warning with the path.
 */
#include "app/manual_window.h"

#include "app/message_box_notifier.h"
#include "platform/language.h"
#include "platform/log.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace tessary {

ManualWindow::ManualWindow(QWidget* parent)
    : QMainWindow(parent)
    , browser_(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("ManualWindow"));
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(true);
    setCentralWidget(browser_);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(browser_->documentTitle()); });
    resize(820, 640);
}

bool ManualWindow::show_page(const QUrl& url)
{
    // Tested before setSource(), so a missing file leaves the page on display untouched.
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile())
        return false;
    browser_->setSource(url);
    // A page without a title would leave the window nameless; 02-building-a-model.html then shows
    // as "02-building-a-model".
    if (windowTitle().isEmpty())
        setWindowTitle(QFileInfo(url.toLocalFile()).completeBaseName());
    show();
    raise();
    activateWindow();
    return true;
}

ManualWindow& ManualWindow::instance()
{
    // Owned by the application: it goes with the last window, not at exit.
    static QPointer<ManualWindow> window;
    // The QPointer turns null when the window is deleted, and the next call makes a new one.
    if (!window) {
        window = new ManualWindow;
        // An open manual does not keep the program running once the other windows are closed.
        window->setAttribute(Qt::WA_QuitOnClose, false);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
    }
    return *window;
}

bool show_manual(const QUrl& url, QWidget* parent)
{
    if (ManualWindow::instance().show_page(url))
        return true;
    trace(1, 0, "The manual page %s is missing", qUtf8Printable(url.toLocalFile()));
    MessageBoxNotifier(parent).show(
        text(QStringLiteral("ModelDialogs"), QStringLiteral("ManualMissing")) + QLatin1Char('\n') + url.toLocalFile(),
        text(QStringLiteral("Warning")), Notifier::Buttons::Ok, Notifier::Icon::Warning);
    return false;
}

} // namespace tessary
