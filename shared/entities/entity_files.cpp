/*
 * Converts entities to and from the document form of the entity files, and writes and reads those
 * files. Writing loads the pictures, turns the entity into a MofDocument and hands that to
 * write_mof_file. Reading sends .xml paths to the XML reader; for other paths it takes a stream
 * from a compound file, parses it, stores the pictures in a folder named after the GUID and
 * rebuilds the entity. Combination pictures are matched by position, so both directions depend on
 * build_combinations producing the same order. Pictures pass through a loader and a store given as
 * functions, which keeps the conversion apart from where they are kept.
 */
#include "entities/entity_files.h"

#include "entities/combinations.h"
#include "entities/safe_names.h"
#include "platform/atomic_file.h"
#include "platform/compound_file.h"
#include "platform/number_format.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace formwright {

namespace {

// A Simple entity is written as INTEGER even if its attributes are real; the type of each
// attribute is recorded separately.
QString kind_text(EntityKind kind)
{
    switch (kind) {
    case EntityKind::Logical:
        return QStringLiteral("LOGIC");
    case EntityKind::Simple:
        return QStringLiteral("INTEGER");
    case EntityKind::Plain:
        break;
    }
    return QStringLiteral("OBJECT");
}

// The types the file can hold depend on the kind: a logical entity has EVENTUAL or else DISCRETE,
// others DOUBLE or else INTEGER.
QString attribute_type_text(const Entity& entity, const Attribute& attribute)
{
    if (entity.is_logical())
        return attribute.type == DataType::Eventual ? QStringLiteral("EVENTUAL") : QStringLiteral("DISCRETE");
    return attribute.type == DataType::Real ? QStringLiteral("DOUBLE") : QStringLiteral("INTEGER");
}

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values beyond the range are
// clamped, 3e9 giving 2147483647, and NaN or infinity gives 0.
std::int32_t to_int32(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::nearbyint(value); // ties to even
    // The limits are tested before the cast because converting an out-of-range double to an
    // integer is undefined behaviour.
    if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

double text_number(const QString& text)
{
    return tessary::parse_leading_number(text.toStdString());
}

QString number_text(double value, int digits)
{
    return QString::fromStdString(tessary::general_number_text(value, digits));
}

// Numbers typed under a comma locale are stored with a point, as the XML
// form stores them, so that files do not depend on the writer's locale.
QString with_point(QString typed)
{
    // Only the first comma is replaced: "1,5" becomes "1.5", and text without a comma is
    // unchanged.
    const qsizetype comma = typed.indexOf(QLatin1Char(','));
    if (comma >= 0)
        typed[comma] = QLatin1Char('.');
    return typed;
}

// An unfilled placeholder ("[...]") is not a description.
QString stored_description(const QString& description)
{
    // Both brackets must occur for the text to be dropped; with just one of them it is kept.
    return description.contains(QLatin1Char('[')) && description.contains(QLatin1Char(']')) ? QString() : description;
}

EntityRead failed_read(const QString& message, const QString& detail)
{
    EntityRead result;
    result.message = message;
    result.detail = detail;
    return result;
}

} // namespace

// A file that cannot be opened gives nullopt, which is distinct from an empty file and makes the
// whole conversion fail.
PictureLoader file_picture_loader()
{
    return [](const QString& path) -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    };
}

