/*
 * Builds five entities in code, from one without attributes to one with eventual values, and
 * writes the pictures they refer to into the caller's folder. Names, GUIDs, picture bytes and the
 * seed for state colours are fixed, so building them again gives the same input for a comparison
 * with stored files. The picture files are written first, because the entities are given their
 * paths. The remaining helpers read and write whole files, find the stored ones and tell whether
 * these are to be rewritten.
 */
#include "entity_fixtures.h"

#include "entities/combinations.h"

#include "test_paths.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace formwright::test {

namespace {

// Gives combination `index` its picture.
void picture_for(Entity& entity, int index, const QString& path)
{
    // The combinations are built from the entity as it is now, so its states have to be split
    // before this is called; `index` counts in that fresh list.
    auto combinations = build_combinations(entity);
    // The fixed seed starts again on each call, so the colour handed on does not depend on how
    // many pictures were assigned before.
    QRandomGenerator random(7);
    attach_all_entity_states(*combinations, entity);
    assign_picture(entity, *combinations, index, path, random_state_colour(random));
}

} // namespace

const std::map<QString, QByteArray>& fixture_pictures()
{
    // Where a length is given it counts the bytes of the literal without its closing zero: 1 + 3 +
    // 1 + 6 = 11 for the first barrel. It must be changed together with the text.
    static const std::map<QString, QByteArray> pictures{
        {"tree.gif", QByteArray("GIF89a tree picture")},
        {"car.gif", QByteArray("GIF89a car standing")},
        {"car_fast.gif", QByteArray("GIF89a car racing")},
        {"barrel.png", QByteArray("\x89PNG barrel", 11)},
        {"barrel_full.png", QByteArray("\x89PNG barrel full", 16)},
        {"lamp_off.bmp", QByteArray("BM lamp off")},
        {"lamp_on.bmp", QByteArray("BM lamp on")},
        {"sky.jpg", QByteArray("\xff\xd8 sky", 6)},
        {"rain.jpg", QByteArray("\xff\xd8 rain", 7)},
    };
    return pictures;
}

std::vector<Fixture> make_fixtures(const QString& folder)
{
    for (const auto& [name, bytes] : fixture_pictures())
        write_file(QDir(folder).filePath(name), bytes);
    const auto pic = [&](const char* name) { return QDir(folder).filePath(QString::fromLatin1(name)); };
    std::vector<Fixture> fixtures;

    Entity tree = Entity::new_plain();
    // Set by hand on each entity, since a GUID that changed between runs would make the files
    // differ.
    tree.guid = "1A2B3C4D-0001-00020102030405060708";
    tree.name = "Tree";
    tree.description = "A tree in the school yard";
    tree.picture_path = pic("tree.gif");
    fixtures.push_back({"plain", std::move(tree)});

    Entity car = Entity::new_simple("Attribute ");
    car.guid = "1A2B3C4D-0002-00020102030405060708";
    car.name = "Car";
    car.description = "[write a description here]"; // placeholder: stored empty
    car.picture_path = pic("car.gif");
    {
        Attribute& speed = car.attributes[0];
        speed.name = "Speed";
        speed.description = "how fast it goes";
        speed.maximum = "120";
        speed.unit = "km/h";
        // Splits attribute 0 into three states over 0 to 120, the same range as its texts. It
        // comes before picture_for, which needs the states.
        car.repartition_states(0, 3, 0, 120);
        picture_for(car, 2, pic("car_fast.gif"));
    }
    fixtures.push_back({"integer", std::move(car)});

    Entity barrel = Entity::new_simple("Attribute ");
    barrel.guid = "1A2B3C4D-0003-00020102030405060708";
    barrel.name = "Barrel";
    barrel.description = "Water barrel";
    barrel.picture_path = pic("barrel.png");
    {
        Attribute& level = barrel.attributes[0];
        level.name = "Level";
        level.type = DataType::Real;
        level.minimum = "0";
        level.maximum = "1,5"; // typed under a comma locale
        level.initial = "0.5";
        level.unit = "m";
        barrel.repartition_states(0, 3, 0, 1.5);
        // `level` refers into the entity's attributes, so it is finished with before another
        // attribute is added.
        Attribute& temperature = barrel.add_property("Attribute ");
        temperature.name = "Temperature";
        temperature.type = DataType::Real;
        temperature.unit = "°C";
        temperature.split_state(0);
        picture_for(barrel, 2, pic("barrel_full.png"));
        picture_for(barrel, 9, pic("barrel_full.png"));
    }
    fixtures.push_back({"double", std::move(barrel)});

    Entity lamp = Entity::new_logical("Attribute ");
    lamp.guid = "1A2B3C4D-0004-00020102030405060708";
    lamp.name = "Lamp";
    lamp.picture_path = pic("lamp_off.bmp");
    {
        Attribute& power = lamp.attributes[0];
        power.name = "Power";
        // Splitting the only state gives the two that are named next; before it there is no
        // states[1].
        power.split_state(0);
        power.states[0].name = "off";
        power.states[1].name = "on";
        picture_for(lamp, 1, pic("lamp_on.bmp"));
    }
    fixtures.push_back({"discrete", std::move(lamp)});

    Entity weather = Entity::new_logical("Attribute ");
    weather.guid = "1A2B3C4D-0005-00020102030405060708";
    weather.name = "Καιρός"; // Greek names are stored in windows-1253
    weather.description = "Weather of the day";
    weather.picture_path = pic("sky.jpg");
    {
        Attribute& sky = weather.attributes[0];
        sky.name = "Sky";
        sky.type = DataType::Eventual;
        // The probabilities are kept as texts, and 0.7 and 0.3 add up to 1.
        sky.eventual_values = {{0x0000FF, "sunny", "0.7"}, {16744576, "rain", "0.3"}};
        Attribute& season = weather.add_property("Attribute ");
        season.name = "Season";
        season.split_state(0);
        season.states[0].name = "winter";
        season.states[1].name = "summer";
        picture_for(weather, 3, pic("rain.jpg"));
    }
    fixtures.push_back({"eventual", std::move(weather)});
    return fixtures;
}

QString golden_folder()
{
    return QStringLiteral(TESSARY_TEST_DATA_DIR "/entities");
}

QByteArray read_file(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write_file(const QString& path, const QByteArray& bytes)
{
    // Creates missing parent folders first, since opening a file for writing does not. An existing
    // file is replaced, and a short write counts as failure.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool updating_golden()
{
    // An unset variable or one that is not a number reads as 0, so a word such as "true" does not
    // switch rewriting on.
    return qEnvironmentVariableIntValue("TESSARY_UPDATE_GOLDEN") == 1;
}

} // namespace formwright::test
