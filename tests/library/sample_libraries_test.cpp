// The sample libraries we ship, read by the main program's library reader
// beside hostile files, as on a teacher's machine.

#include "library/entity_library_reader.h"

#include "entities/mof_document.h"
#include "entity_fixtures.h"
#include "platform/image_converter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "test_paths.h"

namespace tessary {
namespace {

// Installing and reading the libraries happens once for the whole suite. The tests share the two
// loads and only read them, so their order does not matter.
class SampleLibrariesTest : public ::testing::Test {
protected:
    // The order matters: install, plant the two bad files, then read, because the loads hold what
    // the reader found at that moment. A failed ASSERT leaves early, and the pointers not yet set
    // stay null, which the deletes at teardown accept.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        const QString data = dir->filePath("data");
        const QStringList installed
            = install_shipped_libraries(QStringLiteral(TESSARY_SOURCE_DIR "/data/libraries"), data);
        ASSERT_TRUE(installed.contains("Ecology") && installed.contains("Physics"))
            << installed.join(' ').toStdString();
        const QString physics = data + "/ActiveLibraries/Physics/";
        // Hostile neighbours: a cut copy, and an entity whose name climbs out.
        const QByteArray car = formwright::test::read_file(physics + "Car.mof");
        // The first half of the bytes, so the file opens like the genuine Car.mof and breaks off
        // midway.
        formwright::test::write_file(physics + "Broken.mof", car.left(car.size() / 2));
        // Only the name of a well-formed document is changed, so the name is the one thing the
        // reader can object to.
        formwright::MofDocument lamp = formwright::read_mof_file(physics + "Lamp.mof").document;
        lamp.name = "../../Lamp";
        ASSERT_TRUE(formwright::write_mof_file(physics + "Climber.mof", lamp));

        converter = new ImageConverter;
        // The reader lives only as long as this function, while the loads and the converter stay
        // until teardown.
        EntityLibraryReader reader(data, converter);
        physics_load = new LibraryLoad(reader.load_library("Physics"));
        ecology_load = new LibraryLoad(reader.load_library("Ecology"));
    }
    static void TearDownTestSuite()
    {
        // The folder goes last: a QTemporaryDir deletes its contents when destroyed, and the tests
        // look up picture files in it by path.
        delete physics_load;
        delete ecology_load;
        delete converter;
        delete dir;
    }

    // Looks an entity up by its exact name. When there is none the test is marked as failed and an
    // empty static definition is returned, so the reference stays valid; callers must still check
    // sizes before they index into it.
    static const LibraryEntityDefinition& entity(const LibraryLoad& load, const char* name)
    {
        for (const auto& definition : load.entities) {
            if (definition->name == QLatin1String(name))
                return *definition;
        }
        ADD_FAILURE() << "no entity " << name;
        static const LibraryEntityDefinition none;
        return none;
    }
    // Turns the values into states, asks for the picture of those states and falls back on the
    // entity's own picture when the path is empty. Folder and extension are dropped, so a file
    // "car_1" with its extension compares as "car_1".
    static QString picture(const LibraryEntityDefinition& definition, std::vector<double> values)
    {
        const QString path = definition.picture_for(definition.numeric_states(values));
        return QFileInfo(path.isEmpty() ? definition.picture_file : path).completeBaseName();
    }