// On failure nullopt is returned and, if the pointer is not null, `error` receives the reason. No
// partial document is handed out.
std::optional<MofDocument> document_from_entity(const Entity& entity, const PictureLoader& load, QString* error)
{
    // Bytes by path, so a picture shared by many combinations is loaded once per document.
    std::map<QString, QByteArray> loaded;
    const auto picture = [&](const QString& path) -> std::optional<QByteArray> {
        // Having no picture is not an error: an empty path yields empty bytes without calling the
        // loader.
        if (path.isEmpty())
            return QByteArray();
        if (auto found = loaded.find(path); found != loaded.end())
            return found->second;
        std::optional<QByteArray> bytes = load(path);
        if (!bytes) {
            if (error)
                *error = QStringLiteral("cannot read the picture %1").arg(path);
            return std::nullopt;
        }
        loaded.emplace(path, *bytes);
        return bytes;
    };

    MofDocument document;
    document.kind = kind_text(entity.kind);
    document.guid = entity.guid;
    document.name = entity.name;
    document.description = stored_description(entity.description);
    document.picture_name = QFileInfo(entity.picture_path).fileName();
    // Loaded for each kind of entity, since it also fills in for combinations that have no picture
    // of their own.
    const std::optional<QByteArray> own_picture = picture(entity.picture_path);
    if (!own_picture)
        return std::nullopt;
    document.picture = *own_picture;
    if (!entity.has_attributes())
        return document;

    for (std::size_t k = 0; k < entity.attributes.size(); ++k) {
        const Attribute& attribute = entity.attributes[k];
        MofAttribute record;
        record.type = attribute_type_text(entity, attribute);
        record.name = attribute.name;
        // Ids are the 1-based position of the attribute; entity_from_document warns when they are
        // out of step.
        record.id = static_cast<std::int32_t>(k + 1);
        record.description = attribute.description;
        // The limits are stored both as text and as rounded integers; on reading, stores_integers
        // decides which of the two is used.
        record.minimum = with_point(attribute.minimum);
        record.maximum = with_point(attribute.maximum);
        record.int_minimum = to_int32(text_number(attribute.minimum));
        record.int_maximum = to_int32(text_number(attribute.maximum));
        record.initial = with_point(attribute.initial);
        record.unit = attribute.unit;
        const auto one_range = std::vector<MofRange>{MofRange{}};
        if (entity.is_logical() && attribute.type == DataType::Eventual) {
            for (std::size_t j = 0; j < attribute.eventual_values.size(); ++j) {
                const EventualValue& value = attribute.eventual_values[j];
                // The colour is stored as decimal text, for example "16744576" for the default,
                // and is parsed back from that on reading.
                record.entries.push_back({static_cast<std::int32_t>(j + 1), 0, 0, {}, {}, QString::number(value.colour),
                    value.name, value.value, one_range});
            }
        } else if (entity.is_logical()) {
            // For a discrete attribute just the state names carry information; colour and value
            // are fixed fillers that the reader does not use here.
            for (std::size_t j = 0; j < attribute.states.size(); ++j) {
                record.entries.push_back({static_cast<std::int32_t>(j + 1), 0, 0, {}, {}, QStringLiteral("NONE"),
                    attribute.states[j].name, QStringLiteral("0.0"), one_range});
            }
        } else {
            // Bounds are stored in both forms, so a real bound of 0.5 is 0 as an integer but keeps
            // its fraction as text. State names are not written for this kind of entity.
            for (std::size_t j = 0; j < attribute.states.size(); ++j) {
                const AttributeState& state = attribute.states[j];
                MofEntry entry;
                entry.index = static_cast<std::int32_t>(j + 1);
                entry.int_start = to_int32(state.start);
                entry.int_end = to_int32(state.end);
                entry.start = number_text(state.start, 15);
                entry.end = number_text(state.end, 15);
                record.entries.push_back(std::move(entry));
            }
        }
        document.attributes.push_back(std::move(record));
    }

    std::optional<Combinations> combinations = build_combinations(entity);
    if (!combinations) {
        if (error)
            *error = QStringLiteral("the entity has too many combinations of states");
        return std::nullopt;
    }
    // Without this step no combination would count as assigned and each record would get the
    // entity's own picture.
    attach_all_entity_states(*combinations, entity);
    document.combination_count = combinations->total();
    // The order of the records is the only link between a picture and its combination when the
    // file is read, so it must not be changed here alone. For two attributes, the first
    // attribute's state varies fastest: (1, 1), (2, 1), and so on.
    for (const CombinationGroup& group : combinations->groups) {
        for (const Combination& combination : group.combinations) {
            MofCombination record;
            for (const Coordinate& coordinate : combination.coordinates)
                record.coordinates.push_back({coordinate.attribute_id, coordinate.state_index});
            // An entity state with an empty path counts as having no picture, so its combinations
            // also fall back to the entity's picture below.
            if (combination.assigned && !combination.picture_path.isEmpty()) {
                record.picture_name = QFileInfo(combination.picture_path).fileName();
                const std::optional<QByteArray> bytes = picture(combination.picture_path);
                // One unreadable picture stops the whole conversion; the lambda has already set
                // the error text.
                if (!bytes)
                    return std::nullopt;
                record.picture = *bytes;
            } else {
                record.picture_name = document.picture_name;
                record.picture = document.picture;
            }
            document.combinations.push_back(std::move(record));
        }
    }
    return document;
}

