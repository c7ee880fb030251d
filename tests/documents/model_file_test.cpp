// Saving and opening model files: the round trip of a model with every kind
// of record, failed saves that keep the old file, opens that refuse a file
// before the sheet is touched, the history around both, and the names of a
// model's files.

#include "model_file_fixture.h"

#include "documents/history_writer.h"
#include "documents/model_codec.h"
#include "documents/model_file.h"
#include "documents/model_notepad.h"
#include "platform/clock.h"
#include "platform/compound_file.h"
#include "platform/log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <ostream>
#include <sys/resource.h>

namespace tessary::testing {
namespace {

// A file that is missing or cannot be opened gives the same empty array as an empty file. The
// failed saves rely on this: where there was no file before, old and new bytes are both empty as
// long as none appeared.
QByteArray file_bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT leaves only this function, so a caller goes on after a failure, although the test is
// already marked as failed. The file is closed when f goes out of scope, which also writes out
// what was buffered.
void write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Looks for a whole line, not a part of one. The ring may still hold lines from an earlier step,
// so a test clears it before the save or open whose lines it wants to see.
bool logged(const QString& line)
{
    for (int i = 0; i < log_ring().count(); ++i) {
        if (log_ring().line_from_oldest(i).text == line) {
            return true;
        }
    }
    return false;
}

// The position in the result is fixed: 0 is SHEET, 1 Objects, 2 Relations and 3 Notepad, and tests
// pick streams by these numbers. A stream that cannot be read leaves the word "missing" in its
// place, so the later ones do not move up. If the file does not open, the list is empty and the
// test is marked as failed.
std::vector<QByteArray> streams_of(const QString& path)
{
    std::vector<QByteArray> streams;
    const std::optional<CompoundReader> reader = CompoundReader::open(path);
    EXPECT_TRUE(reader.has_value()) << qPrintable(path);
    if (reader) {
        for (const char* name : {"SHEET", "Objects", "Relations", "Notepad"}) {
            streams.push_back(reader->read_stream({QString::fromLatin1(name)}).value_or(QByteArray("missing")));
        }
    }
    return streams;
}

// Everything a save needs, with a fixed time and user name so that repeated saves differ only by
// the model. The history is not connected to save_options; a test that wants it written sets that
// pointer itself.
class ModelFileSaveTest : public ModelFileTest {
protected:
    ModelFileSaveTest()
        : clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)))
        , history(clock)
    {
        EXPECT_TRUE(dir.isValid());
        // Nine different texts, so that texts stored or read back in the wrong order would show
        // when they are compared.
        notepad.set_texts({QStringLiteral("στόχος"), QStringLiteral("υπόθεση"), QStringLiteral("συμπέρασμα"),
            QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
            QStringLiteral("6")});
        document.title = QStringLiteral("φρένα");
        document.notepad = &notepad;
        save_options.clock = &clock;
        save_options.user_name = QStringLiteral("Ελένη");
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    // Takes a name without the extension; "first" leads to first.mdl and first.xml in the
    // temporary folder.
    ModelPaths paths(const QString& name) const { return ModelPaths::from_model_path(path(name)); }

    // The order of these members matters. history is built from clock, so clock has to be declared
    // before it, and document and save_options hold pointers to notepad and clock, which are
    // destroyed after them. dir comes first and so goes last, when nothing else here can still be
    // using the folder it removes.
    QTemporaryDir dir;
    FixedClock clock;
    HistoryWriter history;
    ModelNotepad notepad;
    ModelDocument document;
    ModelSaveOptions save_options;
};

