// Library entities as prototypes: what the sample libraries turn into, and
// the picture a sheet object of each shows for its attribute values.

#include "entities/mof_document.h"
#include "model/library_object.h"
#include "model/slider.h"
#include "palettes_fixture.h"
#include "run/sheet_model.h"

#include <QFileInfo>

#include <cmath>

namespace tessary::testing {
namespace {

using LibraryPrototypeTest = PalettesFixture;

// Loads both sample libraries and compares the fields of Car with what its file holds. The names
// are compared as ordered lists, so a change in the order of groups or entities fails here even
// when nothing is lost.
TEST_F(LibraryPrototypeTest, SampleEntitiesCarryTheirFileFields)
{
    Palettes palettes;
    palettes.load(objects(), data());
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_EQ(palettes.library_names(), (QStringList{"Ecology", "Physics"}));
    const ObjectList* physics = palettes.library_group("Physics");
    ASSERT_TRUE(physics);
    QStringList names;
    for (int i = 0; i < physics->count(); ++i)
        names.append(physics->get(i)->get_name());
    EXPECT_EQ(names, (QStringList{"Barrel", "Car", "Lamp", "Thermometer"}));

    Prototype* car = named(physics, "Car");
    ASSERT_TRUE(car);
    // The file is parsed a second time, apart from the palettes, so the guid below is checked
    // against the disk and not against a literal.
    const formwright::MofParse file = formwright::read_mof_file(library("Physics") + "/Car.mof");
    ASSERT_EQ(file.problem, formwright::MofProblem::None);
    EXPECT_EQ(car->get_picture_kind(), 1);
    // Two forms of path are kept: the source file and the state pictures have their full path,
    // while the picture path is relative to the data folder and starts at ActiveLibraries.
    EXPECT_EQ(car->get_source_file(), library("Physics") + "/Car.mof");
    EXPECT_EQ(car->get_guid(), file.document.guid);
    EXPECT_FALSE(car->get_guid().isEmpty());
    EXPECT_EQ(car->get_description(), "A car; its picture shows how fast it goes.");
    EXPECT_EQ(car->get_picture_path(), "ActiveLibraries/Physics/Car/car.bmp");
    // The icon comes from the picture written into the entity's folder.
    EXPECT_TRUE(QFileInfo::exists(library("Physics") + "/Car/car.bmp"));
    EXPECT_FALSE(car->get_icon().isNull());
    ASSERT_EQ(car->get_state_pictures()->size(), 4u);
    // A pair holds the attribute's id and the number of its state, both counted from 1. Entry 1
    // therefore belongs to attribute 1, the speed, in state 2.
    EXPECT_EQ(car->get_state_pictures()->at(1).attribute_states,
        (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 2}}));
    EXPECT_EQ(car->get_state_pictures()->at(1).picture_path, library("Physics") + "/Car/car_1.bmp");
}

