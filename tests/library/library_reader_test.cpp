/*
 * Checks how entity files in a library folder become definitions, and what happens to the files
 * that cannot. The fixture writes a School library of five sound entities into a temporary data
 * folder; the tests add, damage, rename or remove files there and then load the folder through a
 * reader. A load returns definitions and problems side by side, so one bad file does not cost the
 * others. Loading also writes the entities' pictures into folders beside the files, so several
 * tests look at the disk as well as at the result. The last part covers installing shipped
 * libraries and finding folders whose names differ in case.
 */
#include "library/entity_library_reader.h"

#include "entities/entity_files.h"
#include "entity_fixtures.h"
#include "platform/compound_file.h"
#include "platform/image_converter.h"
#include "platform/language.h"
#include "test_pictures.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace tessary {
namespace {

using formwright::MofDocument;

// Each test gets its own temporary folder and its own School library, so a test may damage or
// delete files freely.
class LibraryReaderTest : public ::testing::Test {
protected:
    // Removed with all its contents when the fixture is destroyed. The library tree and the
    // fixture pictures both lie under it.
    QTemporaryDir dir;
    QString data() const { return dir.filePath("data"); }
    QString library(const QString& name) const { return data() + "/ActiveLibraries/" + name; }

    void SetUp() override
    {
        // The picture sources go to a folder beside data, not inside it, so the reader does not
        // take them for a library. The search for stray files further down has to allow for this
        // folder.
        fixtures = formwright::test::make_fixtures(dir.filePath("pictures"));
        QDir().mkpath(library("School"));
        for (const auto& fixture : fixtures)
            ASSERT_TRUE(
                formwright::write_entity_file(fixture.entity, library("School") + "/" + fixture.name + ".mof").ok);
    }

    // The assertion needs a function that returns void. When it fails it leaves only this helper:
    // the test is marked as failed but goes on.
    void write_document(const QString& path, const MofDocument& document)
    {
        ASSERT_TRUE(formwright::write_mof_file(path, document));
    }
    // Gives a fresh copy of a stored document. Tests change one field of it, so the reader's
    // verdict can be put down to that field alone.
    MofDocument golden(const char* name) const
    {
        return formwright::read_mof_file(formwright::test::golden_folder() + "/" + name + ".mof").document;
    }

    std::vector<formwright::test::Fixture> fixtures;
    // Readers are given its address. As a member of the fixture it outlives the readers that the
    // tests create.
    ImageConverter converter;
};

// Finds a definition by the name in its document, not by file name. The pointer belongs to the
// load and is good only as long as the load lives; null means that no entity has the name.
const LibraryEntityDefinition* named(const LibraryLoad& load, const QString& name)
{
    for (const auto& entity : load.entities) {
        if (entity->name == name)
            return entity.get();
    }
    return nullptr;
}

// Goes through one entity of each kind: picture only, whole numbers, real numbers, discrete values
// and eventual values.
TEST_F(LibraryReaderTest, BuildsDefinitionsOfEveryKind)
{
    EntityLibraryReader reader(data(), &converter);
    EXPECT_EQ(reader.library_names(), QStringList{"School"});
    const LibraryLoad load = reader.load_library("School");
    EXPECT_TRUE(load.problems.empty());
    ASSERT_EQ(load.entities.size(), 5u);

    const LibraryEntityDefinition* tree = named(load, "Tree");
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->attributes.size(), 1u);
    // An entity without attributes of its own gets a single Plain one named dummy, so code that
    // takes the first attribute finds one here too.
    EXPECT_EQ(tree->attributes[0].type, LibraryAttribute::Plain);
    EXPECT_EQ(tree->attributes[0].name, "dummy");
    EXPECT_EQ(tree->attributes[0].int_value, 1);
    EXPECT_EQ(tree->attributes[0].frame_base, 1);
    EXPECT_EQ(tree->picture_path, "ActiveLibraries/School/Tree/tree.gif");
    // Loading has written the picture out, and its bytes must be exactly those stored in the
    // entity, without any conversion.
    EXPECT_EQ(formwright::test::read_file(tree->picture_file), formwright::test::fixture_pictures().at("tree.gif"));