TEST_F(ModelFileSaveTest, SavedOpenedAndSavedAgainGivesTheSameStreams)
{
    build_acceptance_model(sheet);
    log_ring().clear();
    const ModelSaveResult first = save_model(sheet, document, paths(QStringLiteral("first")), save_options);
    ASSERT_TRUE(first.ok) << qPrintable(first.error);
    // The model has 7 objects with 11 sliders between them. Saving counts both together and logs
    // 18, while opening logs only the 7 objects, because sliders are stored inside their object.
    EXPECT_EQ(first.objects_and_sliders, 7 + 11);
    EXPECT_EQ(first.relations, 6);
    EXPECT_TRUE(logged(QStringLiteral("Saved 18 objects/sliders")));
    EXPECT_TRUE(logged(QStringLiteral("Starting saving 6 relations")));
    EXPECT_TRUE(logged(QStringLiteral("Saved 6 relations")));
    EXPECT_TRUE(logged(QStringLiteral("Saved Notepad State")));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("first.xml"))));

    SheetModel reopened(notifier);
    ModelNotepad notepad2;
    ModelDocument document2;
    document2.notepad = &notepad2;
    log_ring().clear();
    const ModelOpenResult opened = open_model(path(QStringLiteral("first.mdl")), reopened, lookup, document2);
    ASSERT_TRUE(opened.ok) << qPrintable(opened.error);
    EXPECT_EQ(opened.format, ModelFormat::ver081);
    EXPECT_TRUE(logged(QStringLiteral("Trying to load 7 objects")));
    EXPECT_TRUE(logged(QStringLiteral("Trying to load 6 relations")));
    EXPECT_TRUE(logged(QStringLiteral("text = υπόθεση")));
    // The title comes from the file name: the model was saved under the title "φρένα" and is
    // "first" after opening. The notepad's title follows it.
    EXPECT_EQ(document2.title, QStringLiteral("first"));
    EXPECT_EQ(notepad2.texts(), notepad.texts());
    EXPECT_EQ(notepad2.title(), QStringLiteral("Σημειωματάριο μοντέλου first"));
    expect_nothing_dangling(reopened);

    const ModelSaveResult second = save_model(reopened, document2, paths(QStringLiteral("second")), save_options);
    ASSERT_TRUE(second.ok) << qPrintable(second.error);
    // Compares the four streams and not the files as a whole. The second save runs with another
    // title than the first, "first" in place of "φρένα", so equal streams also show that the title
    // is not written into them.
    EXPECT_EQ(streams_of(path(QStringLiteral("second.mdl"))), streams_of(path(QStringLiteral("first.mdl"))));
}

// Ids in the file run through objects, their sliders and then the relations in one sequence: the
// car is 0, its sliders 1 and 2, the frame 3 and the relation 4. The frame takes no part in the
// relation; it is there to take up a number, so that an id counted without it would come out as 3.
TEST_F(ModelFileSaveTest, IdsOfTheExampleReachTheRelationsStream)
{
    SheetObject& a = place(sheet, QStringLiteral("car"), 10, 10, {1, 2});
    set_text(place(sheet, QStringLiteral("Πλαίσιο 1"), 100, 10), QStringLiteral("B"));
    join(sheet, QStringLiteral("Αναλογία"), {{&slider(a, 1)}, {&slider(a, 2)}});
    ASSERT_TRUE(save_model(sheet, document, paths(QStringLiteral("ids")), save_options).ok);

    const std::vector<QByteArray> streams = streams_of(path(QStringLiteral("ids.mdl")));
    const PrototypeRecordKinds kinds(lookup);
    std::vector<RelationRecord> relations;
    DecodeFailure failure;
    ASSERT_TRUE(decode_relations(streams.at(2), kinds, relations, failure)) << qPrintable(failure.detail);
    // Has to stop the test when the number is wrong, since the next lines read the first relation.
    ASSERT_EQ(relations.size(), 1U);
    EXPECT_EQ(relations[0].file_id, 4);
    EXPECT_EQ(relations[0].members, (std::vector<int>{1, 2}));
}