TEST_F(LibraryPrototypeTest, AttributesKeepRangesUnitsAndValues)
{
    Palettes palettes;
    palettes.load(objects(), data());
    struct Case {
        const char* library;
        const char* entity;
        // Position in the entity's attribute list, counted from 0; the expected id is this plus 1.
        int index;
        const char* name;
        int type;
        const char* unit;
        double minimum;
        double maximum;
        double start;
        // Speed is a whole number, so 30.9 counts as 30. Water level is real, so 0.35 is kept as
        // it is and can fall between two states.
        bool real_valued;
        bool eventual;
        // A discrete attribute has one state for each value, and its maximum is the index of its
        // last value: two values give 2 states and a maximum of 1.
        int states;
    };
    const Case cases[] = {
        {"Physics", "Car", 0, "Speed", attribute_numeric, "km/h", 0, 120, 0, false, false, 4},
        {"Physics", "Barrel", 0, "Water level", attribute_numeric, "m", 0, 1.2, 0.6, true, false, 4},
        {"Physics", "Thermometer", 0, "Temperature", attribute_numeric, "°C", -20, 49, 20, false, false, 3},
        {"Ecology", "Water", 1, "Oxygen", attribute_numeric, "mg/l", 0, 14, 9, true, false, 2},
        {"Physics", "Lamp", 0, "Switch", attribute_discrete, "", 0, 1, 0, false, false, 2},
        {"Ecology", "Weather", 0, "Sky", attribute_discrete, "", 0, 1, 0, false, true, 2},
        {"Ecology", "Weather", 1, "Season", attribute_discrete, "", 0, 1, 0, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entity) + "." + c.name);
        Prototype* entity = named(palettes.library_group(c.library), c.entity);
        ASSERT_TRUE(entity);
        const Attribute* a = entity->get_attributes().get(c.index);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->name, QString::fromUtf8(c.name));
        EXPECT_EQ(a->type, c.type);
        EXPECT_EQ(a->id, c.index + 1);
        EXPECT_EQ(a->unit, QString::fromUtf8(c.unit));
        EXPECT_DOUBLE_EQ(a->minimum, c.minimum);
        EXPECT_DOUBLE_EQ(a->maximum, c.maximum);
        // After loading, the display range equals the attribute's full range, so one pair of
        // expected numbers serves for both.
        EXPECT_DOUBLE_EQ(a->display_minimum, c.minimum);
        EXPECT_DOUBLE_EQ(a->display_maximum, c.maximum);
        EXPECT_DOUBLE_EQ(a->start, c.start);
        EXPECT_EQ(a->real_valued != 0, c.real_valued);
        EXPECT_EQ(a->is_eventual(), c.eventual);
        ASSERT_TRUE(a->states);
        EXPECT_EQ(a->states->size(), static_cast<std::size_t>(c.states));
    }

    const Attribute* speed = named(palettes.library_group("Physics"), "Car")->get_attributes().get(0);
    EXPECT_EQ(speed->info, "Speed of the car");
    // State numbers start at 1, and 31 already belongs to the second state. 121 is past the
    // maximum of 120 and gives -1: the attribute itself does not fall back to its last state.
    EXPECT_EQ(speed->state_for(31), 2);
    EXPECT_EQ(speed->state_for(121), -1);

    const Attribute* sky = named(palettes.library_group("Ecology"), "Weather")->get_attributes().get(0);
    ASSERT_TRUE(sky->value_texts);
    EXPECT_EQ(*sky->value_texts, (QStringList{"sunny", "rainy"}));
    // Values are indexed from 0, unlike states: index 1 is the second text, and the same index
    // picks its probability and colour.
    EXPECT_EQ(sky->value_text(1), "rainy");
    EXPECT_DOUBLE_EQ(sky->probability(0), 0.6);
    EXPECT_DOUBLE_EQ(sky->probability(1), 0.4);
    EXPECT_EQ(sky->colour(0), 51455);
    EXPECT_EQ(sky->colour(1), 10526880);
    EXPECT_EQ(sky->value_count(), 2);
}

