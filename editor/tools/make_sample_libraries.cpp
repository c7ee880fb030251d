// make_sample_libraries OUTPUT_FOLDER: draws the pictures of the sample
// entity libraries ("Physics", "Ecology") and writes their entity files into
// OUTPUT_FOLDER/<library>/<entity>.mof. The output is committed under
// data/libraries; run the target regenerate_sample_libraries after a change.
//
// Pictures are drawn with shapes only (no text), so that the files do not
// depend on the fonts of the machine.

#include "entities/combinations.h"
#include "entities/entity.h"
#include "entities/entity_files.h"
#include "entities/stable_guid.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>

#include <functional>

namespace {

using namespace formwright;

constexpr int side = 107; // the size of an entity cell on the sheet

// A fixed GUID per entity, so that regenerating gives the same files.
QString stable_guid(const QString& library, const QString& name)
{
    // The GUID is made from this constant, the library and the name and nothing else, so editing
    // the constant, renaming an entity or moving it to another library changes its GUID.
    static const QUuid space(QStringLiteral("{6f1c3c52-8a51-4a8e-9d35-3f0c2a7e9b11}"));
    return tessary::stable_guid(space, library, name);
}

// Paints into BMP files in one folder and hands out their paths, which the entities carry until
// they are saved. Both libraries share the folder, so a picture name has to be unique across them:
// a second picture of the same name would replace the first one's file.
class Painter {
public:
    explicit Painter(const QString& folder)
        : folder_(folder)
    {
    }

    // Draws one picture and returns the path of its BMP file: entity files
    // name their pictures by extension, and BMP is what every reader takes.
    QString draw(const QString& name, const std::function<void(QPainter&)>& paint) const
    {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is converted and saved, so that
            // nothing is still painting on it when it is read.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            paint(painter);
        }
        const QString path = QDir(folder_).filePath(name + QStringLiteral(".bmp"));
        image.convertToFormat(QImage::Format_RGB888).save(path, "BMP");
        return path;
    }

private:
    QString folder_;
};

// Gives each listed combination (running index) its picture.
void assign(Entity& entity, const std::vector<std::pair<int, QString>>& pictures)
{
    // The seed is constant, so each run gives the same state colours. They are drawn in list
    // order: a picture put in the middle of a list shifts the colours of those behind it.
    QRandomGenerator random(42);
    // The indices count the combinations of the attributes and states the entity has at this
    // moment, so all attributes must be added and their states split before `assign` is called.
    auto combinations = build_combinations(entity);
    for (const auto& [index, path] : pictures)
        assign_picture(entity, *combinations, index, path, random_state_colour(random));
}

// Turns attribute `index` into a numeric one and returns it, so that the caller can set the
// description in the same statement. A new entity already has attribute 0; a higher index appends
// exactly one attribute, so indices have to be used in order: 0, then 1.
Attribute& numeric(Entity& entity, int index, const QString& name, DataType type, const QString& unit, double minimum,
    double maximum, int states, const QString& initial)
{
    if (index > 0)
        entity.add_property(QStringLiteral("Attribute "));
    Attribute& attribute = entity.attributes[static_cast<std::size_t>(index)];
    attribute.name = name;
    attribute.type = type;
    attribute.unit = unit;
    // By default `QString::number` keeps six significant digits, enough for limits such as 1.2 or
    // -20; the states are cut from the doubles, not from these texts.
    attribute.minimum = QString::number(minimum);
    attribute.maximum = QString::number(maximum);
    attribute.initial = initial;
    entity.repartition_states(index, states, minimum, maximum);
    return attribute;
}

Entity base(
    EntityKind kind, const QString& library, const QString& name, const QString& description, const QString& picture)
{
    Entity entity = kind == EntityKind::Logical ? Entity::new_logical(QStringLiteral("Attribute "))
                                                : Entity::new_simple(QStringLiteral("Attribute "));
    entity.guid = stable_guid(library, name);
    entity.name = name;
    entity.description = description;
    entity.picture_path = picture;
    return entity;
}

// --- Physics -------------------------------------------------------------

