/*
 * Saves a sheet to a model file, opens one again and deletes a model's files. Saving captures the
 * sheet as records, encodes them into four streams and commits these together; the XML twin is
 * finished only after that. Opening has two stages: read_model_file decodes and checks everything
 * into ModelFileContents without a sheet, and bind_model_file then empties the sheet and rebuilds
 * it from those records. A file refused in the first stage therefore leaves the current model
 * alone, which callers can tell from sheet_touched. The history is paused while binding runs and
 * gets its own entry at the end.
 */
#include "documents/model_file.h"

#include "documents/history_writer.h"
#include "documents/model_binding.h"
#include "documents/model_codec.h"
#include "documents/model_notepad.h"
#include "documents/model_xml_twin.h"
#include "platform/clock.h"
#include "platform/compound_file.h"
#include "platform/log.h"
#include "run/sheet_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace tessary {

namespace {

const QString sheet_stream = QStringLiteral("SHEET");
const QString objects_stream = QStringLiteral("Objects");
const QString relations_stream = QStringLiteral("Relations");
const QString notepad_stream = QStringLiteral("Notepad");

// A "SHEET" stream is three ints and the counted background path.
constexpr qsizetype max_sheet_bytes = 3 * 4 + max_background_path_bytes;
// What is read of a "SHEET" stream at most; the decoder checks the path.
constexpr qint64 sheet_read_limit = 64 * 1024;

// The history records nothing while a model is read, whatever way the
// reading ends.
class RecordingPause {
public:
    // A null history is allowed and makes both the constructor and the destructor do nothing.
    explicit RecordingPause(HistoryWriter* history)
        : history_(history)
    {
        if (history_ != nullptr) {
            history_->set_recording(false);
        }
    }
    ~RecordingPause()
    {
        if (history_ != nullptr) {
            history_->set_recording(true);
        }
    }
    // Not copyable: the destructor of a copy would switch recording on while the first pause was
    // still meant to hold.
    RecordingPause(const RecordingPause&) = delete;
    RecordingPause& operator=(const RecordingPause&) = delete;

private:
    HistoryWriter* history_;
};

QString model_title_of(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QStringLiteral(".mdl"), Qt::CaseInsensitive)) {
        name.chop(4);
    }
    return name;
}

// Whether `path` lies inside `folder` (after resolving "..", and links where
// the files exist).
bool inside_folder(const QString& path, const QString& folder)
{
    // A relative path is refused at once, because resolving it would depend on the current
    // directory of the process.
    if (path.isEmpty() || folder.isEmpty() || QDir::isRelativePath(path)) {
        return false;
    }
    const auto resolved = [](const QString& p) {
        const QFileInfo info(p);
        // The canonical path is empty when the file does not exist; the absolute path is then
        // used, and cleanPath takes out its "..".
        const QString canonical = info.canonicalFilePath();
        return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
    };
    const QString root = resolved(folder);
    const QString file = resolved(path);
    // The slash is part of the comparison, so a sibling folder whose name merely begins the same
    // does not match: with the folder /data/maps, the file /data/maps2/a.png is outside. The
    // folder itself does not count as inside either.
    return file.startsWith(root + QLatin1Char('/'));
}

ModelSaveResult save_failed(ModelSaveFailure failure, const QString& error)
{
    ModelSaveResult r;
    r.failure = failure;
    r.error = error;
    return r;
}

// The default format is what a caller sees when the failure came before the SHEET stream was
// decoded; later failures pass the format that was read.
ModelOpenResult open_failed(
    ModelOpenFailure failure, const QString& error, bool sheet_touched, ModelFormat format = ModelFormat::ver081)
{
    ModelOpenResult r;
    r.failure = failure;
    r.error = error;
    r.sheet_touched = sheet_touched;
    r.format = format;
    return r;
}

} // namespace

// The base is the path without a .mdl ending. A path with no such ending is taken as the base
// unchanged, so both spellings name the same model.
ModelPaths ModelPaths::from_model_path(const QString& path)
{
    ModelPaths paths;
    paths.base = path;
    if (paths.base.endsWith(QStringLiteral(".mdl"), Qt::CaseInsensitive)) {
        paths.base.chop(4);
    }
    return paths;
}