// Make a new store for each read, because the record of used names lives as long as the returned
// function and its copies, which share it.
PictureStore extracting_picture_store(const QString& folder)
{
    // Per read: which bytes went under which name, so that one picture used
    // by many combinations is written once and a different picture under a
    // name already used does not overwrite the first.
    auto written = std::make_shared<std::map<QString, QByteArray>>();
    return [folder, written](const QString& name, const QByteArray& bytes) -> std::optional<QString> {
        if (!QDir().mkpath(folder))
            return std::nullopt;
        // The map keeps a SHA-256 digest for each name instead of the bytes, so large pictures are
        // not held in memory for the comparison.
        const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        QString chosen = name;
        // Stops at a name that is unused or already holds the same bytes. A second, different
        // "a.png" becomes "a~2.png" and a third "a~3.png".
        for (int n = 2; written->count(chosen) && written->at(chosen) != digest; ++n) {
            const QFileInfo info(name);
            const QString suffix = info.completeSuffix();
            // Built from the original name each time, so numbers do not pile up. The number goes
            // before the first dot: "a.b.png" becomes "a~2.b.png".
            chosen = info.baseName() + QStringLiteral("~%1").arg(n)
                + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        }
        // The name comes from the file being read, so it is resolved against the folder first, and
        // a refusal means nothing is written.
        const std::optional<QString> path = confined_path(folder, chosen);
        if (!path)
            return std::nullopt;
        if (!written->count(chosen)) {
            if (!tessary::write_file_atomically(*path, bytes))
                return std::nullopt;
            // Recorded after the write has succeeded, so a failed picture is not taken for one
            // already stored.
            written->emplace(chosen, digest);
        }
        return path;
    };
}