void draw_car(QPainter& p, int speed_level)
{
    p.setPen(QPen(QColor(40, 40, 40), 2));
    // Level 0 draws none, level 1 two lines from x 4 to 16, level 3 six lines from x 4 to 24. They
    // come before the body, which starts at x 18 and so covers the ends of longer ones.
    for (int i = 0; i < speed_level * 2; ++i) // motion lines behind the car
        p.drawLine(4, 50 + i * 6, 4 + 8 + speed_level * 4, 50 + i * 6);
    p.setBrush(QColor(200, 30, 30));
    QPainterPath body;
    body.moveTo(18, 70);
    body.lineTo(18, 55);
    body.lineTo(38, 52);
    body.lineTo(50, 38);
    body.lineTo(78, 38);
    body.lineTo(92, 52);
    body.lineTo(102, 56);
    body.lineTo(102, 70);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(170, 215, 240));
    p.drawRect(54, 42, 20, 10);
    p.setBrush(QColor(30, 30, 30));
    p.drawEllipse(QPointF(36, 72), 9, 9);
    p.drawEllipse(QPointF(84, 72), 9, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 90));
    p.drawRect(0, 84, side, 4);
}

void draw_barrel(QPainter& p, double fill)
{
    const QRectF inside(28, 18, 52, 74);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 110, 220));
    // The water is measured up from the bottom edge at y 92: a fill of 0.5 gives 37 of the 74
    // pixels, so its top lies at y 55. `fill` is a share from 0 to 1; more would rise above the
    // barrel.
    const double height = inside.height() * fill;
    p.drawRect(QRectF(inside.left(), inside.bottom() - height, inside.width(), height));
    p.setPen(QPen(QColor(120, 70, 30), 4));
    // Without a brush the outline leaves the water already painted inside it visible.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(inside, 6, 6);
    for (double y : {36.0, 74.0})
        p.drawLine(QPointF(inside.left(), y), QPointF(inside.right(), y));
}

void draw_lamp(QPainter& p, bool on)
{
    if (on) {
        p.setPen(QPen(QColor(250, 200, 0), 3));
        for (int i = 0; i < 8; ++i) {
            // Each ray starts from the untouched coordinate system; without save and restore the
            // angles would add up to 0, 45, 135 and so on, and the centre would move as well.
            p.save();
            p.translate(53, 40);
            p.rotate(i * 45);
            p.drawLine(30, 0, 42, 0);
            p.restore();
        }
    }
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(on ? QColor(255, 235, 80) : QColor(220, 220, 220));
    p.drawEllipse(QPointF(53, 40), 24, 24);
    p.setBrush(QColor(120, 120, 120));
    p.drawRect(43, 62, 20, 16);
    p.drawLine(47, 82, 59, 82);
    p.drawLine(47, 86, 59, 86);
}

void draw_thermometer(QPainter& p, double level, const QColor& mercury)
{
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(45, 8, 16, 76), 8, 8);
    p.setBrush(mercury);
    p.drawEllipse(QPointF(53, 88), 12, 12);
    p.setPen(Qt::NoPen);
    // Level 0 puts the top of the column at y 80, level 0.5 at y 47, level 1 at y 14. The column
    // runs down to y 88, the centre of the bulb, so that the two join.
    const double top = 80 - 66 * level;
    p.drawRect(QRectF(49, top, 8, 88 - top));
    p.setPen(QPen(Qt::black, 1));
    for (int i = 0; i < 7; ++i)
        p.drawLine(64, 16 + i * 10, 70, 16 + i * 10);
}

// --- Ecology -------------------------------------------------------------

void draw_fish_shape(QPainter& p, QPointF at, double scale, const QColor& colour)
{
    // Moving before scaling keeps `at` in picture pixels, while the fish, 36 units long with its
    // head to the left, grows with `scale`. Save and restore also bring back the caller's pen and
    // brush.
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(colour);
    p.drawEllipse(QPointF(0, 0), 14, 8);
    QPolygonF tail;
    tail << QPointF(12, 0) << QPointF(22, -7) << QPointF(22, 7);
    p.drawPolygon(tail);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(-8, -2), 1.5, 1.5);
    p.restore();
}

void draw_water_background(QPainter& p, const QColor& water)
{
    p.setPen(Qt::NoPen);
    p.setBrush(water);
    p.drawRect(0, 12, side, side - 12);
    p.setPen(QPen(water.darker(130), 2));
    // Qt counts arc angles in sixteenths of a degree: a start and a span of 180 * 16 draw the
    // lower half of each ellipse. Six arcs of 18 pixels reach x 108, past the right edge.
    for (int x = 0; x < side; x += 18)
        p.drawArc(x, 6, 18, 12, 180 * 16, 180 * 16);
}

void draw_fish(QPainter& p, int count)
{
    draw_water_background(p, QColor(180, 220, 250));
    // There are six places, so `count` must be 0 to 6. Fish are placed in this order, so a larger
    // shoal keeps the places of a smaller one.
    const QPointF places[] = {{50, 55}, {30, 35}, {75, 80}, {75, 35}, {28, 80}, {55, 92}};
    for (int i = 0; i < count; ++i)
        draw_fish_shape(p, places[i], 1.0, QColor(250, 150, 40));
}

