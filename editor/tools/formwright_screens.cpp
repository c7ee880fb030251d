// formwright_screens DATA_FOLDER OUT_FOLDER: opens the editor's windows on
// an entity of DATA_FOLDER's ActiveLibraries and saves a picture of each
// (entity page, attribute dialog, states page, library manager) into
// OUT_FOLDER. Run it under a display, e.g. `xvfb-run -a`.

#include "editor/app/attribute_dialogs.h"
#include "editor/app/editor_window.h"
#include "editor/app/entity_page.h"
#include "editor/app/library_dialogs.h"
#include "editor/app/questions.h"
#include "editor/app/states_page.h"
#include "editor/core/editor_texts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

namespace {

// Runs pending events and waits 300 ms so that layout and painting can settle before the widget is
// grabbed. False means that the picture was not written.
bool save(QWidget* widget, const QString& folder, const QString& name)
{
    QApplication::processEvents();
    QTest::qWait(300);
    return widget->grab().save(QDir(folder).filePath(name));
}

} // namespace

// Exits with 2 on missing arguments, with 1 when a window does not appear, the entity does not
// open or a picture is not saved, and with 0 otherwise.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTextStream err(stderr);
    // argc counts the program itself, so three arguments are required and the picture folder is an
    // optional fourth.
    if (argc < 4) {
        err << "usage: formwright_screens DATA_FOLDER OUT_FOLDER ENTITY.mof [PICTURE_FOLDER]\n";
        return 2;
    }
    const QString data = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString entity = QString::fromLocal8Bit(argv[3]);
    const QString picture_folder = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    QDir().mkpath(out);
    // The configuration and the work folder go into a temporary folder, declared before the window
    // so that it is removed after the window is gone.
    QTemporaryDir work;
    formwright::EditorPaths paths;
    const QString lang = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lang/formwright"));
    paths.language_file = QDir(lang).filePath(QStringLiteral("english2.txt"));
    paths.fallback_language_file = paths.language_file;
    paths.config_file = work.filePath(QStringLiteral("formwright.cfg"));
    paths.libraries_root = QDir(data).filePath(QStringLiteral("ActiveLibraries"));
    paths.work_dir = work.path();

    formwright::EditorWindow window(paths);
    window.resize(1000, 680);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    if (!window.open_file(entity))
        return 1;
    bool ok = save(&window, out, QStringLiteral("formwright-entity-page.png"));

    formwright::DialogQuestions questions(&window);
    {
        // Shown without exec(), which would block here until someone closed the dialog. The block
        // destroys it before the states page is captured.
        formwright::AttributeDialog dialog(window.texts(), *window.document().entity(), 0, questions, &window);
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return 1;
        // save() stands left of && so that this picture is taken even when an earlier one failed,
        // while ok stays false.
        ok = save(&dialog, out, QStringLiteral("formwright-attribute-dialog.png")) && ok;
    }

    window.show_states_page();
    window.rebuild_combinations();
    if (!picture_folder.isEmpty()) {
        window.states_page()->set_folder(picture_folder);
        window.states_page()->set_thumbnail_view(true);
        // Leaves time for the thumbnails to appear before the window is grabbed.
        QTest::qWait(800);
    }
    ok = save(&window, out, QStringLiteral("formwright-states-page.png")) && ok;

    {
        formwright::LibraryManagerDialog manager(window.texts(), window.library_store(), questions, &window);
        manager.show();
        if (!QTest::qWaitForWindowExposed(&manager))
            return 1;
        // Picks the second destination and the first source entry where they exist, so that the
        // picture shows a selection.
        if (manager.destination_box()->count() > 1)
            manager.destination_box()->setCurrentIndex(1);
        if (manager.source_list()->count() > 0)
            manager.source_list()->item(0)->setSelected(true);
        ok = save(&manager, out, QStringLiteral("formwright-library-manager.png")) && ok;
    }
    window.document().close();
    return ok ? 0 : 1;
}