TEST_F(ModelFileSaveTest, HistoryGetsSaveAndOpenAndRecordsAgainAfterOpening)
{
    place(sheet, QStringLiteral("car"), 10, 10, {1});
    // The fixture leaves the history out, so it is connected here; the same writer then goes to
    // the open below, and its text is checked after each of the two steps.
    save_options.history = &history;
    ASSERT_TRUE(save_model(sheet, document, paths(QStringLiteral("h")), save_options).ok);
    EXPECT_TRUE(
        history.text().contains(HistoryWriter::language_text(QStringLiteral("History"), QStringLiteral("Save Model"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("h.his"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("h.txt"))));

    ModelOpenOptions open_options;
    open_options.history = &history;
    SheetModel reopened(notifier);
    ASSERT_TRUE(open_model(path(QStringLiteral("h.mdl")), reopened, lookup, document, open_options).ok);
    EXPECT_TRUE(history.is_recording());
    EXPECT_TRUE(
        history.text().contains(HistoryWriter::language_text(QStringLiteral("History"), QStringLiteral("Open Model"))));
}

// Writes a model file from records as they stand, checked or not.
void write_records(const QString& file, const ModelRecords& records)
{
    CompoundWriter writer(file);
    writer.add_stream({QStringLiteral("SHEET")}, encode_sheet(records.sheet));
    writer.add_stream({QStringLiteral("Objects")}, encode_objects(records.objects));
    writer.add_stream({QStringLiteral("Relations")}, encode_relations(records.relations));
    writer.add_stream({QStringLiteral("Notepad")}, encode_notepad(records.notepad));
    ASSERT_TRUE(writer.commit());
}

TEST_F(ModelFileSaveTest, ARefusedRelationIsFoundBeforeTheSheetIsTouched)
{
    build_acceptance_model(sheet);
    ModelRecords records = capture_model(sheet).records;
    // The relation names its own id as a member. As a stream this is valid, because a member is
    // just a number there, so decoding passes and only the check across records can refuse it.
    records.relations.back().members[0] = records.relations.back().file_id; // IF takes itself
    write_records(path(QStringLiteral("self.mdl")), records);

    ModelOpenOptions open_options;
    open_options.history = &history;
    SheetModel other(notifier);
    const ModelOpenResult result = open_model(path(QStringLiteral("self.mdl")), other, lookup, document, open_options);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.sheet_touched);
    EXPECT_EQ(result.failure, ModelOpenFailure::Damaged);
    EXPECT_TRUE(result.error.contains(QStringLiteral("itself"))) << result.error.toStdString();
    EXPECT_EQ(other.objects().count(), 0);

    // Bound without the check, the refusal comes after clearing: what was
    // made stays, untitled, and the history records again.
    document.title = QStringLiteral("before");
    // Hands the same records straight to the binding step, which skips the check that open_model()
    // makes before it clears the sheet.
    const ModelFileContents contents{path(QStringLiteral("self.mdl")), records};
    const ModelOpenResult bound = bind_model_file(contents, other, lookup, document, open_options);
    EXPECT_FALSE(bound.ok);
    EXPECT_TRUE(bound.sheet_touched);
    EXPECT_TRUE(history.is_recording());
    EXPECT_TRUE(document.title.isEmpty()); // a Save cannot overwrite the file with this part
    // All 7 objects were made before the relations were tried. Of the 6 relations none stays,
    // although only the last one is wrong.
    EXPECT_EQ(other.objects().count(), 7);
    EXPECT_EQ(other.relations().count(), 0);
    expect_nothing_dangling(other);
}

// Files that are not models, or not models this program can read: the
// sheet, its title and the history stay as they were.
struct NotAModelCase {
    // Becomes the test's name in the suite, so it has to be unique and made of letters, digits and
    // underscores, as GoogleTest demands.
    const char* name;
    // Makes the file to be opened, or leaves it out, as the first case does. good holds the
    // records of a valid model, and a case changes a copy of them so that a single thing is wrong.
    std::function<void(const QString& file, const ModelRecords& good)> make;
    ModelOpenFailure failure;
};

// The expected failure depends on how far the open gets. Without a readable SHEET stream the file
// is not a model; with SHEET but no Objects a part is missing; a stream or a set of records that
// breaks the rules is damaged; and a sound stream that names something not loaded is a missing
// entity.
const NotAModelCase not_a_model_cases[] = {
    {"Missing", [](const QString&, const ModelRecords&) {}, ModelOpenFailure::NotAModel},
    {"TextFile", [](const QString& file, const ModelRecords&) { write_file(file, "not a model\n"); },
        ModelOpenFailure::NotAModel},
    {"EmptyFile", [](const QString& file, const ModelRecords&) { write_file(file, {}); }, ModelOpenFailure::NotAModel},
    {"CompoundFileWithoutSheet",
        [](const QString& file, const ModelRecords&) {
            CompoundWriter writer(file);
            writer.add_stream({QStringLiteral("Other")}, "x");
            ASSERT_TRUE(writer.commit());
        },
        ModelOpenFailure::NotAModel},
    {"ObjectsStreamMissing",
        [](const QString& file, const ModelRecords& good) {
            CompoundWriter writer(file);
            writer.add_stream({QStringLiteral("SHEET")}, encode_sheet(good.sheet));
            ASSERT_TRUE(writer.commit());
        },
        ModelOpenFailure::PartMissing},
    {"TruncatedObjects",
        [](const QString& file, const ModelRecords& good) {
            CompoundWriter writer(file);
            writer.add_stream({QStringLiteral("SHEET")}, encode_sheet(good.sheet));
            // 30 bytes hold the count and 26 bytes more. Seven objects need at least 7 × 25 = 175,
            // so the stream is refused at its count.
            writer.add_stream({QStringLiteral("Objects")}, encode_objects(good.objects).left(30));
            writer.add_stream({QStringLiteral("Relations")}, encode_relations(good.relations));
            writer.add_stream({QStringLiteral("Notepad")}, encode_notepad(good.notepad));
            ASSERT_TRUE(writer.commit());
        },
        ModelOpenFailure::Damaged},
    {"EntityNotLoaded",
        [](const QString& file, const ModelRecords& good) {
            ModelRecords records = good;
            records.objects[1].source = QStringLiteral("/elsewhere/gone.mof");
            write_records(file, records);
        },
        ModelOpenFailure::MissingEntity},
    // Decoded well, refused by the object check before the sheet is touched.
    {"IdGivenTwice",
        [](const QString& file, const ModelRecords& good) {
            ModelRecords records = good;
            // Each object is valid alone, and the decoder does not compare ids between records.
            // The clash is found only when the records are checked together.
            records.objects[1].id = records.objects[0].id;
            write_records(file, records);
        },
        ModelOpenFailure::Damaged},
};

// GoogleTest finds this by the type of its argument and uses it to print the parameter; without it
// a failure would show the raw bytes of the struct. It has to stay in the namespace of the type.
void PrintTo(const NotAModelCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds the parameter through WithParamInterface, because the fixture already derives from the
// GoogleTest base class and TestWithParam would bring in a second one.
class NotAModelTest : public ModelFileSaveTest, public ::testing::WithParamInterface<NotAModelCase> { };

TEST_P(NotAModelTest, LeavesTheSheetUntouched)
{
    build_acceptance_model(sheet);
    const ModelRecords good = capture_model(sheet).records;
    const QString file = path(QStringLiteral("bad.mdl"));
    GetParam().make(file, good);
    // Taken after the bad file is made and just before the open, so a difference in the dump can
    // only come from the open itself.
    const QString before = dump(capture_model(sheet).records);
    // Switched on beforehand, so that the check below would notice an open that pauses the history
    // and returns early without resuming it.
    history.set_recording(true);
    ModelOpenOptions open_options;
    open_options.history = &history;

    const ModelOpenResult result = open_model(file, sheet, lookup, document, open_options);

    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.sheet_touched);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(dump(capture_model(sheet).records), before);
    EXPECT_EQ(document.title, QStringLiteral("φρένα"));
    EXPECT_TRUE(history.is_recording());
    EXPECT_EQ(result.failure, GetParam().failure);
    EXPECT_TRUE(notifier.messages.empty()); // the window says it
}

INSTANTIATE_TEST_SUITE_P(Files, NotAModelTest, ::testing::ValuesIn(not_a_model_cases),
    [](const ::testing::TestParamInfo<NotAModelCase>& param_info) { return param_info.param.name; });

// Ways a save can fail. Each reports the failure, and the file saved before
// stays byte for byte, without a new twin.
struct FailedSaveCase {
    const char* name;
    // Returns the base path to save to; may prepare the failure.
    std::function<QString(const QTemporaryDir& dir)> target;
    // Set for the case that needs an old file: a good save is made first, and the second save then
    // runs under a limit on file size. The other cases fail because of their path and start with
    // no model file.
    bool limit_file_size;
};

const FailedSaveCase failed_save_cases[] = {
    {"FolderMissing", [](const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("nowhere/model")); }, false},
    {"FolderIsAFile",
        [](const QTemporaryDir& dir) {
            write_file(dir.filePath(QStringLiteral("plain")), "x");
            return dir.filePath(QStringLiteral("plain/model"));
        },
        false},
    {"TargetIsAFolder",
        [](const QTemporaryDir& dir) {
            // A folder now has the very name that the model file needs, since the base path
            // "model" becomes model.mdl.
            QDir(dir.path()).mkdir(QStringLiteral("model.mdl"));
            return dir.filePath(QStringLiteral("model"));
        },
        false},
    // The disk fills while the new file is written.
    {"WriteCutShort", [](const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("model")); }, true},
};