void draw_algae(QPainter& p, int stems)
{
    draw_water_background(p, QColor(190, 225, 245));
    p.setPen(QPen(QColor(30, 140, 50), 4));
    for (int i = 0; i < stems; ++i) {
        // The stems spread evenly from x 14 to 94: three stand at 14, 54 and 94. The lower bound
        // of 1 keeps a single stem from dividing by zero.
        const double x = 14 + i * (80.0 / std::max(1, stems - 1));
        QPainterPath stem;
        stem.moveTo(x, 104);
        stem.cubicTo(x - 10, 80, x + 10, 60, x, 40 - (i % 2) * 12);
        p.setBrush(Qt::NoBrush);
        p.drawPath(stem);
    }
}

void draw_water(QPainter& p, const QColor& water, bool dead_fish)
{
    draw_water_background(p, water);
    if (dead_fish) {
        p.save();
        // The origin moves to the fish before the turn, so the fish flips around its own middle
        // and floats belly up near the surface. Turned first, it would land outside the picture at
        // (-53, -30).
        p.translate(53, 30);
        p.rotate(180);
        draw_fish_shape(p, QPointF(0, 0), 1.2, QColor(160, 160, 160));
        p.restore();
    } else {
        draw_fish_shape(p, QPointF(53, 60), 1.2, QColor(250, 150, 40));
    }
}

void draw_weather(QPainter& p, bool rain, bool winter)
{
    p.setPen(Qt::NoPen);
    p.setBrush(winter ? QColor(230, 240, 250) : QColor(200, 235, 255));
    p.drawRect(0, 0, side, side);
    if (!rain) {
        p.setBrush(QColor(255, 210, 0));
        p.drawEllipse(QPointF(70, 35), 18, 18);
    }
    p.setBrush(QColor(150, 150, 160));
    p.drawEllipse(QPointF(35, 45), 22, 14);
    p.drawEllipse(QPointF(52, 40), 20, 16);
    if (rain) {
        p.setPen(QPen(winter ? QColor(255, 255, 255) : QColor(40, 90, 220), 2));
        for (int i = 0; i < 6; ++i)
            p.drawLine(22 + i * 10, 64, 18 + i * 10, 76 + (i % 2) * 6);
    }
    // The rain needs a pen, but the ground must have no outline, so the pen is taken away again.
    p.setPen(Qt::NoPen);
    p.setBrush(winter ? QColor(250, 250, 250) : QColor(90, 170, 60));
    p.drawRect(0, 92, side, 15);
}

// Reports a failure and returns it instead of stopping, so that the caller can go on with the next
// entity.
bool save(const Entity& entity, const QString& folder, QTextStream& err)
{
    QDir().mkpath(folder);
    const EntityWrite write = write_entity_file(entity, QDir(folder).filePath(entity.name + QStringLiteral(".mof")));
    if (!write.ok)
        err << entity.name << ": " << write.message << " " << write.detail << "\n";
    return write.ok;
}

