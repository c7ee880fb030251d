// make_curriculum_libraries MANIFEST OUTPUT_FOLDER [PREVIEW.png]
//
// Renders the state pictures of the curriculum libraries from the drawings
// of two Debian packages (fonts-noto-color-emoji, openclipart-svg) as the
// manifest describes them, writes each entity with the editor's own entity
// writer into OUTPUT_FOLDER/<library>/<entity>.mof, and writes
// OUTPUT_FOLDER/CREDITS.txt: source, author and licence of every picture of
// every library in the folder. The output is committed under data/libraries;
// `cmake --build --preset release --target regenerate_curriculum_libraries`
// writes it again after a change of the manifest.

#include "entities/stable_guid.h"
#include "state_picture.h"

#include "entities/combinations.h"
#include "entities/entity.h"
#include "entities/entity_files.h"
#include "entities/mof_document.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>

#include <map>
#include <set>
#include <stdexcept>

namespace curriculum {
namespace {

using namespace formwright;

// Fixed install locations of the two packages; "clipart" paths in the manifest are relative to
// clipart_root.
const QString emoji_font = QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
const QString clipart_root = QStringLiteral("/usr/share/openclipart/svg");

// Ends the whole run: main() catches the exception, prints the text and returns 1. Unwinding also
// removes the temporary picture folder.
[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

// A fixed GUID per entity, so that regenerating gives the same files.
QString stable_guid(const QString& library, const QString& name)
{
    // Changing this namespace, a library name or an entity name changes the input of the GUID, so
    // the entity would no longer keep its identity after a regeneration.
    static const QUuid space(QStringLiteral("{2b7e51a0-93c4-4f0e-8d61-5a9c0f3e7d24}"));
    return tessary::stable_guid(space, library, name);
}

// One line of CREDITS.txt. For a picture with a badge, source, author and licence each hold two
// parts joined by " + ", in the same order.
struct Credit {
    QString library, entity, picture, source, author, licence;
};

// Every picture drawn, one row per entity, to look at after a change.
struct Preview {
    // Rows may differ in length, as entities differ in their number of states; save() sizes the
    // sheet by the longest.
    std::vector<std::vector<QImage>> rows;
    void add(bool new_entity, const QImage& image)
    {
        if (new_entity || rows.empty())
            rows.emplace_back();
        rows.back().push_back(image);
    }
    bool save(const QString& path) const
    {
        std::size_t widest = 1;
        for (const auto& row : rows)
            widest = std::max(widest, row.size());
        // The 4 extra pixels leave a 2-pixel grey border on each side of a picture, hence the + 2
        // in the drawing positions.
        const int step = picture_side + 4;
        QImage sheet(static_cast<int>(widest) * step, static_cast<int>(rows.size()) * step, QImage::Format_RGB888);
        sheet.fill(QColor(120, 120, 120));
        QPainter painter(&sheet);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                painter.drawImage(static_cast<int>(c) * step + 2, static_cast<int>(r) * step + 2, rows[r][c]);
        painter.end();
        return sheet.save(path);
    }
};

// Base name of an entity's bitmaps: "Red Ball" becomes "red_ball", and its state pictures
// "red_ball_1", "red_ball_2" and so on.
QString file_stem(const QString& name)
{
    QString stem = name.toLower();
    stem.replace(QLatin1Char(' '), QLatin1Char('_'));
    return stem;
}

// Turns one manifest entry into an Entity whose pictures are bitmaps in picture_folder. Credits
// and preview images are appended to the caller's collections as each picture is rendered. The
// sources, credits and preview are held by reference and must outlive the builder.
class EntityBuilder {
public:
    EntityBuilder(const Sources& sources, const QString& picture_folder, std::vector<Credit>& credits, Preview& preview)
        : sources_(sources)
        , folder_(picture_folder)
        , credits_(credits)
        , preview_(preview)
    {
    }

    // The order matters: the entity's own picture comes first and opens its preview row, the
    // attributes must exist before their states can be counted, and the state pictures must exist
    // before they are assigned to combinations.
    Entity build(const QString& library, const QJsonObject& json)
    {
        const QString name = json.value(QLatin1String("name")).toString();
        const bool logical = json.value(QLatin1String("kind")).toString() == QLatin1String("logical");
        Entity entity = logical ? Entity::new_logical(QStringLiteral("Attribute "))
                                : Entity::new_simple(QStringLiteral("Attribute "));
        // Replaces whatever GUID the new entity came with, so that a second run writes the same
        // one.
        entity.guid = stable_guid(library, name);
        entity.name = name;
        entity.description = json.value(QLatin1String("description")).toString();
        // The look of the entity's own picture also serves as the base of each state's look, so a
        // state in the manifest lists just what differs.
        const PictureLook base = PictureLook::from_json(json.value(QLatin1String("picture")).toObject(), {});
        entity.picture_path = render(library, name, file_stem(name), base);

        const QJsonArray attributes = json.value(QLatin1String("attributes")).toArray();
        for (int k = 0; k < attributes.size(); ++k)
            add_attribute(entity, k, attributes.at(k).toObject());

        // Zero-based position of the attribute whose states choose the picture; the first one if
        // the manifest says nothing.
        const int follows = json.value(QLatin1String("follows")).toInt(0);
        const QJsonArray states = json.value(QLatin1String("states")).toArray();
        // Taken after the loop that adds attributes, since adding one could move the others and
        // leave this reference dangling.
        const auto& followed = entity.attributes.at(static_cast<std::size_t>(follows));
        // Pictures are matched to states by position, so a followed attribute with three states
        // needs exactly three entries here.
        if (static_cast<std::size_t>(states.size()) != followed.states.size())
            fail(name + QStringLiteral(": one picture per state of ") + followed.name);
        std::vector<QString> pictures;
        for (int s = 0; s < states.size(); ++s) {
            // Derived from base and not from the previous state, so reordering the states does not
            // change how each one looks.
            const PictureLook look = PictureLook::from_json(states.at(s).toObject(), base);
            pictures.push_back(render(library, name, file_stem(name) + QStringLiteral("_%1").arg(s + 1), look));
        }
        assign_by_state(entity, follows, pictures);
        return entity;
    }

private:
    // Draws one picture, saves it as a bitmap, and records it in the preview and the credits. The
    // returned path lies in the temporary folder, so it is good only until generate() ends.
    QString render(const QString& library, const QString& entity, const QString& stem, const PictureLook& look)
    {
        QString error;
        const std::optional<QImage> image = render_picture(look, sources_, error);
        if (!image)
            fail(entity + QStringLiteral(": ") + error);
        const QString picture = stem + QStringLiteral(".bmp");
        const QString path = QDir(folder_).filePath(picture);
        if (!image->save(path, "BMP"))
            fail(QStringLiteral("cannot write ") + path);
        // Only the entity's own picture has the bare stem; state pictures carry a number after it
        // and so stay on the same preview row.
        preview_.add(stem == file_stem(entity), *image);
        Credit credit{library, entity, picture, {}, {}, {}};
        // The main drawing is credited first and the badge, if there is one, second, because each
        // may come from a different source.
        std::vector<Drawing> drawings{look.drawing};
        if (!look.badge.emoji.isEmpty() || !look.badge.clipart.isEmpty())
            drawings.push_back(look.badge);
        for (const Drawing& drawing : drawings) {
            // Worked out before source grows, then used for all three fields: empty for the first
            // drawing, " + " for the second. Moving it below the next line would put a joiner in
            // front of the first author.
            const QString joiner = credit.source.isEmpty() ? QString() : QStringLiteral(" + ");
            credit.source += joiner + describe_drawing(drawing);
            if (!drawing.emoji.isEmpty()) {
                credit.author += joiner + QStringLiteral("Google Inc. (Noto Emoji)");
                credit.licence += joiner + QStringLiteral("SIL Open Font License 1.1");
            } else {
                // The author comes from the metadata inside the SVG; a file that names none is
                // credited to the library as a whole.
                const QString author = clipart_author(QDir(sources_.clipart_folder).filePath(drawing.clipart));
                credit.author += joiner + (author.isEmpty() ? QStringLiteral("Open Clip Art Library") : author);
                credit.licence += joiner + QStringLiteral("public domain (Creative Commons dedication)");
            }
        }
        credits_.push_back(credit);
        return path;
    }

    // Fills attribute k from the manifest. Calls must come with k rising from 0, because each call
    // after the first appends one attribute and then expects to find it at index k.
    static void add_attribute(Entity& entity, int k, const QJsonObject& json)
    {
        // A new entity already has its first attribute, so nothing is added for k == 0.
        if (k > 0)
            entity.add_property(QStringLiteral("Attribute "));
        // Looked up after add_property(), which may move the attributes in memory.
        Attribute& attribute = entity.attributes[static_cast<std::size_t>(k)];
        attribute.name = json.value(QLatin1String("name")).toString();
        attribute.description = json.value(QLatin1String("description")).toString();
        if (entity.is_logical()) {
            const QJsonArray eventual = json.value(QLatin1String("eventual")).toArray();
            // A non-empty "eventual" list wins: the attribute becomes Eventual and "values" is not
            // read.
            if (!eventual.isEmpty()) {
                attribute.type = DataType::Eventual;
                // Drops any values the attribute started with, so that just those of the manifest
                // remain.
                attribute.eventual_values.clear();
                for (const QJsonValue value : eventual) {
                    const QJsonArray v = value.toArray();
                    // The manifest lists the colour second, but it is stored first. The mask
                    // clears the alpha byte that rgb() sets: "#ff0000" gives 0xFFFF0000, stored as
                    // 0xFF0000.
                    attribute.eventual_values.push_back(
                        {QColor(v.at(1).toString()).rgb() & 0xFFFFFFu, v.at(0).toString(), v.at(2).toString()});
                }
                return;
            }
            const QJsonArray values = json.value(QLatin1String("values")).toArray();
            // Starts at 1 because the attribute begins with one state: three values need two
            // splits. It does not matter which state is split, as the next loop names them all by
            // position.
            for (int i = 1; i < values.size(); ++i)
                attribute.split_state(0);
            for (int i = 0; i < values.size(); ++i)
                attribute.states[static_cast<std::size_t>(i)].name = values.at(i).toString();
            return;
        }
        // Any type other than "real", including a missing one, makes an Integer attribute.
        const bool real = json.value(QLatin1String("type")).toString() == QLatin1String("real");
        attribute.type = real ? DataType::Real : DataType::Integer;
        attribute.unit = json.value(QLatin1String("unit")).toString();
        // Both limits must be JSON numbers; a missing or quoted one reads as 0.
        const double minimum = json.value(QLatin1String("min")).toDouble();
        const double maximum = json.value(QLatin1String("max")).toDouble();
        attribute.minimum = QString::number(minimum);
        attribute.maximum = QString::number(maximum);
        // Unlike the limits, this must be a quoted string in the manifest; a bare number would
        // read as empty text.
        attribute.initial = json.value(QLatin1String("initial")).toString();
        // For numeric attributes "states" is a count, 1 if absent, and the range from minimum to
        // maximum is divided into that many states. A refused division stops the run instead of
        // leaving an attribute whose states do not match its pictures.
        if (entity.repartition_states(k, json.value(QLatin1String("states")).toInt(1), minimum, maximum)
            != EditResult::Done)
            fail(entity.name + QStringLiteral(": cannot divide ") + attribute.name);
    }

    // Every combination that includes a state of the followed attribute
    // shows that state's picture, whatever the other attributes are.
    static void assign_by_state(Entity& entity, int follows, const std::vector<QString>& pictures)
    {
        // The fixed seed, started again for each entity, gives the same state colours on every
        // run, so regenerating does not change files for no reason. Adding an entity does not
        // shift the colours of the others.
        QRandomGenerator random(42);
        std::optional<Combinations> combinations = build_combinations(entity);
        if (!combinations)
            fail(entity.name + QStringLiteral(": too many combinations"));
        const int total = combinations->total();
        for (int i = 0; i < total; ++i) {
            const Combination* combination = combinations->at(i);
            for (const Coordinate& coordinate : combination->coordinates) {
                // Coordinates count from 1 while follows counts from 0: follows 0 matches
                // attribute_id 1. In the same way state_index 2 takes pictures[1].
                if (coordinate.attribute_id != follows + 1)
                    continue;
                const QString& picture = pictures.at(static_cast<std::size_t>(coordinate.state_index - 1));
                // A colour is drawn only when a picture is assigned, so combinations without the
                // followed attribute do not advance the sequence.
                assign_picture(entity, *combinations, i, picture, random_state_colour(random));
            }
        }
    }

    const Sources& sources_;
    QString folder_;
    std::vector<Credit>& credits_;
    Preview& preview_;
};

// Pictures of libraries the manifest does not describe (drawn by the
// project's own sample generator).
void credit_own_drawings(const QString& out, const std::set<QString>& described, std::vector<Credit>& credits)
{
    const QDir root(out);
    for (const QString& library : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Libraries from the manifest already have credits from render(); listing them here too
        // would give each of their pictures two lines.
        if (described.count(library))
            continue;
        const QDir folder(root.filePath(library));
        // Sorted by name, as the folders are, to keep the order of CREDITS.txt the same between
        // runs.
        for (const QString& file : folder.entryList({QStringLiteral("*.mof")}, QDir::Files, QDir::Name)) {
            const MofParse read = read_mof_file(folder.filePath(file));
            if (!read.ok())
                fail(file + QStringLiteral(": unreadable"));
            // A set, because many combinations can share one picture and each picture should get
            // one line per entity.
            std::set<QString> pictures{read.document.picture_name};
            for (const MofCombination& combination : read.document.combinations)
                pictures.insert(combination.picture_name);
            for (const QString& picture : pictures)
                credits.push_back({library, read.document.name, picture,
                    QStringLiteral("drawn by editor/tools/make_sample_libraries"), QStringLiteral("Tessary developers"),
                    QStringLiteral("as Tessary")});
        }
    }
}

void write_credits(const QString& path, const std::vector<Credit>& credits)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot write ") + path);
    // Declared after the file, so it is destroyed first and flushes its buffer while the file is
    // still open.
    QTextStream out(&file);
    out << "Pictures of the entity libraries: where each comes from.\n"
           "Written by make_curriculum_libraries; one line per picture, fields separated by tabs.\n"
           "The Noto Emoji font is Copyright 2013-2017 Google Inc., licensed under the SIL Open Font\n"
           "License 1.1 (https://openfontlicense.org); Open Clip Art drawings are dedicated to the\n"
           "public domain.\n\n";
    out << "library\tentity\tpicture\tsource\tauthor\tlicence\n";
    for (const Credit& c : credits)
        out << c.library << '\t' << c.entity << '\t' << c.picture << '\t' << c.source << '\t' << c.author << '\t'
            << c.licence << '\n';
}

// Runs the whole job: reads the manifest, loads the emoji font, rebuilds each described library,
// then writes the credits and the optional preview. A failure part way leaves the libraries
// written so far in place, with CREDITS.txt not yet updated.
void generate(const QString& manifest_path, const QString& out, const QString& preview_path)
{
    Preview preview;
    QFile manifest(manifest_path);
    if (!manifest.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read ") + manifest_path);
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(manifest.readAll(), &parse);
    if (document.isNull())
        fail(manifest_path + QStringLiteral(": ") + parse.errorString());

    // Needs the QGuiApplication that main() creates. The family name is taken from the loaded
    // file, so the drawing code does not depend on how the font names itself.
    const int font = QFontDatabase::addApplicationFont(emoji_font);
    if (font < 0)
        fail(QStringLiteral("cannot load ") + emoji_font + QStringLiteral(" (install fonts-noto-color-emoji)"));
    const Sources sources{QFontDatabase::applicationFontFamilies(font).value(0), clipart_root};

    // Holds the bitmaps only while this function runs. The entities refer to them by path, so each
    // must be written to its .mof file before the folder is removed on return.
    QTemporaryDir pictures;
    if (!pictures.isValid())
        fail(QStringLiteral("cannot create a temporary folder"));
    std::vector<Credit> credits;
    std::set<QString> described;
    for (const QJsonValue value : document.object().value(QLatin1String("libraries")).toArray()) {
        const QJsonObject library = value.toObject();
        const QString name = library.value(QLatin1String("name")).toString();
        described.insert(name);
        const QString folder = QDir(out).filePath(name);
        // The library is rebuilt from nothing, so an entity taken out of the manifest leaves no
        // old file behind. Anything added to this folder by hand is lost as well.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString picture_folder = QDir(pictures.path()).filePath(name);
        QDir().mkpath(picture_folder);
        EntityBuilder builder(sources, picture_folder, credits, preview);
        for (const QJsonValue entity_json : library.value(QLatin1String("entities")).toArray()) {
            const Entity entity = builder.build(name, entity_json.toObject());
            const EntityWrite write
                = write_entity_file(entity, QDir(folder).filePath(entity.name + QStringLiteral(".mof")));
            if (!write.ok)
                fail(entity.name + QStringLiteral(": ") + write.message + QLatin1Char(' ') + write.detail);
        }
    }
    // Collected in a list of their own so that these libraries come first in CREDITS.txt, ahead of
    // the credits gathered while rendering.
    std::vector<Credit> own;
    credit_own_drawings(out, described, own);
    own.insert(own.end(), credits.begin(), credits.end());
    write_credits(QDir(out).filePath(QStringLiteral("CREDITS.txt")), own);
    if (!preview_path.isEmpty() && !preview.save(preview_path))
        fail(QStringLiteral("cannot write ") + preview_path);
}

} // namespace
} // namespace curriculum

int main(int argc, char* argv[])
{
    // Must be set before QGuiApplication is constructed, which is when Qt picks its platform
    // plugin. With "offscreen" the tool runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments();
    // The program name counts as an argument: 3 means no preview, 4 means a preview path was
    // given.
    if (arguments.size() != 3 && arguments.size() != 4) {
        err << "usage: make_curriculum_libraries MANIFEST OUTPUT_FOLDER [PREVIEW.png]\n";
        return 2;
    }
    try {
        // value(3) gives an empty string when there is no fourth argument, which generate() takes
        // as no preview.
        curriculum::generate(arguments.at(1), arguments.at(2), arguments.value(3));
    } catch (const std::exception& e) {
        err << "make_curriculum_libraries: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