    // Owned by the suite: null until SetUpTestSuite fills them, freed in TearDownTestSuite.
    static inline QTemporaryDir* dir = nullptr;
    static inline ImageConverter* converter = nullptr;
    static inline LibraryLoad* physics_load = nullptr;
    static inline LibraryLoad* ecology_load = nullptr;
};

// Names are gathered in load order, Physics before Ecology, so the last comparison pins the number
// of entities and their order as well as the names.
TEST_F(SampleLibrariesTest, EveryEntityLoadsWithItsPictures)
{
    QStringList names;
    for (const LibraryLoad* load : {physics_load, ecology_load}) {
        for (const auto& definition : load->entities) {
            names.append(definition->name);
            EXPECT_EQ(definition->picture.size(), QSize(107, 107)) << definition->name.toStdString();
            EXPECT_FALSE(definition->description.isEmpty());
            for (const LibraryStatePicture& entry : definition->state_pictures) {
                // An image that cannot be decoded has size 0x0, so the size check below also
                // catches a file that exists but is unreadable.
                EXPECT_TRUE(QFileInfo::exists(entry.path)) << entry.path.toStdString();
                EXPECT_EQ(QImage(entry.path).size(), QSize(107, 107));
            }
        }
    }
    // Four names from each library. An entity made from Broken.mof or Climber.mof would lengthen
    // this list.
    EXPECT_EQ(names, (QStringList{"Barrel", "Car", "Lamp", "Thermometer", "Algae", "Fish", "Water", "Weather"}));
}

// A bad file must cost only itself: it is listed as damaged, nothing is written through its name,
// and the other library reports no problems.
TEST_F(SampleLibrariesTest, HostileNeighboursAreReportedAndSkipped)
{
    std::vector<QString> reported;
    for (const LibraryProblem& problem : physics_load->problems) {
        EXPECT_EQ(problem.kind, LibraryProblem::Damaged);
        reported.push_back(QFileInfo(problem.path).fileName());
    }
    // The comparison covers order too: Broken.mof is reported before Climber.mof.
    EXPECT_EQ(reported, (std::vector<QString>{"Broken.mof", "Climber.mof"}));
    EXPECT_TRUE(ecology_load->problems.empty());
    // Where "../../Lamp" would land: from data/ActiveLibraries/Physics two steps up give
    // data/Lamp, and from data/ActiveLibraries they give Lamp beside data.
    EXPECT_FALSE(QFileInfo::exists(dir->filePath("data/Lamp")));
    EXPECT_FALSE(QFileInfo::exists(dir->filePath("Lamp")));
}

TEST_F(SampleLibrariesTest, AttributesWithRangesAndUnits)
{
    struct Case {
        const LibraryLoad* load;
        const char* entity;
        // Zero-based position in the entity's attribute list; Water is listed twice, for 0 and 1.
        int attribute;
        const char* name;
        const char* unit;
        double minimum, maximum;
        bool real;
        std::size_t states;
    };
    // Built inside the test because the load pointers are null until SetUpTestSuite has run.
    const Case cases[] = {
        {physics_load, "Car", 0, "Speed", "km/h", 0, 120, false, 4},
        {physics_load, "Barrel", 0, "Water level", "m", 0, 1.2, true, 4},
        {physics_load, "Thermometer", 0, "Temperature", "°C", -20, 49, false, 3},
        {ecology_load, "Fish", 0, "Population", "fish", 0, 299, false, 3},
        {ecology_load, "Algae", 0, "Cover", "%", 0, 99, false, 2},
        {ecology_load, "Water", 0, "Pollution", "mg/l", 0, 9, true, 3},
        {ecology_load, "Water", 1, "Oxygen", "mg/l", 0, 14, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LibraryEntityDefinition& definition = entity(*c.load, c.entity);
        // Stops before the indexing below. An entity that was not found has no attributes and ends
        // here too.
        ASSERT_GT(definition.attributes.size(), static_cast<std::size_t>(c.attribute));
        const LibraryAttribute& attribute = definition.attributes[static_cast<std::size_t>(c.attribute)];
        EXPECT_EQ(attribute.type, LibraryAttribute::Numeric);
        EXPECT_EQ(attribute.name, c.name);
        EXPECT_EQ(attribute.unit, c.unit);
        // Compared with a small tolerance, since a limit such as 1.2 has no exact binary form.
        EXPECT_DOUBLE_EQ(attribute.minimum, c.minimum);
        EXPECT_DOUBLE_EQ(attribute.maximum, c.maximum);
        EXPECT_EQ(attribute.real_valued, c.real);
        EXPECT_EQ(attribute.states.size(), c.states);
    }
    // Discrete attributes carry value names instead of a range, so Lamp and Weather are checked
    // apart from the table.
    const LibraryAttribute& power = entity(*physics_load, "Lamp").attributes.at(0);
    EXPECT_EQ(power.type, LibraryAttribute::Discrete);
    EXPECT_EQ(power.value_names, (QStringList{"off", "on"}));
    const LibraryAttribute& sky = entity(*ecology_load, "Weather").attributes.at(0);
    EXPECT_TRUE(sky.eventual);
    EXPECT_EQ(sky.value_names, (QStringList{"sunny", "rainy"}));
    // Weights pair with the value names by position: sunny 0.6, rainy 0.4.
    EXPECT_EQ(sky.value_weights, (std::vector<double>{0.6, 0.4}));
}

// Runs from numeric values through states to the picture file, including values at the limits and
// beyond them.
TEST_F(SampleLibrariesTest, PicturesFollowTheValues)
{
    struct Case {
        const LibraryLoad* load;
        const char* entity;
        // One value per numeric attribute, in attribute order: {8, 2} for Water is pollution 8 and
        // oxygen 2.
        std::vector<double> values;
        const char* picture;
    };
    const Case cases[] = {
        {physics_load, "Car", {0}, "car"},
        {physics_load, "Car", {45}, "car_1"},
        {physics_load, "Car", {120}, "car_3"},
        {physics_load, "Car", {300}, "car_3"}, // above the maximum: the last state
        {physics_load, "Barrel", {0.1}, "barrel_0"},
        {physics_load, "Barrel", {1.1}, "barrel_3"},
        {physics_load, "Thermometer", {-10}, "thermometer_cold"},
        {physics_load, "Thermometer", {20}, "thermometer"},
        {physics_load, "Thermometer", {45}, "thermometer_hot"},
        {ecology_load, "Fish", {10}, "fish_few"},
        {ecology_load, "Fish", {250}, "fish_many"},
        {ecology_load, "Water", {8, 2}, "water_dead"},
        {ecology_load, "Water", {1, 12}, "water_clear"},
        {ecology_load, "Water", {5, 12}, "water_cloudy"},
    };
    for (const Case& c : cases) {
        // Names only the first value, which is enough to tell the rows of one entity apart.
        SCOPED_TRACE(::testing::Message() << c.entity << " " << c.values.front());
        EXPECT_EQ(picture(entity(*c.load, c.entity), c.values), c.picture);
    }
    // Lamp's attribute is discrete, so its state is handed to picture_for directly and not worked
    // out by numeric_states as in the picture helper.
    const LibraryEntityDefinition& lamp = entity(*physics_load, "Lamp");
    EXPECT_EQ(QFileInfo(lamp.picture_for({{1, 2}})).completeBaseName(), "lamp_on");
}

} // namespace
} // namespace tessary