bool physics(const QString& out, const Painter& draw, QTextStream& err)
{
    const QString library = QStringLiteral("Physics");
    const QString folder = QDir(out).filePath(library);
    bool ok = true;

    Entity car = base(EntityKind::Simple, library, QStringLiteral("Car"),
        QStringLiteral("A car; its picture shows how fast it goes."),
        draw.draw(QStringLiteral("car"), [](QPainter& p) { draw_car(p, 0); }));
    numeric(car, 0, QStringLiteral("Speed"), DataType::Integer, QStringLiteral("km/h"), 0, 120, 4, QStringLiteral("0"))
        .description
        = QStringLiteral("Speed of the car");
    std::vector<std::pair<int, QString>> car_pictures;
    for (int level = 1; level < 4; ++level)
        car_pictures.emplace_back(
            level, draw.draw(QStringLiteral("car_%1").arg(level), [level](QPainter& p) { draw_car(p, level); }));
    assign(car, car_pictures);
    // `save` stands to the left of `&&` so that it runs even when an earlier entity has failed;
    // the other way round, one failure would skip the files after it.
    ok = save(car, folder, err) && ok;

    Entity barrel = base(EntityKind::Simple, library, QStringLiteral("Barrel"),
        QStringLiteral("A barrel of water; the picture follows the water level."),
        draw.draw(QStringLiteral("barrel"), [](QPainter& p) { draw_barrel(p, 0.5); }));
    numeric(
        barrel, 0, QStringLiteral("Water level"), DataType::Real, QStringLiteral("m"), 0, 1.2, 4, QStringLiteral("0.6"))
        .description
        = QStringLiteral("Height of the water in the barrel");
    std::vector<std::pair<int, QString>> barrel_pictures;
    barrel_pictures.reserve(4);
    // The four fills are 0.05, 0.35, 0.65 and 0.95, so the lowest state still shows a strip of
    // water and the highest stays below the rim.
    for (int level = 0; level < 4; ++level)
        barrel_pictures.emplace_back(level, draw.draw(QStringLiteral("barrel_%1").arg(level), [level](QPainter& p) {
            draw_barrel(p, 0.05 + level * 0.3);
        }));
    assign(barrel, barrel_pictures);
    ok = save(barrel, folder, err) && ok;

    Entity lamp
        = base(EntityKind::Logical, library, QStringLiteral("Lamp"), QStringLiteral("A lamp that is on or off."),
            draw.draw(QStringLiteral("lamp_off"), [](QPainter& p) { draw_lamp(p, false); }));
    {
        Attribute& power = lamp.attributes[0];
        power.name = QStringLiteral("Switch");
        power.description = QStringLiteral("Whether the lamp is switched on");
        // The split makes two states out of the one the attribute starts with, so it has to come
        // before `states[1]` is named.
        power.split_state(0);
        power.states[0].name = QStringLiteral("off");
        power.states[1].name = QStringLiteral("on");
        assign(lamp, {{1, draw.draw(QStringLiteral("lamp_on"), [](QPainter& p) { draw_lamp(p, true); })}});
    }
    ok = save(lamp, folder, err) && ok;

    Entity thermometer = base(EntityKind::Simple, library, QStringLiteral("Thermometer"),
        QStringLiteral("A thermometer; the mercury rises with the temperature."),
        draw.draw(QStringLiteral("thermometer"), [](QPainter& p) { draw_thermometer(p, 0.5, QColor(220, 40, 40)); }));
    numeric(thermometer, 0, QStringLiteral("Temperature"), DataType::Integer, QStringLiteral("°C"), -20, 49, 3,
        QStringLiteral("20"))
        .description
        = QStringLiteral("Temperature of the air");
    // The middle state, index 1, gets no picture of its own here; the entity's picture shows the
    // column at half height.
    assign(thermometer,
        {{0,
             draw.draw(QStringLiteral("thermometer_cold"),
                 [](QPainter& p) { draw_thermometer(p, 0.15, QColor(40, 90, 220)); })},
            {2, draw.draw(QStringLiteral("thermometer_hot"), [](QPainter& p) {
                 draw_thermometer(p, 0.9, QColor(230, 30, 30));
             })}});
    ok = save(thermometer, folder, err) && ok;
    return ok;
}