    const LibraryEntityDefinition* car = named(load, "Car");
    ASSERT_TRUE(car);
    const LibraryAttribute& speed = car->attributes.at(0);
    EXPECT_EQ(speed.type, LibraryAttribute::Numeric);
    EXPECT_FALSE(speed.real_valued);
    EXPECT_EQ(speed.unit, "km/h");
    EXPECT_EQ(speed.information, "how fast it goes");
    EXPECT_EQ(speed.minimum, 0);
    EXPECT_EQ(speed.maximum, 120);
    ASSERT_EQ(speed.states.size(), 3u);
    // State limits are inclusive: the third state covers 81 to 120, and its upper end is the
    // attribute's maximum.
    EXPECT_EQ(speed.states[2].low, 81);
    EXPECT_EQ(speed.states[2].high, 120);
    EXPECT_EQ(car->state_pictures.size(), 3u);

    const LibraryEntityDefinition* barrel = named(load, "Barrel");
    ASSERT_TRUE(barrel);
    EXPECT_TRUE(barrel->attributes.at(0).real_valued);
    EXPECT_DOUBLE_EQ(barrel->attributes.at(0).maximum, 1.5); // typed "1,5"
    EXPECT_DOUBLE_EQ(barrel->attributes.at(0).start, 0.5);
    EXPECT_EQ(barrel->attributes.at(1).unit, "°C");

    const LibraryEntityDefinition* lamp = named(load, "Lamp");
    ASSERT_TRUE(lamp);
    const LibraryAttribute& power = lamp->attributes.at(0);
    EXPECT_EQ(power.type, LibraryAttribute::Discrete);
    EXPECT_FALSE(power.eventual);
    EXPECT_EQ(power.value_names, (QStringList{"off", "on"}));
    // A colour given as "NONE" is stored as 0, so the list still has one entry for each value
    // name.
    EXPECT_EQ(power.value_colours, (std::vector<std::uint32_t>{0, 0})); // "NONE"
    EXPECT_EQ(power.maximum, 1);

    const LibraryEntityDefinition* weather = named(load, "Καιρός");
    ASSERT_TRUE(weather);
    const LibraryAttribute& sky = weather->attributes.at(0);
    EXPECT_TRUE(sky.eventual);
    EXPECT_EQ(sky.value_colours, (std::vector<std::uint32_t>{255, 16744576}));
    // One weight for each value, in the order of the values; here they add up to 1.
    EXPECT_EQ(sky.value_weights, (std::vector<double>{0.7, 0.3}));
    // An eventual coordinate stands for all its values.
    ASSERT_EQ(weather->state_pictures.size(), 5u);
    // A pair is (attribute id, state), both from 1. Entry 0 names only the eventual attribute 1,
    // which is written out as its two values: {1,1} and {1,2}. Entry 3 adds attribute 2 in state 1
    // and so has three pairs.
    EXPECT_EQ(weather->state_pictures[0].combination, (std::vector<StatePair>{{1, 1}, {1, 2}}));
    EXPECT_EQ(weather->state_pictures[3].combination, (std::vector<StatePair>{{1, 1}, {1, 2}, {2, 1}}));
}

// The choice takes two steps: numeric_states turns one value per attribute into state pairs, and
// picture_for looks for the entry with those pairs.
TEST_F(LibraryReaderTest, ChoosesThePictureForAttributeValues)
{
    EntityLibraryReader reader(data(), &converter);
    const LibraryLoad load = reader.load_library("School");
    const LibraryEntityDefinition* car = named(load, "Car");
    ASSERT_TRUE(car);
    struct Case {
        double speed;
        const char* picture;
    };
    // Values outside 0 to 120 still get a picture: 500 gets that of the last state, 81 to 120, and
    // -3 gets the same one as 0.
    const Case cases[]
        = {{0, "car.gif"}, {40.9, "car.gif"}, {81, "car_fast.gif"}, {500, "car_fast.gif"}, {-3, "car.gif"}};
    for (const Case& c : cases) {
        const QString picture = car->picture_for(car->numeric_states({c.speed}));
        EXPECT_EQ(QFileInfo(picture).fileName(), c.picture) << c.speed;
    }
    const LibraryEntityDefinition* barrel = named(load, "Barrel");
    ASSERT_TRUE(barrel);
    // The level alone in its last state, and level 2 with temperature 2.
    EXPECT_EQ(QFileInfo(barrel->picture_for({{1, 3}})).fileName(), "barrel_full.png");
    EXPECT_EQ(QFileInfo(barrel->picture_for(barrel->numeric_states({0.8, 80}))).fileName(), "barrel_full.png");
    // An entry matches only a state set of its own size.
    EXPECT_EQ(QFileInfo(barrel->picture_for(barrel->numeric_states({1.4, 80}))).fileName(), "barrel.png");
    // Here no entry fits either, and the entity's own picture, barrel.png, is the fallback.
    EXPECT_EQ(QFileInfo(barrel->picture_for(barrel->numeric_states({0.1, 10}))).fileName(), "barrel.png");
    // An empty state set is not a failed match: it gives an empty path, not the fallback picture.
    EXPECT_TRUE(barrel->picture_for({}).isEmpty());
}