// Kind, version and GUID are checked before any picture is stored. Later failures return no
// entity, but pictures stored by then stay where they are.
EntityRead entity_from_document(const MofDocument& document, const PictureStore& store, QRandomGenerator& random)
{
    using namespace entity_file_messages;
    const auto damaged = [](const QString& detail) { return failed_read(read_errors, detail); };

    Entity entity;
    // The factories for logical and simple entities already add one attribute, which the first
    // record then fills. The GUID they generate is replaced by the document's.
    if (document.is_logical())
        entity = Entity::new_logical(QString());
    else if (document.is_plain())
        entity = Entity::new_plain();
    else if (document.kind == QLatin1String("INTEGER") || document.kind == QLatin1String("DOUBLE"))
        entity = Entity::new_simple(QString());
    else
        return failed_read(not_accepted, QStringLiteral("kind %1").arg(document.kind.left(40)));
    if (document.version != QLatin1String(mof_version))
        return failed_read(old_version, QStringLiteral("version %1").arg(document.version.left(40)));
    if (!is_valid_guid(document.guid))
        return damaged(QStringLiteral("not a GUID"));
    entity.guid = document.guid;
    entity.name = document.name;
    entity.description = document.description;
    // A document without a picture name leaves the path empty, matching what the writer produces
    // for an entity without a picture.
    if (!document.picture_name.isEmpty()) {
        const std::optional<QString> path = store(document.picture_name, document.picture);
        if (!path)
            return damaged(QStringLiteral("picture name refused"));
        entity.picture_path = *path;
    }

    EntityRead result;
    if (!document.is_plain()) {
        if (document.attributes.empty())
            return damaged(QStringLiteral("no attributes"));
        for (std::size_t k = 0; k < document.attributes.size(); ++k) {
            const MofAttribute& record = document.attributes[k];
            // The first attribute came with the entity. The reference below is taken after this
            // call because growing the vector can move the attributes.
            if (k > 0)
                entity.add_property(QString());
            Attribute& attribute = entity.attributes[k];
            // An unrecognised type leaves the default in place: Integer for a simple entity,
            // Discrete for a logical one.
            if (record.type == QLatin1String("INTEGER"))
                attribute.type = DataType::Integer;
            else if (record.type == QLatin1String("DOUBLE"))
                attribute.type = DataType::Real;
            else if (record.type == QLatin1String("EVENTUAL"))
                attribute.type = DataType::Eventual;
            else if (record.type == QLatin1String("DISCRETE"))
                attribute.type = DataType::Discrete;
            attribute.name = record.name;
            // A wrong id does not stop the read, since attributes are taken by position. The
            // warning is added once, however many ids are off.
            if (record.id != static_cast<std::int32_t>(k + 1) && !result.warnings.contains(id_out_of_sequence))
                result.warnings.append(id_out_of_sequence);
            attribute.description = record.description;
            const bool integers = document.stores_integers(record);
            // Logical attributes keep the limits, initial value and unit they were constructed
            // with.
            if (!entity.is_logical()) {
                attribute.minimum = integers ? QString::number(record.int_minimum) : record.minimum;
                attribute.maximum = integers ? QString::number(record.int_maximum) : record.maximum;
                attribute.initial = record.initial;
                attribute.unit = record.unit;
            }
            if (entity.is_logical() && attribute.type == DataType::Eventual) {
                // Removes the default value that add_property put in. If the document has no
                // entries, a default is put back below, so the list does not end up empty.
                attribute.eventual_values.clear();
                for (const MofEntry& entry : record.entries) {
                    // Unlike a state bound, a colour that is not a number is tolerated and becomes
                    // 0.
                    const std::optional<double> colour = tessary::parse_number_text(entry.colour.toStdString());
                    attribute.eventual_values.push_back(
                        {colour ? static_cast<std::uint32_t>(to_int32(*colour)) : 0u, entry.name, entry.value});
                }
                if (attribute.eventual_values.empty())
                    attribute.eventual_values.emplace_back();
                // An eventual attribute gets no states from its entries and keeps the single one
                // it was constructed with.
                continue;
            }
            // Tested before the loop below, so an oversized record is refused without allocating
            // its states.
            if (record.entries.size() > static_cast<std::size_t>(max_states_per_attribute))
                return damaged(QStringLiteral("too many states"));
            // Starts at 1 because the constructor made the first state: three entries need two
            // more. With no entries the default state 0..100 remains.
            for (std::size_t j = 1; j < record.entries.size(); ++j)
                attribute.append_state();
            for (std::size_t j = 0; j < record.entries.size(); ++j) {
                const MofEntry& entry = record.entries[j];
                AttributeState& state = attribute.states[j];
                if (entity.is_logical()) {
                    state.name = entry.name;
                } else if (integers) {
                    state.start = entry.int_start;
                    state.end = entry.int_end;
                } else {
                    const auto start = tessary::parse_number_text(entry.start.toStdString());
                    const auto end = tessary::parse_number_text(entry.end.toStdString());
                    // Both bounds must parse; a guessed range would silently change which values
                    // belong to the state.
                    if (!start || !end)
                        return damaged(QStringLiteral("state bound is not a number"));
                    state.start = *start;
                    state.end = *end;
                }
            }
        }
        // Needs the complete attributes, because the combinations follow from how many states each
        // one has.
        std::optional<Combinations> combinations = build_combinations(entity);
        if (!combinations)
            return damaged(QStringLiteral("too many combinations"));
        // Pictures are matched to combinations by position: a record that
        // does not fit the attributes would put every later picture wrong.
        if (combinations->total() != static_cast<int>(document.combinations.size()))
            return damaged(QStringLiteral("%1 combination records for %2 combinations")
                               .arg(document.combinations.size())
                               .arg(combinations->total()));
        // The counts are equal here, so record i belongs to the combination with running index i.
        for (std::size_t i = 0; i < document.combinations.size(); ++i) {
            const MofCombination& record = document.combinations[i];
            QString path;
            if (!record.picture_name.isEmpty()) {
                const std::optional<QString> stored = store(record.picture_name, record.picture);
                if (!stored)
                    return damaged(QStringLiteral("combination picture name refused"));
                path = *stored;
            }
            // Each combination gets its own entity state, even where the writer filled in the
            // entity's picture. Such a combination therefore comes back as assigned, with a new
            // random colour.
            assign_picture(entity, *combinations, static_cast<int>(i), path, random_state_colour(random));
        }
    }
    if (document.end_mark != 1)
        return damaged(QStringLiteral("end mark %1").arg(document.end_mark));
    // Set last, so a result returned by an earlier check carries no entity.
    result.entity = std::move(entity);
    return result;
}

