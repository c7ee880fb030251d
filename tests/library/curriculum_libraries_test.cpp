// Every entity library we ship, as the editor and the main program see it:
// each file reads back and writes again byte for byte, carries pictures of
// the cell's size, has a credit for each of them, and its pictures follow
// the values a lesson gives its attributes.

#include "library/entity_library_reader.h"

#include "entities/entity_files.h"
#include "entities/mof_document.h"
#include "platform/image_converter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include "test_paths.h"

namespace tessary {
namespace {

const QString shipped = QStringLiteral(TESSARY_SOURCE_DIR "/data/libraries");

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray bytes_of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sorted because the directory iterator promises no order; the files are then visited in the same
// order on each run.
QStringList shipped_entity_files()
{
    QStringList files;
    QDirIterator it(shipped, {QStringLiteral("*.mof")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// "library\tentity\tpicture" of every line of the credits file.
QSet<QString> credited_pictures()
{
    QSet<QString> credited;
    QFile file(shipped + QStringLiteral("/CREDITS.txt"));
    // Without the credits file the set stays empty, and the pictures then fail one by one as not
    // credited.
    if (!file.open(QIODevice::ReadOnly))
        return credited;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        // A line counts only with exactly six fields separated by tabs and with the fourth and
        // sixth filled in. Other lines are passed over, so an incomplete credit is the same as
        // none. The first three fields, joined by tabs again, form the key.
        if (fields.size() == 6 && !fields[3].isEmpty() && !fields[5].isEmpty())
            credited.insert(fields.mid(0, 3).join(QLatin1Char('\t')));
    }
    return credited;
}

TEST(CurriculumLibraries, EveryShippedEntityReadsBackByteExactWithCreditedPictures)
{
    const QStringList files = shipped_entity_files();
    // Without a lower limit, an empty or misplaced folder would pass because the loop never runs.
    ASSERT_GE(files.size(), 29);
    const QSet<QString> credited = credited_pictures();
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // The fixed seed makes each run draw the same numbers.
    QRandomGenerator random(7);
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray original = bytes_of(path);
        const formwright::MofParse parse = formwright::read_mof_file(path);
        ASSERT_TRUE(parse.ok()) << parse.detail.toStdString();
        // The first of two round trips: from the parsed document back to bytes, without the
        // editor's entity in between.
        EXPECT_EQ(formwright::mof_file_bytes(parse.document), original);

        // The editor opens the file and saves it without a change of bytes.
        const formwright::EntityRead read = formwright::read_entity_file(path, temp.filePath("pictures"), random);
        ASSERT_TRUE(read.entity) << read.message.toStdString();
        EXPECT_TRUE(read.warnings.isEmpty());
        // The copy goes to the temporary folder, so the shipped file is never written to. It is
        // compared at once, before another file of the same name could replace it.
        const QString again = temp.filePath(QFileInfo(path).fileName());
        ASSERT_TRUE(formwright::write_entity_file(*read.entity, again).ok);
        EXPECT_EQ(bytes_of(again), original);

        // The folder that holds the file names the library, as in the credits.
        const QString library = QFileInfo(path).dir().dirName();
        // The entity's own picture comes first, followed by one for each combination of states.
        std::vector<std::pair<QString, QByteArray>> pictures{{parse.document.picture_name, parse.document.picture}};
        for (const formwright::MofCombination& combination : parse.document.combinations)
            pictures.emplace_back(combination.picture_name, combination.picture);
        // Only an OBJECT may do with its single picture; the other kinds need at least one more
        // for their states.
        if (parse.document.kind != QLatin1String("OBJECT")) {
            EXPECT_GT(pictures.size(), 1u) << "no state pictures";
        }
        for (const auto& [name, blob] : pictures) {
            // Bytes that cannot be decoded give a null image of size 0 by 0, so this catches a
            // damaged picture as well as one of the wrong size.
            EXPECT_EQ(QImage::fromData(blob).size(), QSize(107, 107)) << name.toStdString();
            EXPECT_TRUE(credited.contains(library + '\t' + parse.document.name + '\t' + name))
                << "no credit for " << name.toStdString();
        }
    }
}

// Installs and loads the shipped libraries once for the whole suite, since the tests only read
// them. What they share is therefore static, and a test must not change it.
class CurriculumPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        converter = new ImageConverter;
        // The reader works on a copy in a temporary folder and loads just the libraries the
        // installation reports.
        const QStringList installed = install_shipped_libraries(shipped, dir->path());
        EntityLibraryReader reader(dir->path(), converter);
        for (const QString& library : installed)
            loads.push_back(reader.load_library(library));
    }
    static void TearDownTestSuite()
    {
        // The loaded definitions go first, then the converter and the folder they were read with.
        loads.clear();
        delete converter;
        delete dir;
    }
    // Matches both names exactly and returns null when there is no such entity. The definition
    // stays owned by `loads`, so the pointer is good until the suite is torn down.
    static const LibraryEntityDefinition* find(const QString& library, const QString& name)
    {
        for (const LibraryLoad& load : loads) {
            if (load.library != library)
                continue;
            for (const auto& definition : load.entities) {
                if (definition->name == name)
                    return definition.get();
            }
        }
        return nullptr;
    }