// Puts eight unreadable files beside the five sound ones, each wrong in one way, and checks the
// verdict on each, the entities that still load and the places where files were written.
TEST_F(LibraryReaderTest, DamagedAndOldFilesAreReportedAndSkipped)
{
    const QString school = library("School");
    MofDocument old = golden("plain");
    old.version = "2.0";
    write_document(school + "/old.mof", old);
    MofDocument no_mark = golden("plain");
    no_mark.end_mark = 0;
    write_document(school + "/nomark.mof", no_mark);
    MofDocument escaping = golden("plain");
    // The name of an entity becomes the name of its picture folder. From
    // data/ActiveLibraries/School three steps up lead to the temporary folder itself, so a folder
    // made from this name would turn up in the search below.
    escaping.name = "../../../escaped";
    write_document(school + "/escape.mof", escaping);
    MofDocument escaping_picture = golden("integer");
    // Picture names are held to the same rule as entity names. Two steps up from the entity's
    // folder in School would put this file directly into ActiveLibraries.
    escaping_picture.combinations[1].picture_name = "../../outside.gif";
    write_document(school + "/picture.mof", escaping_picture);
    MofDocument wrong_kind = golden("plain");
    wrong_kind.kind = "STRANGE";
    write_document(school + "/kind.mof", wrong_kind);
    formwright::test::write_file(school + "/text.mof", "not a compound file");
    {
        // A stream cut in the middle of the attributes.
        const QByteArray stream = formwright::write_mof_stream(golden("double"));
        // The container is whole and only the stream inside is cut, so the file opens normally and
        // the reader first meets the damage while it reads the attributes.
        CompoundWriter writer(school + "/cut.mof");
        writer.add_stream({"Objects"}, stream.left(stream.size() / 2));
        ASSERT_TRUE(writer.commit());
        // A count far beyond the stream.
        QByteArray huge = formwright::write_mof_stream(golden("eventual"));
        // indexOf gives the position of the word's first letter. The 4 bytes just before it are
        // skipped, and the 4 before those hold the count.
        const qsizetype at = huge.indexOf("EVENTUAL") - 4 - 4; // the attribute count before it
        // Written in place over 4 bytes, so the length of the stream stays the same. 0x7ffffff0 is
        // 2147483632, still positive as a qint32, so a test for negative counts would not catch
        // it; the count has to be held against the data that is really there.
        qToLittleEndian<qint32>(0x7ffffff0, huge.data() + at);
        CompoundWriter writer2(school + "/huge.mof");
        writer2.add_stream({"Objects"}, huge);
        ASSERT_TRUE(writer2.commit());
    }

    EntityLibraryReader reader(data(), &converter);
    const LibraryLoad load = reader.load_library("School");
    EXPECT_EQ(load.entities.size(), 5u);
    // Keyed by file name, so the comparison does not depend on the order in which the folder is
    // read.
    std::map<QString, LibraryProblem::Kind> problems;
    for (const LibraryProblem& problem : load.problems)
        problems[QFileInfo(problem.path).fileName()] = problem.kind;
    const std::map<QString, LibraryProblem::Kind> expected{
        {"old.mof", LibraryProblem::OldVersion},
        {"nomark.mof", LibraryProblem::Damaged},
        {"escape.mof", LibraryProblem::Damaged},
        {"picture.mof", LibraryProblem::Damaged},
        {"kind.mof", LibraryProblem::Damaged},
        {"text.mof", LibraryProblem::Damaged},
        {"cut.mof", LibraryProblem::Damaged},
        {"huge.mof", LibraryProblem::Damaged},
    };
    EXPECT_EQ(problems, expected);

    // Nothing was written outside the library folder.
    QDirIterator it(dir.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Paths are taken relative to the temporary folder, whose own random name then cannot
        // affect the checks.
        const QString relative = QDir(dir.path()).relativeFilePath(it.next());
        EXPECT_TRUE(
            relative.startsWith("pictures") || relative == "data" || relative.startsWith("data/ActiveLibraries"))
            << relative.toStdString();
        // The place alone is not enough: outside.gif would land in ActiveLibraries, which the
        // check above allows, so the names are looked for too.
        EXPECT_FALSE(relative.contains("escaped") || relative.contains("outside")) << relative.toStdString();
    }

    for (const LibraryProblem& problem : load.problems) {
        const QString message = library_problem_text(problem);
        EXPECT_TRUE(message.contains(school)) << message.toStdString();
        // A file of an old version gets a message of its own; the seven damaged ones share the
        // other. Each message must also give the folder, so the user can find the file.
        const bool old_file = message.contains("old.mof");
        EXPECT_TRUE(message.contains(text(old_file ? "Msg2" : "Msg1"))) << message.toStdString();
    }
}