ModelSaveResult save_model(
    SheetModel& model, const ModelDocument& document, const ModelPaths& paths, const ModelSaveOptions& options)
{
    // Recorded before save_companions is called, so the entry is already made when the history's
    // files are saved.
    if (options.history != nullptr) {
        options.history->record(QStringLiteral("Save Model"), {document.title});
    }
    ModelSaveResult result;
    if (options.history != nullptr) {
        // A companion that cannot be saved does not stop the save; the message goes into the
        // result as a warning.
        const QString companion_error = options.history->save_companions(paths.base);
        if (!companion_error.isEmpty()) {
            trace(0, 0, "%s", qUtf8Printable(companion_error));
            result.warning = companion_error;
        }
    }

    // Checked before anything is captured or encoded, so that a bad folder gets its own failure
    // code and message rather than the general one from the commit.
    const QFileInfo folder(QFileInfo(paths.model()).absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        trace(0, 0, "Failed to create storage");
        return save_failed(ModelSaveFailure::FolderNotWritable,
            QStringLiteral("The folder %1 cannot be written.").arg(folder.filePath()));
    }

    // The captured records are a working copy from here on: the notepad texts are put into them,
    // and both the model file and the twin are made from them.
    CapturedModel captured = capture_model(model, document.background_path);
    if (document.notepad != nullptr) {
        captured.records.notepad = document.notepad->texts();
    }
    QByteArray sheet = encode_sheet(captured.records.sheet);
    // The encoded size is tested, not the length of the text, because the bytes a character takes
    // depend on the encoding chosen for the path.
    if (sheet.size() > max_sheet_bytes) {
        // A longer path could not be read back: the model is kept without it.
        trace(0, 0, "Background path longer than %d bytes is not saved", max_background_path_bytes);
        // Only the captured copy loses the path; the document keeps it. This happens before the
        // twin is built, so the twin and the model file agree on having no background.
        captured.records.sheet.background_path.clear();
        sheet = encode_sheet(captured.records.sheet);
    }

    // The twin is built and written beside the model file's streams; it
    // replaces the old twin only once the model file was written.
    std::optional<BackgroundXmlTwin> twin;
    if (options.write_xml_twin) {
        const SystemClock system_clock;
        // The caller's clock is used when there is one, so the date in the twin can be set from
        // outside.
        const Clock& clock = options.clock != nullptr ? *options.clock : system_clock;
        twin.emplace(paths.xml_twin(), captured.records, clock.now().date(), options.user_name, document.title);
    }

    // The streams are only collected here; the outcome of the write is known at commit, and the
    // traces in between do not mean that the file was written.
    CompoundWriter writer(paths.model());
    writer.add_stream({sheet_stream}, sheet);
    writer.add_stream({objects_stream}, encode_objects(captured.records.objects));
    trace(0, 0, "Saved %d objects/sliders", captured.objects_and_sliders);
    trace(0, 0, "Starting saving %d relations", captured.relations);
    writer.add_stream({relations_stream}, encode_relations(captured.records.relations));
    trace(0, 0, "Saved %d relations", captured.relations);
    writer.add_stream({notepad_stream}, encode_notepad(captured.records.notepad));
    trace(0, 0, "Saved Notepad State");

    QString error;
    if (!writer.commit(&error)) {
        trace(0, 0, "Failed to commit changes");
        trace(0, 1, "%s", qUtf8Printable(error));
        // Nothing of this save is kept, not even its twin.
        return save_failed(ModelSaveFailure::NotWritten,
            QStringLiteral("The model could not be written to %1: %2").arg(paths.model(), error));
    }

    // By now the model file is written, so a twin that fails gives a warning and the save still
    // counts as done.
    if (twin && !twin->finish(true)) {
        trace(0, 0, "Failed to write the XML twin");
        result.warning = QStringLiteral("The XML copy %1 could not be written.").arg(paths.xml_twin());
    }
    result.ok = true;
    result.objects_and_sliders = captured.objects_and_sliders;
    result.relations = captured.relations;
    return result;
}

