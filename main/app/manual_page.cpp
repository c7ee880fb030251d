/*
 * Finds the manual page for a language and chapter and ties a window's help key to it.
 * manual_page() gets the folder from manual_language_code() and tries its candidates in order;
 * add_manual_shortcut() asks its page function at each key press, so the answer can change while
 * the window is open.
 */
#include "app/manual_page.h"

#include "app/manual_window.h"
#include "platform/language.h"

#include "platform/log.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <QWidget>

namespace tessary {

QString manual_language_code(int language_index)
{
    switch (language_index) {
    case greek:
        return QStringLiteral("el");
    case french:
        return QStringLiteral("fr");
    case portuguese:
        return QStringLiteral("pt");
    default:
        return QStringLiteral("en");
    }
}

QString manual_page(const QString& program_dir, int language_index, const QString& chapter)
{
    const QDir program(program_dir);
    const QString manual = QStringLiteral("docs/manual/%1/%2");
    // For french and a.html the order is docs/manual/fr/a.html, docs/manual/en/a.html, then the
    // single help page.
    const QStringList candidates{
        program.filePath(manual.arg(manual_language_code(language_index), chapter)),
        program.filePath(manual.arg(QStringLiteral("en"), chapter)),
        program.filePath(QStringLiteral("docs/help/model-window.html")),
    };
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    }
    // Nothing exists, yet a path is returned so that the caller can name the missing file.
    return QFileInfo(candidates.last()).absoluteFilePath();
}

QAction* add_manual_shortcut(QWidget& window, std::function<QString()> page, std::function<bool(const QUrl&)> open_url)
{
    auto* action = new QAction(&window);
    action->setObjectName(QStringLiteral("manual"));
    action->setShortcut(QKeySequence::HelpContents);
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    QObject::connect(
        action, &QAction::triggered, &window, [&window, page = std::move(page), open = std::move(open_url)] {
            const QUrl url = QUrl::fromLocalFile(page());
            // A given opener replaces the manual window entirely: if it fails, that is logged and
            // show_manual() is not tried.
            if (open) {
                if (!open(url))
                    trace(1, 0, "The manual could not be opened");
                return;
            }
            show_manual(url, &window);
        });
    return action;
}

} // namespace tessary
