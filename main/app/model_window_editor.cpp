// The model window's side of the entity editor: starting it, the trial of
// an entity on the sheet, and the palettes following the editor's library
// changes.

#include "app/library_problems.h"
#include "app/model_companions.h"
#include "app/model_window.h"
#include "app/palette_widget.h"
#include "companions/editor_link.h"
#include "library/entity_library_reader.h"
#include "library/palettes.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"
#include "sheet/sheet_commands.h"
#include "sheet/sheet_scene.h"

#include <QDir>
#include <QFileInfo>
#include <QTabWidget>

namespace tessary {

namespace {

const QString section = QStringLiteral("ModelWindow");

// The trial's entity file lies in the test library's own folder.
bool placed_from_test_library(const Prototype& prototype)
{
    QString file = prototype.get_source_file();
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(file).dir().dirName() == QLatin1String(test_library_name);
}

// The index of the language in use at the moment of the call; the fallback serves only when no
// language is current.
int current_language_index(int fallback)
{
    const std::shared_ptr<Language> language = current_language();
    return language ? language->language_index() : fallback;
}

} // namespace

EditorLink* ModelWindow::ensure_editor_link()
{
    if (EditorLink* link = companions_->editor_link())
        return link;
    EditorLink* link = companions_->ensure_editor_link();
    if (link == nullptr)
        return nullptr;
    connect(link, &EditorLink::trial_started, this, [this] {
        palettes_->add_test_library();
        const QString library = QString::fromLatin1(test_library_name);
        refresh_library_tab(library);
        // The teacher takes the entity from there next.
        if (PaletteList* list = entities_->list(library))
            entities_->tabs()->setCurrentWidget(list);
    });
    connect(link, &EditorLink::trial_ended, this, &ModelWindow::end_trial);
    connect(link, &EditorLink::library_changed, this, [this](const QString& library) {
        if (palettes_->reload_library(library))
            refresh_library_tab(library);
    });
    connect(link, &EditorLink::library_added, this, [this](const QString& library) {
        if (palettes_->reload_library(library))
            refresh_library_tab(library);
    });
    connect(link, &EditorLink::library_removed, this, [this](const QString& library) {
        palettes_->remove_library(library);
        entities_->remove_group(library);
    });
    return link;
}

bool ModelWindow::start_entity_editor(bool library_manager)
{
    // A pupil's call ends here without a message and without starting the server.
    if (!options_.teacher)
        return false;
    EditorLink* link = ensure_editor_link();
    // A missing link and an editor that fails to start lead to the same message.
    if (!link || !link->start_editor(current_language_index(options_.language_index), library_manager)) {
        notifier_->show(text(section, QStringLiteral("Editor not started")), text(QStringLiteral("Error")),
            Notifier::Buttons::Ok, Notifier::Icon::Error);
        return false;
    }
    return true;
}

bool ModelWindow::trial_running() const
{
    return companions_->trial_running();
}

// True means a trial is running and the user has been told that saving must wait; false lets the
// save go on.
bool ModelWindow::refuse_save_during_trial()
{
    if (!trial_running())
        return false;
    notifier_->show(text(section, QStringLiteral("Trial save refused")), text(section, QStringLiteral("Trial caption")),
        Notifier::Buttons::Ok, Notifier::Icon::Warning);
    return true;
}

void ModelWindow::refresh_library_tab(const QString& library)
{
    report_library_problems(palettes_->take_problems(), *notifier_);
    if (ObjectList* group = palettes_->library_group(library))
        entities_->refresh_group(library, *group);
}

int ModelWindow::remove_entity_objects(const QString& guid)
{
    // Only what was placed from the trial's library: the same entity taken
    // from a library of its own stays. The objects go as one undo step that
    // keeps them, so the steps that placed them never point at freed ones.
    std::vector<SheetObject*> trial_objects;
    SheetObjectList& objects = model_->objects();
    for (int i = 0; i < objects.count(); ++i) {
        SheetObject* object = objects.get(i);
        if (object && object->prototype() && object->prototype()->get_guid() == guid
            && placed_from_test_library(*object->prototype()))
            trial_objects.push_back(object);
    }
    if (trial_objects.empty())
        return 0;
    const int removed = static_cast<int>(trial_objects.size());
    scene_->start_attach(nullptr);
    scene_->clearSelection();
    scene_->apply(std::make_unique<DeleteCommand>(*scene_, std::move(trial_objects), std::vector<SheetRelation*>{},
        text(QStringLiteral("SheetEditing"), QStringLiteral("End trial"))));
    return removed;
}

void ModelWindow::end_trial(const QString& guid)
{
    const int removed = remove_entity_objects(guid);
    trace(0, 0, "trial of %s ended, %d objects removed", qUtf8Printable(guid), removed);
    palettes_->remove_test_library();
    entities_->remove_group(QString::fromLatin1(test_library_name));
}

} // namespace tessary