    // Pointers, so that the folder and converter are made and removed by the suite's set-up and
    // tear-down and not with the program's other static objects.
    static inline QTemporaryDir* dir = nullptr;
    static inline ImageConverter* converter = nullptr;
    static inline std::vector<LibraryLoad> loads;
};

TEST_F(CurriculumPictures, EveryLibraryLoadsWithoutAProblem)
{
    ASSERT_GE(loads.size(), 5u);
    std::size_t entities = 0;
    for (const LibraryLoad& load : loads) {
        SCOPED_TRACE(load.library.toStdString());
        EXPECT_TRUE(load.problems.empty());
        EXPECT_GE(load.entities.size(), 4u);
        for (const auto& definition : load.entities) {
            EXPECT_FALSE(definition->description.isEmpty()) << definition->name.toStdString();
            for (const LibraryAttribute& attribute : definition->attributes)
                EXPECT_FALSE(attribute.name.isEmpty());
        }
        entities += load.entities.size();
    }
    // Compared with the number of files on disk, so an entity dropped without a reported problem
    // is noticed too.
    EXPECT_EQ(entities, static_cast<std::size_t>(shipped_entity_files().size()));
}

TEST_F(CurriculumPictures, PicturesFollowTheValues)
{
    struct Case {
        const char* library;
        const char* entity;
        // One number for each attribute, in the order the entity declares them.
        std::vector<double> values;
        const char* picture;
    };
    const Case cases[] = {
        {"Heat", "Thermometer", {-15}, "thermometer_1"},
        {"Heat", "Thermometer", {95}, "thermometer_4"},
        {"Heat", "Burner", {0}, "burner_1"},
        {"Heat", "Burner", {95}, "burner_3"},
        {"Heat", "Ice", {90, 200}, "ice_3"}, // both attributes: the melted share decides
        {"Heat", "Cup of tea", {10, 250}, "cup_of_tea_1"},
        {"Electricity", "Battery", {5, 9}, "battery_1"},
        {"Electricity", "Battery", {100, 9}, "battery_4"},
        {"Electricity", "Bulb", {95}, "bulb_3"},
        {"Plants", "Plant", {2, 2}, "plant_1"},
        {"Plants", "Plant", {99, 40}, "plant_3"},
        {"Plants", "Flower", {10}, "flower_1"},
        {"Plants", "Soil", {99}, "soil_3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.entity << " " << c.values.front());
        const LibraryEntityDefinition* definition = find(c.library, c.entity);
        ASSERT_NE(definition, nullptr);
        // Takes the same two steps for each case: the numbers become states, and the states choose
        // the picture.
        const QString path = definition->picture_for(definition->numeric_states(c.values));
        // Compares the name without folder and extension, as the folder is a different one on each
        // run.
        EXPECT_EQ(QFileInfo(path).completeBaseName(), c.picture);
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    // For these the state is given directly, with no number to convert.
    const struct {
        const char* library;
        const char* entity;
        int state;
        const char* picture;
    } logical[] = {
        {"Heat", "Candle", 2, "candle_2"},
        {"Electricity", "Plug", 1, "plug_1"},
        {"Electricity", "Electromagnet", 2, "electromagnet_2"},
    };
    for (const auto& c : logical) {
        const LibraryEntityDefinition* definition = find(c.library, c.entity);
        ASSERT_NE(definition, nullptr) << c.entity;
        // The pair gives attribute 1 its state; for the candle, state 2 must choose candle_2.
        EXPECT_EQ(QFileInfo(definition->picture_for({{1, c.state}})).completeBaseName(), c.picture) << c.entity;
    }
}

} // namespace
} // namespace tessary
