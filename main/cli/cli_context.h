#pragma once
// What every tessary-cli command shares: the error line, the message
// recorder that stands in for message boxes, the language of the engine's
// texts, and loading a model with the plug-ins and the entity libraries.

#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "documents/model_file.h"
#include "documents/model_notepad.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"

#include <QString>
#include <QTextStream>

#include <memory>
#include <vector>

namespace tessary {
class Palettes;
}

namespace tessary::cli {

// Message boxes become recorded lines; questions are answered No, so that
// nothing is removed or switched behind the user's back.
class CliNotifier final : public Notifier {
public:
    Answer show(const QString& text, const QString& caption, Buttons buttons, Icon icon) override;
    std::vector<QString> messages;
};

// English texts for the engine's messages, from the language files beside
// the program.
void use_english_texts();

// Where plug-ins and entity libraries come from.
struct LoadOptions {
    QString objects_dir; // empty: "objects" beside the program
    QString libraries_dir; // empty: the data folder of the settings
};

// The folder whose "ActiveLibraries" holds the entity libraries: `given`
// when it is such a folder or an "ActiveLibraries" folder itself (then its
// parent), else the data folder named by the settings.
QString data_folder_for(const QString& given);

// A model read with everything it needs; the sheet goes before the
// prototypes it was cloned from.
struct LoadedModel {
    LoadedModel();
    ~LoadedModel();
    LoadedModel(const LoadedModel&) = delete;
    LoadedModel& operator=(const LoadedModel&) = delete;

    CliNotifier notifier;
    std::unique_ptr<Palettes> palettes;
    ModelNotepad notepad;
    ModelDocument document;
    std::unique_ptr<SheetModel> sheet;
    ModelOpenResult result;
};

// Loads `path`; on failure writes the error line and returns null.
std::unique_ptr<LoadedModel> load_model(const QString& path, const LoadOptions& options, QTextStream& err);

// The options of every command that loads a model (--objects, --libraries),
// followed by the command's own.
std::vector<OptionRule> model_options(std::vector<OptionRule> own = {});
// Loads the model named by the first positional argument, with the plug-ins
// and libraries that --objects and --libraries give and English texts for
// the engine's messages.
std::unique_ptr<LoadedModel> load_model(const ParsedArguments& arguments, QTextStream& err);

} // namespace tessary::cli
