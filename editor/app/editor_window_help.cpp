// The editor's F1: its chapter of the user manual, in the language the
// editor speaks at the moment.

#include "editor/app/editor_window.h"

#include "editor/core/editor_manual.h"
#include "platform/log.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>

namespace formwright {

// The program folder and the language file are read when the action fires, not here, so F1 follows
// a later change of language.
void EditorWindow::add_manual_action(QMenu& help)
{
    auto* manual = new QAction(texts_.text(204), this);
    manual->setObjectName(QStringLiteral("manual"));
    manual->setShortcut(QKeySequence::HelpContents);
    manual->setShortcutContext(Qt::WindowShortcut);
    manual->setToolTip(texts_.text(204));
    connect(manual, &QAction::triggered, this, [this] {
        const QString dir = paths_.program_dir.isEmpty() ? QCoreApplication::applicationDirPath() : paths_.program_dir;
        const QUrl url = QUrl::fromLocalFile(editor_manual_page(dir, texts_.path()));
        // A replacement opener takes the place of the desktop's browser; if either reports
        // failure, the user sees no message and just a trace is written.
        if (!(paths_.open_url ? paths_.open_url(url) : QDesktopServices::openUrl(url)))
            tessary::trace(1, 0, "The manual could not be opened");
    });
    // The object name is the key under which retranslate() finds the action again to change its
    // caption.
    actions_.insert(manual->objectName(), manual);
    addAction(manual);
    help.addAction(manual);
}

} // namespace formwright
