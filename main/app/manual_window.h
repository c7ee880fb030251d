#pragma once
// The user manual in a window of the program's own: a text browser over the
// HTML chapters, so that F1 works where no desktop browser is registered.
// One window serves the whole program and follows the links between
// chapters.

#include <QMainWindow>

class QTextBrowser;
class QUrl;

namespace tessary {

class ManualWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit ManualWindow(QWidget* parent = nullptr);

    // Shows the page of `url` (a local HTML file); false when there is none.
    bool show_page(const QUrl& url);
    QTextBrowser* browser() const { return browser_; }

    // The program's manual window, made at its first use.
    static ManualWindow& instance();

private:
    QTextBrowser* browser_;
};

// Opens `url` in the program's manual window; when the page is missing the
// user is told so (a message over `parent`) and false is returned.
bool show_manual(const QUrl& url, QWidget* parent);

} // namespace tessary
