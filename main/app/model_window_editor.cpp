// The model window's side of the entity editor: starting it, the trial of
// an entity on the sheet, and the palettes following the editor's library
// changes.

#include "app/library_problems.h"
#include "app/model_window.h"
#include "app/palette_widget.h"
#include "companions/companion_server.h"
#include "companions/editor_link.h"
#include "companions/trial_watch.h"
#include "library/entity_library_reader.h"
#include "library/palettes.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"
#include "sheet/sheet_scene.h"

#include <QDir>
#include <QTabWidget>
#include <QTimer>

namespace tessary {

namespace {

const QString section = QStringLiteral("ModelWindow");

int current_language_index(int fallback)
{
    const std::shared_ptr<Language> language = current_language();
    return language ? language->language_index() : fallback;
}

} // namespace

bool ModelWindow::ensure_companion_server()
{
    if (server_)
        return true;
    CompanionServer::Options server_options;
    server_options.port = port_from_environment("TESSARY_PORT_SERVER", 5100);
    server_options.token = make_companion_token();
    server_ = std::make_unique<CompanionServer>(server_options, nullptr, nullptr);
    if (!server_->start()) {
        server_.reset();
        return false;
    }
    return true;
}

EditorLink* ModelWindow::ensure_editor_link()
{
    if (editor_link_)
        return editor_link_.get();
    if (!ensure_companion_server())
        return nullptr;
    EditorLink::Options link_options;
    link_options.program = options_.editor_program.isEmpty()
        ? QDir(options_.program_dir).filePath(QStringLiteral("formwright"))
        : options_.editor_program;
    editor_link_ = std::make_unique<EditorLink>(link_options, *server_);
    trial_watch_ = std::make_unique<TrialWatch>(
        *model_, [this](const TrialWatch::Pairs& pairs) { editor_link_->send_combination(pairs); });
    trial_timer_ = new QTimer(this);
    trial_timer_->setInterval(100);
    connect(trial_timer_, &QTimer::timeout, this, [this] { trial_watch_->look(); });

    connect(editor_link_.get(), &EditorLink::trial_started, this, [this](const QString& guid) {
        palettes_->add_test_library();
        const QString library = QString::fromLatin1(test_library_name);
        refresh_library_tab(library);
        // The teacher takes the entity from there next.
        if (PaletteList* list = entities_->list(library))
            entities_->tabs()->setCurrentWidget(list);
        trial_watch_->watch(guid);
        trial_timer_->start();
    });
    connect(editor_link_.get(), &EditorLink::trial_ended, this, &ModelWindow::end_trial);
    connect(editor_link_.get(), &EditorLink::library_changed, this, [this](const QString& library) {
        if (palettes_->reload_library(library))
            refresh_library_tab(library);
    });
    connect(editor_link_.get(), &EditorLink::library_added, this, [this](const QString& library) {
        if (palettes_->reload_library(library))
            refresh_library_tab(library);
    });
    connect(editor_link_.get(), &EditorLink::library_removed, this, [this](const QString& library) {
        palettes_->remove_library(library);
        entities_->remove_group(library);
    });
    return editor_link_.get();
}

bool ModelWindow::start_entity_editor(bool library_manager)
{
    if (!options_.teacher)
        return false;
    EditorLink* link = ensure_editor_link();
    if (!link || !link->start_editor(current_language_index(options_.language_index), library_manager)) {
        notifier_->show(text(section, QStringLiteral("Editor not started")), text(QStringLiteral("Error")),
            Notifier::Buttons::Ok, Notifier::Icon::Error);
        return false;
    }
    return true;
}

bool ModelWindow::trial_running() const
{
    return editor_link_ && editor_link_->trial_running();
}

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
    int removed = 0;
    SheetObjectList& objects = model_->objects();
    for (int i = objects.count() - 1; i >= 0; --i) {
        SheetObject* object = objects.get(i);
        if (object && object->prototype() && object->prototype()->get_guid() == guid) {
            model_->delete_object(object);
            ++removed;
        }
    }
    if (removed > 0)
        scene_->rebuild();
    return removed;
}

void ModelWindow::end_trial(const QString& guid)
{
    trial_timer_->stop();
    trial_watch_->watch(QString());
    const int removed = remove_entity_objects(guid);
    trace(0, 0, "trial of %s ended, %d objects removed", qUtf8Printable(guid), removed);
    palettes_->remove_test_library();
    entities_->remove_group(QString::fromLatin1(test_library_name));
}

} // namespace tessary