bool ecology(const QString& out, const Painter& draw, QTextStream& err)
{
    const QString library = QStringLiteral("Ecology");
    const QString folder = QDir(out).filePath(library);
    bool ok = true;

    Entity fish = base(EntityKind::Simple, library, QStringLiteral("Fish"), QStringLiteral("Fish living in a lake."),
        draw.draw(QStringLiteral("fish"), [](QPainter& p) { draw_fish(p, 2); }));
    numeric(fish, 0, QStringLiteral("Population"), DataType::Integer, QStringLiteral("fish"), 0, 299, 3,
        QStringLiteral("100"))
        .description
        = QStringLiteral("Number of fish in the lake");
    assign(fish,
        {{0, draw.draw(QStringLiteral("fish_few"), [](QPainter& p) { draw_fish(p, 1); })},
            {2, draw.draw(QStringLiteral("fish_many"), [](QPainter& p) { draw_fish(p, 6); })}});
    ok = save(fish, folder, err) && ok;

    Entity algae = base(EntityKind::Simple, library, QStringLiteral("Algae"),
        QStringLiteral("Algae that grow when the water is rich in nutrients."),
        draw.draw(QStringLiteral("algae"), [](QPainter& p) { draw_algae(p, 3); }));
    numeric(algae, 0, QStringLiteral("Cover"), DataType::Integer, QStringLiteral("%"), 0, 99, 2, QStringLiteral("10"))
        .description
        = QStringLiteral("Share of the lake covered by algae");
    assign(algae,
        {{0, draw.draw(QStringLiteral("algae_few"), [](QPainter& p) { draw_algae(p, 2); })},
            {1, draw.draw(QStringLiteral("algae_many"), [](QPainter& p) { draw_algae(p, 8); })}});
    ok = save(algae, folder, err) && ok;

    Entity water = base(EntityKind::Simple, library, QStringLiteral("Water"),
        QStringLiteral("Lake water; polluted water with little oxygen kills the fish."),
        draw.draw(QStringLiteral("water"), [](QPainter& p) { draw_water(p, QColor(150, 200, 240), false); }));
    numeric(water, 0, QStringLiteral("Pollution"), DataType::Real, QStringLiteral("mg/l"), 0, 9, 3, QStringLiteral("1"))
        .description
        = QStringLiteral("Pollutants dissolved in the water");
    // Index 1 makes `numeric` append a second attribute. It has to come after Pollution, since the
    // numbering of the groups below follows this order.
    numeric(water, 1, QStringLiteral("Oxygen"), DataType::Real, QStringLiteral("mg/l"), 0, 14, 2, QStringLiteral("9"))
        .description
        = QStringLiteral("Dissolved oxygen");
    // Groups: {Pollution} 0..2, {Oxygen} 3..4, {Pollution, Oxygen} 5..10
    // (pollution varying fastest); little oxygen makes the water look worse.
    const QString clear
        = draw.draw(QStringLiteral("water_clear"), [](QPainter& p) { draw_water(p, QColor(120, 190, 250), false); });
    const QString cloudy
        = draw.draw(QStringLiteral("water_cloudy"), [](QPainter& p) { draw_water(p, QColor(150, 170, 160), false); });
    const QString murky
        = draw.draw(QStringLiteral("water_murky"), [](QPainter& p) { draw_water(p, QColor(120, 130, 90), false); });
    const QString dead
        = draw.draw(QStringLiteral("water_dead"), [](QPainter& p) { draw_water(p, QColor(110, 110, 80), true); });
    // In the pair group the index is 5 + pollution + 3 * oxygen, with both states counted from 0.
    // The most polluted state with little oxygen is 5 + 2 + 0 = 7 and gets the dead fish; with
    // much oxygen it is 10 and only murky. Indices 3 and 4, oxygen alone, get no picture.
    assign(water,
        {{0, clear}, {1, cloudy}, {2, murky}, {5, cloudy}, {6, murky}, {7, dead}, {8, clear}, {9, cloudy},
            {10, murky}});
    ok = save(water, folder, err) && ok;

    Entity weather = base(EntityKind::Logical, library, QStringLiteral("Weather"),
        QStringLiteral("Weather over the lake, with the chance of rain."),
        draw.draw(QStringLiteral("weather"), [](QPainter& p) { draw_weather(p, false, false); }));
    {
        Attribute& sky = weather.attributes[0];
        sky.name = QStringLiteral("Sky");
        sky.type = DataType::Eventual;
        sky.description = QStringLiteral("Chance of each kind of sky");
        // The two chances add up to 1. Both values together count as a single state in the
        // numbering below, which is why Sky with Season gives two combinations and not four.
        sky.eventual_values = {{0x00C8FF, QStringLiteral("sunny"), QStringLiteral("0.6")},
            {0xA0A0A0, QStringLiteral("rainy"), QStringLiteral("0.4")}};
        // Adding an attribute may move those already in the list, so `sky` is filled completely
        // before this and not used after it.
        Attribute& season = weather.add_property(QStringLiteral("Attribute "));
        season.name = QStringLiteral("Season");
        season.split_state(0);
        season.states[0].name = QStringLiteral("summer");
        season.states[1].name = QStringLiteral("winter");
        // Groups: {Sky} 0, {Season} 1..2, {Sky, Season} 3..4.
        assign(weather,
            {{2, draw.draw(QStringLiteral("weather_winter"), [](QPainter& p) { draw_weather(p, false, true); })},
                {3, draw.draw(QStringLiteral("weather_rain"), [](QPainter& p) { draw_weather(p, true, false); })},
                {4, draw.draw(QStringLiteral("weather_snow"), [](QPainter& p) { draw_weather(p, true, true); })}});
    }
    ok = save(weather, folder, err) && ok;
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt picks its platform plugin when the application object is made, so the variable must be
    // set before that; the offscreen one needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (app.arguments().size() != 2) {
        err << "usage: make_sample_libraries OUTPUT_FOLDER\n";
        return 2;
    }
    // The folder and its BMP files are deleted when this object goes out of scope at the end of
    // `main`, so it outlives the saving of all entities that name pictures by path.
    QTemporaryDir pictures;
    if (!pictures.isValid()) {
        err << "cannot create a temporary folder\n";
        return 1;
    }
    const QString out = app.arguments().at(1);
    const Painter draw(pictures.path());
    // A single `&` evaluates both sides, so one library is still written when the other fails. The
    // language does not fix which side runs first; the two calls share only the painter, the
    // output folder and the error stream.
    const bool ok = physics(out, draw, err) & ecology(out, draw, err);
    return ok ? 0 : 1;
}