// One entity on a sheet, its sliders set, and the picture it shows.
TEST_F(LibraryPrototypeTest, SheetObjectsShowThePictureOfTheirStates)
{
    // The palettes are loaded once for all rows. Each row then places an object of its own on the
    // sheet, so settings do not carry over from one row to the next.
    Palettes palettes;
    palettes.load(objects(), data());
    SheetModel sheet(notifier);

    struct Setting {
        int attribute;
        double value; // numeric: the value; discrete: the slider position
    };
    struct Case {
        const char* library;
        const char* entity;
        // Only the attributes listed here get a slider. The others stay without one, and that
        // affects which picture is chosen.
        std::vector<Setting> settings;
        const char* picture; // "" for none
        bool out_of_range;
    };
    // A speed of 500 has no state of its own, yet the object shows the last state's car_3.bmp and
    // raises the flag. A gap between states is different: Barrel at 0.35 shows nothing and raises
    // no flag. The Weather rows show that the set of sliders counts too: Season at 0 alone gives
    // weather.bmp, but with a Sky slider beside it the same Season gives weather_rain.bmp.
    const std::vector<Case> cases = {
        {"Physics", "Car", {{0, 0}}, "car.bmp", false},
        {"Physics", "Car", {{0, 30.9}}, "car.bmp", false}, // integers truncate
        {"Physics", "Car", {{0, 45}}, "car_1.bmp", false},
        {"Physics", "Car", {{0, 120}}, "car_3.bmp", false},
        {"Physics", "Car", {{0, 500}}, "car_3.bmp", true},
        {"Physics", "Barrel", {{0, 0.5}}, "barrel_1.bmp", false},
        {"Physics", "Barrel", {{0, 1.1}}, "barrel_3.bmp", false},
        {"Physics", "Barrel", {{0, 0.35}}, "", false}, // between two states
        {"Physics", "Thermometer", {{0, -20}}, "thermometer_cold.bmp", false},
        {"Ecology", "Water", {{0, 1}, {1, 12}}, "water_clear.bmp", false},
        {"Ecology", "Water", {{0, 7.5}, {1, 3}}, "water_dead.bmp", false},
        {"Physics", "Lamp", {{0, 0}}, "lamp_off.bmp", false},
        {"Physics", "Lamp", {{0, 1}}, "lamp_on.bmp", false},
        {"Ecology", "Weather", {{1, 0}}, "weather.bmp", false},
        {"Ecology", "Weather", {{1, 1}}, "weather_winter.bmp", false},
        {"Ecology", "Weather", {{0, 0}}, "weather.bmp", false},
        {"Ecology", "Weather", {{0, 0}, {1, 0}}, "weather_rain.bmp", false},
        {"Ecology", "Weather", {{0, 0}, {1, 1}}, "weather_snow.bmp", false},
    };
    for (const Case& c : cases) {
        std::string label = std::string(c.entity);
        for (const Setting& s : c.settings)
            label += " " + std::to_string(s.attribute) + "=" + std::to_string(s.value);
        SCOPED_TRACE(label);
        Prototype* prototype = named(palettes.library_group(c.library), c.entity);
        ASSERT_TRUE(prototype);
        SheetObject& object = sheet.add_object(prototype);
        for (const Setting& s : c.settings) {
            Slider* slider = object.add_slider(s.attribute);
            ASSERT_TRUE(slider);
            // The attribute comes from the object's own prototype, the sheet's clone, so the
            // values set here belong to the placed object and not to the palette's entity.
            Attribute& a = *object.prototype()->get_attributes().get(s.attribute);
            // A discrete value is chosen through the slider's position. A numeric one is written
            // straight into the attribute, past the slider, which lets a row use 500 where the
            // maximum is 120.
            if (a.is_discrete())
                slider->set_slider_pos(static_cast<long long>(s.value), false);
            else
                a.value = s.value;
        }
        bool out_of_range = false;
        const QString picture = object.picture_for_states(&out_of_range);
        // A row without a picture expects a null string. In the other rows the full path must
        // match and the file must be on disk as well.
        if (*c.picture == 0) {
            EXPECT_TRUE(picture.isNull()) << picture.toStdString();
        } else {
            EXPECT_EQ(picture.toStdString(), (library(c.library) + "/" + c.entity + "/" + c.picture).toStdString());
            EXPECT_TRUE(QFileInfo::exists(picture));
        }
        EXPECT_EQ(out_of_range, c.out_of_range);
        // The object is taken off the sheet before the next row adds its own; the reference must
        // not be used after this.
        sheet.delete_object(&object);
    }
}

TEST_F(LibraryPrototypeTest, PlainPictureEntityHasTheDummyAttribute)
{
    // Car serves as a template. Rock keeps its guid and picture but loses the attributes and
    // combinations, and with the kind OBJECT it is an entity that has only a picture. It must be
    // written before the palettes load, because load reads the folder.
    formwright::MofDocument rock = formwright::read_mof_file(library("Physics") + "/Car.mof").document;
    rock.kind = "OBJECT";
    rock.name = "Rock";
    rock.attributes.clear();
    rock.combinations.clear();
    ASSERT_TRUE(formwright::write_mof_file(library("Physics") + "/Rock.mof", rock));

    Palettes palettes;
    palettes.load(objects(), data());
    EXPECT_TRUE(notifier.messages.empty());
    Prototype* prototype = named(palettes.library_group("Physics"), "Rock");
    ASSERT_TRUE(prototype);
    ASSERT_EQ(prototype->get_attributes().count(), 1);
    const Attribute& dummy = *prototype->get_attributes().get(0);
    EXPECT_EQ(dummy.type, attribute_object);
    EXPECT_EQ(dummy.name, "dummy");
    EXPECT_EQ(dummy.int_value, 1);
    EXPECT_EQ(dummy.minimum, 0);
    EXPECT_EQ(dummy.maximum, 0);
    EXPECT_EQ(dummy.frame_base, 1);

    SheetModel sheet(notifier);
    SheetObject& object = sheet.add_object(prototype);
    EXPECT_EQ(object.kind(), SheetObject::Kind::Picture);
    EXPECT_EQ(object.add_slider(0), nullptr);
    const QImage picture = object.prototype()->get_picture();
    EXPECT_EQ(picture.size(), QSize(107, 107));
}

} // namespace
} // namespace tessary::testing