// Needs no sheet, so every failure here reports the sheet as untouched. The steps go from the
// container to the SHEET stream, then the other streams, decoding, and last the checks against the
// prototypes. On failure the contents may hold part of the records and should not be bound.
ModelOpenResult read_model_file(const QString& path, const PrototypeLookup& prototypes, ModelFileContents& contents)
{
    contents.path = path;
    ModelRecords& records = contents.records;
    // Clears what an earlier read may have left, so that records of two files cannot mix.
    records = {};
    QString error;
    const std::optional<CompoundReader> reader = CompoundReader::open(path, &error);
    if (!reader) {
        trace(0, 0, "Failed to open storage");
        return open_failed(
            ModelOpenFailure::NotAModel, QStringLiteral("%1 is not a model file: %2").arg(path, error), false);
    }
    // The code a missing stream was reported with.
    constexpr unsigned stream_not_found = 0x80030002U;
    const auto read = [&](const QString& name, qint64 limit) { return reader->read_stream({name}, limit); };
    // Read and decoded before the others: it carries the format that decode_objects needs, and a
    // file without a valid one is reported as not being a model at all, rather than as damaged.
    const std::optional<QByteArray> sheet_bytes = read(sheet_stream, sheet_read_limit);
    if (!sheet_bytes) {
        trace(0, 0, "Failed to open SHEET Stream %x", stream_not_found);
        return open_failed(ModelOpenFailure::NotAModel,
            QStringLiteral("%1 is not a model file: it has no valid SHEET stream").arg(path), false);
    }
    DecodeFailure failure;
    if (!decode_sheet(*sheet_bytes, records.sheet, failure)) {
        trace(0, 0, "%s", qUtf8Printable(failure.trace));
        return open_failed(
            ModelOpenFailure::NotAModel, QStringLiteral("%1 is not a model file: %2").arg(path, failure.detail), false);
    }
    const ModelFormat format = records.sheet.format;
    const qint64 limit = CompoundReader::default_stream_limit;
    // All three streams are tried before giving up, so the log names each one that is missing and
    // not just the first.
    const std::optional<QByteArray> objects_bytes = read(objects_stream, limit);
    if (!objects_bytes) {
        trace(0, 0, "Failed to open Object Stream %x", stream_not_found);
    }
    const std::optional<QByteArray> relations_bytes = read(relations_stream, limit);
    if (!relations_bytes) {
        trace(0, 0, "Failed to open Relation Stream %x", stream_not_found);
    }
    const std::optional<QByteArray> notepad_bytes = read(notepad_stream, limit);
    if (!notepad_bytes) {
        trace(0, 0, "Failed to open Notepad Stream %x", stream_not_found);
    }
    if (!objects_bytes || !relations_bytes || !notepad_bytes) {
        return open_failed(ModelOpenFailure::PartMissing,
            QStringLiteral("%1: a stream of the model is missing").arg(path), false, format);
    }
    const PrototypeRecordKinds kinds(prototypes);
    // Traces a failure and passes the result through, which lets the three decoders stand in one
    // condition.
    const auto decoded = [&](bool ok) {
        if (!ok) {
            trace(0, 0, "%s", qUtf8Printable(failure.trace));
            trace(0, 1, "%s", qUtf8Printable(failure.detail));
        }
        return ok;
    };
    // The condition stops at the first decoder that fails, so the shared failure record still
    // describes that one when the message is built.
    if (!decoded(decode_objects(*objects_bytes, format, kinds, records.objects, failure))
        || !decoded(decode_relations(*relations_bytes, kinds, records.relations, failure))
        || !decoded(decode_notepad(*notepad_bytes, records.notepad, failure))) {
        return open_failed(failure.missing_prototype ? ModelOpenFailure::MissingEntity : ModelOpenFailure::Damaged,
            QStringLiteral("%1: %2").arg(path, failure.detail), false, format);
    }
    // The records are checked here as binding checks them, so that a
    // refused one leaves the sheet as it was.
    const RestoreResult objects = check_objects(records.objects, prototypes);
    if (!objects.ok) {
        return open_failed(objects.missing_entity ? ModelOpenFailure::MissingEntity : ModelOpenFailure::Damaged,
            QStringLiteral("%1: %2").arg(path, objects.detail), false, format);
    }
    // Relations are checked together with the object records, since no sheet exists yet on which
    // their members could be found.
    const RestoreResult relations = check_relations(records.objects, records.relations, prototypes);
    if (!relations.ok) {
        return open_failed(
            ModelOpenFailure::Damaged, QStringLiteral("%1: %2").arg(path, relations.detail), false, format);
    }
    ModelOpenResult result;
    result.ok = true;
    result.format = format;
    return result;
}