// The document, pictures included, is complete in memory before the file is touched, so a missing
// picture cannot damage an existing file at `path`.
EntityWrite write_entity_file(const Entity& entity, const QString& path, const PictureLoader& load)
{
    EntityWrite result;
    QString error;
    const std::optional<MofDocument> document = document_from_entity(entity, load, &error);
    if (!document) {
        // A conversion error is already specific and serves as both message and detail; a failed
        // write gets a general message with the cause as detail.
        result.message = error;
        result.detail = error;
        return result;
    }
    if (!write_mof_file(path, *document, &error)) {
        result.message = entity_file_messages::cannot_create;
        result.detail = error;
        return result;
    }
    result.ok = true;
    return result;
}

EntityRead read_entity_file(const QString& path, const QString& temp_root, QRandomGenerator& random)
{
    using namespace entity_file_messages;
    // The ending alone decides the format, in either letter case. This branch does not use
    // `temp_root`.
    if (path.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        return read_entity_xml(path, random);
    QString error;
    std::optional<tessary::CompoundReader> reader = tessary::CompoundReader::open(path, &error);
    if (!reader)
        return failed_read(cannot_open, error);
    // The limit bounds how much a damaged or huge file can make the reader load.
    const std::optional<QByteArray> stream = reader->read_stream(
        {QString::fromLatin1(mof_stream_name)}, tessary::CompoundReader::default_stream_limit, &error);
    if (!stream)
        return failed_read(cannot_open_stream, error);
    const MofParse parse = parse_mof_stream(*stream);
    // Each parser problem is mapped to a message for the user, with the parser's own text as
    // detail. Damage and a missing end mark share one message.
    switch (parse.problem) {
    case MofProblem::None:
        break;
    case MofProblem::Unreadable:
        return failed_read(cannot_open_stream, parse.detail);
    case MofProblem::UnknownKind:
        return failed_read(not_accepted, parse.detail);
    case MofProblem::OldVersion:
        return failed_read(old_version, parse.detail);
    case MofProblem::Damaged:
    case MofProblem::MissingEndMark:
        return failed_read(read_errors, parse.detail);
    }
    // entity_from_document checks this again, but the GUID names a folder before that call, so it
    // has to be tested here as well.
    if (!is_valid_guid(parse.document.guid))
        return failed_read(read_errors, QStringLiteral("not a GUID"));
    // Reading the same entity again uses the same folder, as the GUID does not change between
    // reads.
    const QString folder = QDir(temp_root).filePath(parse.document.guid);
    return entity_from_document(parse.document, extracting_picture_store(folder), random);
}

// Works out the path without creating the folder: "/data/door.xml" gives "/data/images_door".
QString xml_picture_folder(const QString& xml_path)
{
    const QFileInfo info(xml_path);
    QString base = info.fileName();
    // Cuts at the first ".xml" in either letter case, so "a.xml.xml" gives "a". A name without it
    // is used whole.
    const qsizetype cut = base.indexOf(QLatin1String(".xml"), 0, Qt::CaseInsensitive);
    if (cut >= 0)
        base.truncate(cut);
    return info.dir().filePath(QStringLiteral("images_") + base);
}

} // namespace formwright
