#pragma once
// Saving and opening models: the ".mdl" compound file with its streams
// "SHEET", "Objects", "Relations" and "Notepad", the file names of a model
// and its companions, and the XML twin written in the same save pass.
//
// Saving builds every stream in memory first and commits the compound file
// through a temporary file that replaces the old one only when everything
// was written: a failed save leaves the old file as it was and says why.
// Opening checks that the file is a model before the sheet is touched.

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

struct ModelSaveResult {
    bool ok = false;
    QString error; // one line for the user when !ok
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
    // The modelling mode, switched when the user answers the mode question
    // of a relation of the other mode; null: no question is asked.
    ModellingMode* mode = nullptr;
    HistoryWriter* history = nullptr; // companions loaded, "Open Model" added
    // A background picture is taken only from inside this folder (the data
    // folder); empty: no background is taken.
    QString data_folder;
    // Told how many of the model's objects and relations are made; empty:
    // nobody listens.
    std::function<void(int done, int total)> progress;
};

struct ModelOpenResult {
    bool ok = false;
    // False when the file could not be opened as a model at all: the sheet
    // was not touched.
    bool sheet_touched = false;
    ModelFormat format = ModelFormat::ver081;
    QString error; // one line naming what is wrong when !ok
};

// Clears `model` and reads the file into it. On a failure after the sheet
// was cleared, what was read so far stays on the sheet.
ModelOpenResult open_model(const QString& path, SheetModel& model, const PrototypeLookup& prototypes,
    ModelDocument& document, const ModelOpenOptions& options = {});

// Deletes base.mdl, base.his and base.txt; false when one could not be
// deleted (missing files count as deleted).
bool delete_model_files(const ModelPaths& paths);

} // namespace tessary