// Pictures of numeric entities are left alone once they exist, while those of discrete ones are
// written again at each load. Car stands for the first kind and Lamp for the second.
TEST_F(LibraryReaderTest, SecondReadRewritesOnlyLogicalPictures)
{
    EntityLibraryReader reader(data(), &converter);
    // The first load creates the picture files; only then can they be overwritten by hand to see
    // what the second load does.
    reader.load_library("School");
    const QString car_fast = library("School") + "/Car/car_fast.gif";
    const QString lamp_on = library("School") + "/Lamp/lamp_on.bmp";
    formwright::test::write_file(car_fast, "edited by hand");
    formwright::test::write_file(lamp_on, "edited by hand");
    reader.load_library("School");
    EXPECT_EQ(formwright::test::read_file(car_fast), "edited by hand");
    EXPECT_EQ(formwright::test::read_file(lamp_on), formwright::test::fixture_pictures().at("lamp_on.bmp"));
}

TEST_F(LibraryReaderTest, ReloadTestLibraryAndOldDefinitionsLiveOn)
{
    // The test library's folder exists before load_all, and its absence from the group names shows
    // that load_all passes over it. The Empty folder, in contrast, becomes a group with no
    // entities.
    QDir().mkpath(library(test_library_name));
    QFile::copy(library("School") + "/integer.mof", library(test_library_name) + "/integer.mof");
    QDir().mkpath(library("Empty"));

    EntityLibraries libraries(EntityLibraryReader(data(), &converter));
    libraries.load_all();
    EXPECT_EQ(libraries.group_names(), (QStringList{"Empty", "School"}));
    EXPECT_TRUE(libraries.group("Empty")->empty());
    // This copies the shared pointer, so the definition has a second owner when the reload
    // replaces the group.
    const auto kept = libraries.group("School")->front();

    QFile::remove(library("School") + "/plain.mof");
    ASSERT_TRUE(libraries.reload("School"));
    // One of the five files is gone, and a reload drops its entity: the group is built anew from
    // the folder, not merged with the old one.
    EXPECT_EQ(libraries.group("School")->size(), 4u);
    EXPECT_FALSE(kept->name.isEmpty()) << "a definition still held elsewhere survives the reload";

    EXPECT_FALSE(libraries.reload("../School"));
    EXPECT_FALSE(libraries.reload("Nonexistent"));

    ASSERT_TRUE(libraries.add_test_library());
    ASSERT_TRUE(libraries.group(test_library_name));
    EXPECT_EQ(libraries.group(test_library_name)->size(), 1u);
    libraries.remove_test_library();
    EXPECT_FALSE(libraries.group(test_library_name));
    // Nothing above leaves a problem behind; a refused reload only returns false.
    EXPECT_TRUE(libraries.take_problems().empty());
}

