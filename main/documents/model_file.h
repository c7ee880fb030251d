#pragma once
// Saving and opening models: the ".mdl" compound file with its streams
// "SHEET", "Objects", "Relations" and "Notepad", the file names of a model
// and its companions, and the XML twin written in the same save pass.
//
// Saving builds every stream in memory first and commits the compound file
// through a temporary file that replaces the old one only when everything
// was written: a failed save leaves the old file as it was and says why.
// Opening is two calls: read_model_file() reads and checks everything that
// can fail without touching the sheet; the caller then decides (the mode
// question, its own undo steps and items) and bind_model_file() makes the
// model from the records.

#include "documents/model_records.h"
#include "model/modelling_globals.h"

#include <QString>

#include <functional>

namespace tessary {

class HistoryWriter;
class Clock;
class ModelNotepad;
class PrototypeLookup;
class SheetModel;

// The files of one model, from its base path (folder + title, no extension).
struct ModelPaths {
    QString base;
    QString model() const { return base + QStringLiteral(".mdl"); }
    QString xml_twin() const { return base + QStringLiteral(".xml"); }
    QString history() const { return base + QStringLiteral(".his"); }
    QString history_xml() const { return base + QStringLiteral("hisxml.xml"); }
    QString history_text() const { return base + QStringLiteral(".txt"); }
    // A path chosen in a file dialog, with or without ".mdl".
    static ModelPaths from_model_path(const QString& path);
};

// What a model is besides its sheet: the title, the background picture and
// the notepad.
struct ModelDocument {
    QString title;
    QString background_path;
    ModelNotepad* notepad = nullptr; // may be null: nine empty texts
};

struct ModelSaveOptions {
    QString user_name; // for the XML twin's "Save Model" block
    const Clock* clock = nullptr; // the twin's date; null: the system clock
    HistoryWriter* history = nullptr; // gets "Save Model" and writes companions
    bool write_xml_twin = true;
};

enum class ModelSaveFailure {
    None,
    FolderNotWritable, // the model's folder is missing or cannot be written
    NotWritten, // the compound file could not be written
};

struct ModelSaveResult {
    bool ok = false;
    ModelSaveFailure failure = ModelSaveFailure::None;
    QString error; // English, for the log, when !ok
    // Set when the model was saved but a companion (history, XML twin)
    // could not be written.
    QString warning;
    int objects_and_sliders = 0;
    int relations = 0;
};

// Writes the model to paths.model() (and its twin and companions).
ModelSaveResult save_model(
    SheetModel& model, const ModelDocument& document, const ModelPaths& paths, const ModelSaveOptions& options = {});

struct ModelOpenOptions {
    HistoryWriter* history = nullptr; // companions loaded, "Open Model" added
    QString user_name; // named by the date header above "Open Model"
    // A background picture is taken only from inside this folder (the data
    // folder); empty: no background is taken.
    QString data_folder;
    // Told how many of the model's objects and relations are made; empty:
    // nobody listens.
    std::function<void(int done, int total)> progress;
};

enum class ModelOpenFailure {
    None,
    NotAModel, // no compound file, or no readable "SHEET" stream
    PartMissing, // a stream of the model is missing
    MissingEntity, // an entity of the model is in none of the loaded libraries
    Damaged, // a stream or record does not follow the format
};

struct ModelOpenResult {
    bool ok = false;
    // False when the file was refused before the sheet was touched.
    bool sheet_touched = false;
    ModelFormat format = ModelFormat::ver081;
    ModelOpenFailure failure = ModelOpenFailure::None;
    QString error; // English, for the log: what exactly is wrong when !ok
};

// A model file read and checked, not yet made into a model.
struct ModelFileContents {
    QString path;
    ModelRecords records;
};

// Reads the file at `path` into `contents`. Never touches a sheet.
ModelOpenResult read_model_file(const QString& path, const PrototypeLookup& prototypes, ModelFileContents& contents);

// Clears `model` and makes the model of `contents` in it. On a failure,
// what was made so far stays on the sheet.
ModelOpenResult bind_model_file(const ModelFileContents& contents, SheetModel& model, const PrototypeLookup& prototypes,
    ModelDocument& document, const ModelOpenOptions& options = {});

// Both in one, for callers that ask nothing in between. Relations of either
// modelling mode are taken.
ModelOpenResult open_model(const QString& path, SheetModel& model, const PrototypeLookup& prototypes,
    ModelDocument& document, const ModelOpenOptions& options = {});

// Deletes base.mdl, base.his and base.txt; false when one could not be
// deleted (missing files count as deleted).
bool delete_model_files(const ModelPaths& paths);

} // namespace tessary