// Expects contents that read_model_file accepted. The sheet is emptied first, so every result from
// here reports it as touched, and a failure leaves whatever was restored up to that point.
ModelOpenResult bind_model_file(const ModelFileContents& contents, SheetModel& model, const PrototypeLookup& prototypes,
    ModelDocument& document, const ModelOpenOptions& options)
{
    const QString& path = contents.path;
    const ModelRecords& records = contents.records;
    const ModelFormat format = records.sheet.format;
    // Relations go first because their members point to sliders and objects, which must still
    // exist while a relation is removed.
    model.relations().remove_all();
    model.objects().remove_all();
    if (options.progress) {
        options.progress(0, static_cast<int>(records.objects.size() + records.relations.size()));
    }
    const ModelPaths paths = ModelPaths::from_model_path(path);
    // Declared before the companions are loaded and kept until the function returns, so an early
    // return on a refused record also switches recording back on.
    const RecordingPause pause(options.history);
    if (options.history != nullptr) {
        options.history->load_companions(paths.base);
    }
    document.title = model_title_of(path);
    document.background_path.clear();
    if (document.notepad != nullptr) {
        // Cleared before the restore, so that the former model's texts do not remain when the
        // restore is refused; the new texts are set only after it succeeds.
        document.notepad->clear();
        document.notepad->set_model_title(document.title);
    }
    const QString& background = records.sheet.background_path;
    if (!background.isEmpty()) {
        // Only remembered here; a picture from outside the data folder is
        // never opened on a file's word.
        if (inside_folder(background, options.data_folder)) {
            document.background_path = background;
        } else {
            trace(0, 0, "Background %s is outside the data folder: not used", qUtf8Printable(background));
        }
    }

    const auto untitled = [&]() {
        // What stays on the sheet is not the file: a Save must not replace it.
        document.title.clear();
        if (document.notepad != nullptr) {
            document.notepad->set_model_title({});
        }
    };
    // Shared by both restore steps: it takes the title away and turns the restore's result into an
    // open failure.
    const auto refused = [&](const RestoreResult& restored) {
        untitled();
        return open_failed(restored.missing_entity ? ModelOpenFailure::MissingEntity : ModelOpenFailure::Damaged,
            QStringLiteral("%1: %2").arg(path, restored.detail), true, format);
    };
    trace(0, 0, "Trying to load %d objects", static_cast<int>(records.objects.size()));
    const int total = static_cast<int>(records.objects.size() + records.relations.size());
    const int objects_total = static_cast<int>(records.objects.size());
    LoadProgress object_progress;
    if (options.progress) {
        // Objects and relations share one progress range, so the step's own total is ignored. With
        // 10 objects and 4 relations, the objects report up to 10 of 14 and the third relation
        // reports 13 of 14. Without a progress callback the function stays empty.
        object_progress = [&](int done, int) { options.progress(done, total); };
    }
    // Objects must be restored before relations, whose members are objects and sliders already on
    // the sheet.
    const RestoreResult objects = restore_objects(records.objects, model, prototypes, object_progress);
    if (!objects.ok) {
        return refused(objects);
    }
    trace(0, 0, "Trying to load %d relations", static_cast<int>(records.relations.size()));
    LoadProgress relation_progress;
    if (options.progress) {
        relation_progress = [&](int done, int) { options.progress(objects_total + done, total); };
    }
    const RestoreResult relations = restore_relations(records.relations, model, prototypes, relation_progress);
    if (!relations.ok) {
        return refused(relations);
    }
    for (const QString& text : records.notepad) {
        trace(0, 0, "text = %s", qUtf8Printable(text));
    }
    if (document.notepad != nullptr) {
        document.notepad->set_texts(records.notepad);
    }
    if (options.history != nullptr) {
        // The pause is still in scope here, so recording has to be switched on by hand before the
        // opening entry is recorded. Its destructor switches it on once more at return, which
        // changes nothing.
        options.history->set_recording(true);
        // Who continues the model's history, and when.
        options.history->write_header(options.user_name);
        options.history->add_text(QStringLiteral("\r\n"));
        options.history->record(QStringLiteral("Open Model"), {document.title});
    }
    ModelOpenResult result;
    result.ok = true;
    result.sheet_touched = true;
    result.format = format;
    return result;
}

// Binding starts only after a complete and accepted read, so a file that cannot be read never
// costs the user the model on the sheet.
ModelOpenResult open_model(const QString& path, SheetModel& model, const PrototypeLookup& prototypes,
    ModelDocument& document, const ModelOpenOptions& options)
{
    ModelFileContents contents;
    const ModelOpenResult read = read_model_file(path, prototypes, contents);
    if (!read.ok) {
        return read;
    }
    return bind_model_file(contents, model, prototypes, document, options);
}

// A file that does not exist counts as deleted. One that cannot be removed makes the result false,
// but the remaining files are still tried.
bool delete_model_files(const ModelPaths& paths)
{
    bool all = true;
    for (const QString& file : {paths.model(), paths.history(), paths.history_text()}) {
        if (QFileInfo::exists(file) && !QFile::remove(file)) {
            trace(0, 0, "Failed to delete %s", qUtf8Printable(file));
            all = false;
        }
    }
    return all;
}

} // namespace tessary
