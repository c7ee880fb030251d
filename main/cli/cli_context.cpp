/*
 * Prepares everything a command needs to work on a model without a window. Loading checks the
 * paths, fills the palettes from the plug-in and library folders, then reads the model into a
 * sheet built on a recording notifier. Messages raised on the way are collected there and, on
 * failure, folded into a single error line. The language has to be set before loading, because
 * that error line can contain translated text.
 */
#include "cli/cli_context.h"

#include "library/entity_library_reader.h"
#include "library/palettes.h"
#include "library/plugin_loader.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/places.h"
#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>

namespace tessary::cli {

// Answers at once without waiting for anyone: Ok for a plain message, Cancel for OkCancel and No
// for the three yes/no forms. Caption and icon are dropped.
Notifier::Answer CliNotifier::show(const QString& text, const QString& /*caption*/, Buttons buttons, Icon /*icon*/)
{
    messages.push_back(one_line(text));
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
    case Buttons::YesNoDefaultNo:
        break;
    }
    return Answer::No;
}

// Replaces the current language for the whole process, so texts fetched later are English too.
void use_english_texts()
{
    auto language = std::make_shared<Language>(Places::of_application().lang_dir(), nullptr);
    language->set_language(Language::file_name_of(english));
    set_current_language(std::move(language));
}

// Libraries are installed only on the path without a given folder; a folder named by the caller is
// used as it is.
QString data_folder_for(const QString& given)
{
    const QString libraries = QString::fromLatin1(active_libraries_folder);
    if (!given.isEmpty()) {
        const QFileInfo info(given);
        // A path ending in the libraries folder's own name gives its parent:
        // /srv/data/ActiveLibraries and /srv/data both lead to /srv/data.
        if (info.fileName().compare(libraries, Qt::CaseInsensitive) == 0)
            return info.absolutePath();
        return info.absoluteFilePath();
    }
    const Places places = Places::of_application();
    const Settings settings(places.settings_file());
    const QString data_folder = settings.data_folder(places.default_data_dir());
    // As at tessary's first start: a teacher may check models before ever
    // opening the program.
    install_libraries_when_missing(places, data_folder);
    return data_folder;
}

// Defined here because the header only declares Palettes, and destroying its unique_ptr needs the
// complete type.
LoadedModel::LoadedModel() = default;
LoadedModel::~LoadedModel() = default;

// Does not set the language itself; callers of this overload do that first.
std::unique_ptr<LoadedModel> load_model(const QString& path, const LoadOptions& options, QTextStream& err)
{
    const QFileInfo file(path);
    if (!file.exists()) {
        fail(err, path, QStringLiteral("no such file"));
        return nullptr;
    }
    if (!file.isFile() || !file.isReadable()) {
        fail(err, path, QStringLiteral("not a readable file"));
        return nullptr;
    }
    const QString objects_dir
        = options.objects_dir.isEmpty() ? PluginLoader::default_objects_dir() : options.objects_dir;
    // Only folders named by the caller are checked here; a missing default folder does not stop
    // the load at this point.
    if (!options.objects_dir.isEmpty() && !QFileInfo(objects_dir).isDir()) {
        fail(err, objects_dir, QStringLiteral("no such plug-in folder"));
        return nullptr;
    }
    if (!options.libraries_dir.isEmpty() && !QFileInfo(options.libraries_dir).isDir()) {
        fail(err, options.libraries_dir, QStringLiteral("no such library folder"));
        return nullptr;
    }
    auto loaded = std::make_unique<LoadedModel>();
    loaded->palettes = std::make_unique<Palettes>();
    loaded->palettes->load(objects_dir, data_folder_for(options.libraries_dir));
    // Problems with the libraries are no reason to stop: the model may not
    // need them. They go to the trace, and into the error line when the
    // model cannot be read.
    std::vector<QString> library_problems;
    for (const LibraryProblem& problem : loaded->palettes->take_problems())
        library_problems.push_back(one_line(library_problem_text(problem)));
    for (const QString& message : library_problems)
        trace(1, 0, "%s", qUtf8Printable(message));
    // The sheet and the document refer to members of the same LoadedModel. It lives on the heap
    // and cannot be copied, so those addresses stay valid when the pointer is returned.
    loaded->sheet = std::make_unique<SheetModel>(loaded->notifier);
    loaded->document.notepad = &loaded->notepad;
    loaded->result = open_model(file.absoluteFilePath(), *loaded->sheet, *loaded->palettes, loaded->document);
    if (!loaded->result.ok) {
        // This opens no box but records the text as the last message, which is the one picked up
        // below.
        if (loaded->result.failure == ModelOpenFailure::MissingEntity)
            loaded->notifier.show(text(QStringLiteral("Msg25")), text(QStringLiteral("Error")), Notifier::Buttons::Ok,
                Notifier::Icon::Error);
        QString what = loaded->result.error;
        // A message shown while reading (an entity in none of the libraries)
        // says more when the libraries had problems of their own.
        if (!loaded->notifier.messages.empty()) {
            const QString& shown = loaded->notifier.messages.back();
            // Joins the two without saying the same thing twice: error E and message M give "E:
            // M", an empty error gives "M", and an error that already contains M stays as it is.
            if (!what.contains(shown))
                what = what.isEmpty() ? shown : what + QStringLiteral(": ") + shown;
            // Only the first library problem is named, to keep the line short; the trace has them
            // all.
            if (!library_problems.empty())
                what += QStringLiteral(" (entity libraries: %1)").arg(library_problems.front());
        }
        if (what.isEmpty())
            what = QStringLiteral("not a model file");
        // The reader's line names the file already.
        fail(err, what.contains(file.absoluteFilePath()) || what.contains(path) ? QString() : path, what);
        return nullptr;
    }
    return loaded;
}

std::vector<OptionRule> model_options(std::vector<OptionRule> own)
{
    own.insert(own.begin(), {{QStringLiteral("objects"), true}, {QStringLiteral("libraries"), true}});
    return own;
}

// Needs at least one positional argument, which the command's parsing has to guarantee. An option
// that was not given becomes an empty string and so selects the default folder.
std::unique_ptr<LoadedModel> load_model(const ParsedArguments& arguments, QTextStream& err)
{
    use_english_texts();
    return load_model(arguments.positional.at(0),
        {arguments.value(QStringLiteral("objects")).value_or(QString()),
            arguments.value(QStringLiteral("libraries")).value_or(QString())},
        err);
}

} // namespace tessary::cli