void PrintTo(const FailedSaveCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailedSaveTest : public ModelFileSaveTest, public ::testing::WithParamInterface<FailedSaveCase> { };

// Runs the same checks for a save that cannot start and for one that breaks off while writing. For
// the first kind old_bytes is empty, and the comparison at the end shows that no readable file was
// left behind.
TEST_P(FailedSaveTest, KeepsTheOldFileAndSaysSo)
{
    place(sheet, QStringLiteral("car"), 10, 10, {1});
    const QString base = GetParam().target(dir);
    const ModelPaths target = ModelPaths::from_model_path(base);
    if (GetParam().limit_file_size) {
        ASSERT_TRUE(save_model(sheet, document, target, save_options).ok);
    }
    const QByteArray old_bytes = file_bytes(target.model());
    // The good first save wrote a twin too. It is removed so that any twin found at the end must
    // come from the failed save.
    QFile::remove(target.xml_twin());
    // The model has to differ from the one already on disk. With the same content an overwritten
    // file could have the same bytes as the old one, and the check would pass without showing
    // anything.
    build_acceptance_model(sheet); // something new to save

    ModelSaveResult result;
    if (GetParam().limit_file_size) {
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Once it is
        // ignored, the write fails with an error instead, and the save has to deal with that as it
        // would with a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        // Only the soft limit is lowered, which a process may raise again up to the hard limit
        // without special rights. The limit holds for each file by itself, not for all of them
        // together.
        small.rlim_cur = 600;
        setrlimit(RLIMIT_FSIZE, &small);
        result = save_model(sheet, document, target, save_options);
        // Put back before the checks, because the limit applies to the whole process and would
        // also hit files written by later tests.
        setrlimit(RLIMIT_FSIZE, &saved);
    } else {
        result = save_model(sheet, document, target, save_options);
    }

    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_FALSE(result.error.contains(QLatin1Char('\n')));
    EXPECT_EQ(file_bytes(target.model()), old_bytes);
    EXPECT_FALSE(QFile::exists(target.xml_twin()));
}

INSTANTIATE_TEST_SUITE_P(Targets, FailedSaveTest, ::testing::ValuesIn(failed_save_cases),
    [](const ::testing::TestParamInfo<FailedSaveCase>& param_info) { return param_info.param.name; });

TEST_F(ModelFileSaveTest, BackgroundIsTakenOnlyFromInsideTheDataFolder)
{
    QDir(dir.path()).mkdir(QStringLiteral("data"));
    const QString inside = dir.filePath(QStringLiteral("data/sky.bmp"));
    struct Case {
        QString stored;
        QString remembered;
    };
    // The second path starts with the text of the data folder but leads out of it through "..", so
    // comparing the beginnings of the strings would not be enough. A path that is not taken does
    // not make the open fail; the background is just empty.
    const Case cases[] = {
        {inside, inside},
        {dir.filePath(QStringLiteral("data/../outside.bmp")), {}},
        {QStringLiteral("/etc/passwd"), {}},
        {QStringLiteral("C:\\tessary\\data\\sky.bmp"), {}},
        {QStringLiteral("relative/sky.bmp"), {}},
    };
    for (const Case& c : cases) {
        document.background_path = c.stored;
        ASSERT_TRUE(save_model(sheet, document, paths(QStringLiteral("bg")), save_options).ok);
        // A new document for each case, so a path remembered from the case before cannot be
        // mistaken for this one.
        ModelDocument opened;
        ModelOpenOptions open_options;
        open_options.data_folder = dir.filePath(QStringLiteral("data"));
        SheetModel other(notifier);
        ASSERT_TRUE(open_model(path(QStringLiteral("bg.mdl")), other, lookup, opened, open_options).ok);
        EXPECT_EQ(opened.background_path, c.remembered) << qPrintable(c.stored);
    }
}

TEST_F(ModelFileSaveTest, BackgroundPathTooLongToReadBackIsLeftOut)
{
    // The slash, 300 letters and the closing zero byte make 302 bytes, over the 260 that
    // decode_sheet() accepts. Written as it stands, the path would give a file that could not be
    // opened again, so the save succeeds without it.
    document.background_path = QStringLiteral("/") + QString(300, QLatin1Char('b'));
    const ModelSaveResult result = save_model(sheet, document, paths(QStringLiteral("long")), save_options);
    ASSERT_TRUE(result.ok);
    SheetRecord sheet_record;
    DecodeFailure failure;
    ASSERT_TRUE(decode_sheet(streams_of(path(QStringLiteral("long.mdl"))).at(0), sheet_record, failure));
    EXPECT_TRUE(sheet_record.background_path.isEmpty());
    SheetModel other(notifier);
    EXPECT_TRUE(open_model(path(QStringLiteral("long.mdl")), other, lookup, document).ok);
}

// Only a final ".mdl" is cut off, in upper or lower case, and other dots stay: "/m/a.b.mdl" gives
// "/m/a.b". A name without the extension is already the base. The XML history is the one name
// formed without a dot after the base, "ahisxml.xml".
TEST(ModelPathsTest, NamesTheFilesOfAModel)
{
    struct Case {
        const char* chosen;
        const char* base;
    };
    for (const Case& c :
        {Case{"/m/a.mdl", "/m/a"}, Case{"/m/a.MDL", "/m/a"}, Case{"/m/a", "/m/a"}, Case{"/m/a.b.mdl", "/m/a.b"}}) {
        EXPECT_EQ(ModelPaths::from_model_path(QString::fromUtf8(c.chosen)).base, QString::fromUtf8(c.base));
    }
    const ModelPaths p{QStringLiteral("/m/a")};
    EXPECT_EQ(p.xml_twin(), QStringLiteral("/m/a.xml"));
    EXPECT_EQ(p.history(), QStringLiteral("/m/a.his"));
    EXPECT_EQ(p.history_xml(), QStringLiteral("/m/ahisxml.xml"));
    EXPECT_EQ(p.history_text(), QStringLiteral("/m/a.txt"));
}

TEST(ModelPathsTest, DeletingRemovesModelAndHistoryButKeepsTheTwin)
{
    QTemporaryDir dir;
    const ModelPaths p = ModelPaths::from_model_path(dir.filePath(QStringLiteral("m.mdl")));
    for (const QString& f : {p.model(), p.history(), p.history_text(), p.xml_twin()}) {
        write_file(f, "x");
    }
    EXPECT_TRUE(delete_model_files(p));
    EXPECT_FALSE(QFile::exists(p.model()));
    EXPECT_FALSE(QFile::exists(p.history()));
    EXPECT_FALSE(QFile::exists(p.history_text()));
    EXPECT_TRUE(QFile::exists(p.xml_twin()));
    // The second call finds none of its files and still returns true, so a caller need not check
    // first which of them exist.
    EXPECT_TRUE(delete_model_files(p)); // nothing left to delete is fine
}

TEST(ModelNotepadTest, TitleNamesTheModel)
{
    EXPECT_EQ(ModelNotepad::title_for(QStringLiteral("φρένα")), QStringLiteral("Σημειωματάριο μοντέλου φρένα"));
    EXPECT_EQ(ModelNotepad::title_for({}), QStringLiteral("Σημειωματάριο μοντέλου [χωρίς τίτλο]"));
    ModelNotepad notepad;
    // A notepad that was never given a title shows the same text as title_for() gives for an empty
    // one.
    EXPECT_EQ(notepad.title(), QStringLiteral("Σημειωματάριο μοντέλου [χωρίς τίτλο]"));
}

} // namespace
} // namespace tessary::testing