TEST_F(LibraryReaderTest, DecodesTheEntityPicture)
{
    MofDocument document = golden("plain");
    document.name = "Photo";
    document.picture_name = "photo.jpg";
    // The fixtures' pictures are only bytes with a picture's name, so this test needs a real JPEG,
    // 8 by 6 pixels.
    document.picture = test::tiny_jpeg();
    write_document(library("School") + "/photo.mof", document);
    EntityLibraryReader reader(data(), &converter);
    const LibraryLoad load = reader.load_library("School");
    const LibraryEntityDefinition* photo = named(load, "Photo");
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->picture.size(), QSize(8, 6));
    EXPECT_TRUE(named(load, "Tree")->picture.isNull()) << "fixture bytes are no real picture";
}

// Uses a folder of its own without the fixture, because the data folder must not exist before the
// first install.
TEST(LibraryInstall, ShippedLibrariesAreCopiedOnce)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("shipped/Physics"));
    formwright::test::write_file(dir.filePath("shipped/Physics/car.mof"), "car");
    // The shipped file is made read-only. A plain copy would take over that permission, and the
    // user could not save changes to it.
    QFile::setPermissions(dir.filePath("shipped/Physics/car.mof"), QFileDevice::ReadOwner);
    EXPECT_EQ(install_shipped_libraries(dir.filePath("shipped"), dir.filePath("data")), QStringList{"Physics"});
    const QString copy = dir.filePath("data/ActiveLibraries/Physics/car.mof");
    EXPECT_EQ(formwright::test::read_file(copy), "car");
    // The permission bits, not isWritable(): root may write anything.
    EXPECT_TRUE(QFile::permissions(copy) & QFileDevice::WriteOwner);
    formwright::test::write_file(copy, "changed by the teacher");
    // The library is already there, so the second call reports nothing installed and the changed
    // file keeps its contents.
    EXPECT_TRUE(install_shipped_libraries(dir.filePath("shipped"), dir.filePath("data")).isEmpty());
    EXPECT_EQ(formwright::test::read_file(copy), "changed by the teacher");
}

// Each level is spelled differently: the libraries folder, the library and one entity file.
// Lookups ignore case, but the paths handed out use the spelling on disk.
TEST_F(LibraryReaderTest, FoldersAndFilesAreFoundWithoutRegardToCase)
{
    // Another spelling of the libraries folder and of a library, with an
    // entity file in capitals.
    ASSERT_TRUE(QDir(data()).rename("ActiveLibraries", "activelibraries"));
    ASSERT_TRUE(QDir(data() + "/activelibraries").rename("School", "school"));
    const QString lower = data() + "/activelibraries/school/";
    // Only the file's name changes. The entity keeps the name in its document, so Tree is still
    // found and its picture folder is still called Tree.
    ASSERT_TRUE(QFile::rename(lower + fixtures[0].name + ".mof", lower + fixtures[0].name.toUpper() + ".MOF"));

    EntityLibraryReader reader(data(), &converter);
    EXPECT_TRUE(reader.has_libraries_folder());
    EXPECT_EQ(reader.libraries_folder(), data() + "/activelibraries");
    EXPECT_EQ(reader.library_names(), QStringList{"school"});
    EXPECT_TRUE(reader.is_library("School"));
    const LibraryLoad load = reader.load_library("SCHOOL");
    EXPECT_TRUE(load.problems.empty());
    EXPECT_EQ(load.entities.size(), 5u);
    const LibraryEntityDefinition* tree = named(load, "Tree");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->picture_path, "activelibraries/school/Tree/tree.gif");
    // This is why the spelling on disk matters: on a case-sensitive file system a path with the
    // usual ActiveLibraries would not lead to the file.
    EXPECT_TRUE(QFileInfo::exists(data() + "/" + tree->picture_path));

    // Installing finds the folder too and does not make a second one.
    QDir().mkpath(dir.filePath("shipped/School"));
    // The shipped School counts as present because school is there, so nothing is copied over the
    // user's library.
    EXPECT_TRUE(install_shipped_libraries(dir.filePath("shipped"), data()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(data() + "/ActiveLibraries"));
}

} // namespace
} // namespace tessary
