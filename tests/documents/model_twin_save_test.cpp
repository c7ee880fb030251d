// The twin written by a model save: it says what the model file says, and
// it exists only beside a model file that was saved.

#include "documents/model_codec.h"
#include "documents/model_file.h"
#include "documents/model_xml_twin.h"
#include "model_file_fixture.h"
#include "platform/clock.h"
#include "platform/compound_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace tessary::testing {
namespace {

// A file that cannot be opened and an empty file both give an empty array, so a test must check
// for emptiness before it compares contents.
QByteArray read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TwinOfASave : public ModelFileTest {
protected:
    TwinOfASave()
    {
        // The base carries no extension; the model file and the twin get their names by adding
        // .mdl and .xml to it. The tests below block one or the other by making a folder of that
        // name.
        paths.base = dir.filePath(QStringLiteral("Ρολόι"));
        options.user_name = QStringLiteral("Νίκος");
        options.clock = &clock;
    }

    // Uses the paths as they stand at the call, so a test can change paths.base and save again to
    // another place.
    ModelSaveResult save() { return save_model(sheet, document, paths, options); }

    // The records as a reader of the model file gets them.
    ModelRecords read_back() const
    {
        ModelRecords records;
        const std::optional<CompoundReader> reader = CompoundReader::open(paths.model());
        EXPECT_TRUE(reader.has_value());
        // ASSERT macros return without a value and cannot be used in a function that returns
        // records, so the early return is written out. Without it the reads below would use an
        // empty optional.
        if (!reader) {
            return records;
        }
        const PrototypeRecordKinds kinds(lookup);
        DecodeFailure failure;
        const auto stream = [&](const char* name) { return reader->read_stream({QString::fromUtf8(name)}).value(); };
        EXPECT_TRUE(decode_objects(stream("Objects"), ModelFormat::ver081, kinds, records.objects, failure))
            << failure.detail.toStdString();
        EXPECT_TRUE(decode_relations(stream("Relations"), kinds, records.relations, failure))
            << failure.detail.toStdString();
        return records;
    }

    QTemporaryDir dir;
    ModelPaths paths;
    // A fixed day keeps the expected twin the same whenever the test runs. It is written as "5 - 3
    // - 2024", day first and without leading zeros.
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(23, 59, 30))};
    ModelDocument document{QStringLiteral("Ρολόι"), {}, nullptr};
    ModelSaveOptions options;
};

TEST_F(TwinOfASave, SaysWhatTheModelFileSays)
{
    build_acceptance_model(sheet);
    const ModelSaveResult result = save();
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.warning.isEmpty()) << result.warning.toStdString();

    const QByteArray twin = read_all(paths.xml_twin());
    ASSERT_FALSE(twin.isEmpty());
    // The expected twin is built from records decoded out of the saved model file, not from the
    // sheet. A value that the file format rounds or changes must therefore appear in the twin in
    // that same form.
    const QByteArray from_file
        = build_model_xml_twin(read_back(), QDate(2024, 3, 5), QStringLiteral("Νίκος"), QStringLiteral("Ρολόι"));
    EXPECT_EQ(std::string(twin.constData(), twin.size()), std::string(from_file.constData(), from_file.size()));

    // Every kind of record made it into the twin.
    for (const char* expected : {"<string>5 - 3 - 2024</string>", "<string>Νίκος</string>", "<string>Ρολόι</string>",
             "<string>/data/ActiveLibraries/cars/car.mof</string>", "<string>NOT MOF</string>",
             "<string>Η βροχή</string>", "<string>προκαλεί</string>", "<string>EVENTUAL</string>",
             "<string>DISCRETE</string>", "<string>QUANTATITVE</string>", "<string>FxFUNCTION</string>",
             "<string>&gt;5</string>", "<string>&lt;1</string>", "<string>New Attribute</string>"}) {
        EXPECT_TRUE(twin.contains(expected)) << expected;
    }
    QXmlStreamReader reader(twin);
    // The reader finds errors only as it advances, so the whole text is read before hasError is
    // asked. The loop also ends at an error, because atEnd is then true.
    while (!reader.atEnd()) {
        reader.readNext();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
}

TEST_F(TwinOfASave, AFailedSaveWritesNoTwin)
{
    build_acceptance_model(sheet);
    // The model file's name is taken by a folder: the commit cannot rename
    // over it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Ρολόι.mdl")));
    // The model file is the one that fails here; the twin's own name is free, so a twin written
    // regardless of the outcome would be found.
    EXPECT_FALSE(save().ok);
    EXPECT_FALSE(QFileInfo::exists(paths.xml_twin()));

    // A folder that does not exist.
    paths.base = dir.filePath(QStringLiteral("missing/Ρολόι"));
    EXPECT_FALSE(save().ok);
    EXPECT_FALSE(QFileInfo::exists(paths.xml_twin()));
}

TEST_F(TwinOfASave, ATwinThatCannotBeWrittenLeavesTheModelSaved)
{
    build_acceptance_model(sheet);
    // Blocks only the twin: its name is taken by a folder while the model's name stays free.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Ρολόι.xml")));
    const ModelSaveResult result = save();
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    // The failed twin is reported as a warning and leaves ok true, since the model itself was
    // stored. The checks below confirm that it opens and that the folder in the way was not
    // replaced.
    EXPECT_FALSE(result.warning.isEmpty());
    EXPECT_TRUE(CompoundReader::open(paths.model()).has_value());
    EXPECT_TRUE(QFileInfo(paths.xml_twin()).isDir());
}

} // namespace
} // namespace tessary::testing
