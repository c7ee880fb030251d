/*
 * Loads the entity libraries, each a folder of .mof files, into shared read-only definitions and
 * unpacks the pictures those files carry onto the disk. EntityLibraryReader works down from
 * library to file to definition; a file it cannot use becomes a LibraryProblem in the result while
 * its neighbours still load. EntityLibraries keeps the loaded definitions in groups, one per
 * library, and gathers the problems of every load. Folder names are resolved on the disk without
 * regard to case, so libraries copied from another system are still found. The functions at the
 * end fill an empty data folder and have to run before loading for their libraries to be seen.
 */
#include "library/entity_library_reader.h"

#include "entities/safe_names.h"
#include "platform/atomic_file.h"
#include "platform/image_converter.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/number_format.h"
#include "platform/places.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

using formwright::MofAttribute;
using formwright::MofDocument;
using formwright::MofProblem;

double number_of(const QString& text)
{
    // Files written under a comma locale say "0,5": both separators count.
    return parse_leading_number(text.toStdString());
}

// Kept covers two cases: a picture that may not be overwritten and one that already holds the same
// bytes. Only Failed becomes a problem for the user.
enum class WriteResult { Written, Kept, Failed };

// Every start reads the libraries again and would write each picture again:
// a picture already holding these bytes is left alone, which spares the
// disk a synchronised write per picture.
bool same_contents(const QString& path, const QByteArray& bytes)
{
    // Comparing sizes first avoids reading a file that cannot match. A symbolic link never counts
    // as equal, even when its target holds the same bytes.
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || info.size() != bytes.size())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

// Without `overwrite`, any existing file at `path` is enough, whatever it holds. With it, the file
// is still written only when its bytes differ.
WriteResult write_picture(const QString& path, const QByteArray& bytes, bool overwrite)
{
    if (!overwrite && QFileInfo::exists(path))
        return WriteResult::Kept;
    trace(0, 2, "IS EQUAL? %d =%d", static_cast<int>(bytes.size()), static_cast<int>(bytes.size()));
    if (same_contents(path, bytes))
        return WriteResult::Kept;
    return write_file_atomically(path, bytes) ? WriteResult::Written : WriteResult::Failed;
}

// The limits and state bounds come either from the record's integer fields or from its texts, as
// stores_integers() decides once for the whole record. The start value is read from text in both
// cases.
LibraryAttribute numeric_attribute(const MofDocument& document, const MofAttribute& record)
{
    LibraryAttribute attribute;
    attribute.type = LibraryAttribute::Numeric;
    attribute.name = record.name;
    // Every type text other than DOUBLE makes a whole-number attribute, whose values
    // numeric_states() truncates before looking up the state.
    attribute.real_valued = record.type == QLatin1String("DOUBLE");
    attribute.id = record.id;
    attribute.information = record.description;
    const bool integers = document.stores_integers(record);
    attribute.minimum = integers ? record.int_minimum : number_of(record.minimum);
    attribute.maximum = integers ? record.int_maximum : number_of(record.maximum);
    attribute.start = number_of(record.initial);
    attribute.unit = record.unit;
    for (const formwright::MofEntry& entry : record.entries) {
        const double low = integers ? entry.int_start : number_of(entry.start);
        const double high = integers ? entry.int_end : number_of(entry.end);
        // A numeric entry has a single interval, so its range index is always 0; discrete entries
        // can have several.
        attribute.states.push_back({entry.index, 0, low, high});
    }
    return attribute;
}

// The colours, names and weights are parallel lists with one element per entry, so all three must
// grow together. The states do not run parallel to them, because an entry adds one state per
// range.
LibraryAttribute discrete_attribute(const MofAttribute& record)
{
    LibraryAttribute attribute;
    attribute.type = LibraryAttribute::Discrete;
    attribute.name = record.name;
    attribute.eventual = record.type == QLatin1String("EVENTUAL");
    attribute.id = record.id;
    attribute.information = record.description;
    attribute.minimum = 0;
    // The values count from 0, so three entries give a maximum of 2. The subtraction is done in
    // double: no entries give -1, where an unsigned size would wrap round.
    attribute.maximum = static_cast<double>(record.entries.size()) - 1;
    for (const formwright::MofEntry& entry : record.entries) {
        // A colour that is no number, is negative or exceeds 32 bits becomes 0. The range has to
        // be tested before the cast, since converting a double that does not fit an unsigned
        // integer is undefined.
        const std::optional<double> colour = parse_number_text(entry.colour.toStdString());
        attribute.value_colours.push_back(
            colour && *colour >= 0 && *colour <= 0xFFFFFFFF ? static_cast<std::uint32_t>(*colour) : 0u);
        attribute.value_names.append(entry.name);
        attribute.value_weights.push_back(number_of(entry.value));
        // All ranges of an entry carry the same entry index, so state_of() gives the same answer
        // whichever of them holds the value.
        for (const formwright::MofRange& range : entry.ranges)
            attribute.states.push_back({entry.index, range.index, number_of(range.low), number_of(range.high)});
    }
    return attribute;
}

// Language texts may lose their edge blanks; keep the words apart.
QString joined(const QString& left, const QString& right)
{
    if (left.isEmpty() || right.isEmpty() || left.endsWith(QLatin1Char(' ')) || right.startsWith(QLatin1Char(' ')))
        return left + right;
    return left + QLatin1Char(' ') + right;
}

} // namespace

// The problem's detail is not part of the text. Damaged leaves the switch and shares the final
// return, so every kind yields a message.
QString library_problem_text(const LibraryProblem& problem)
{
    switch (problem.kind) {
    case LibraryProblem::OldVersion:
        return joined(joined(text(QStringLiteral("File")), problem.path), text(QStringLiteral("Msg2")));
    case LibraryProblem::PictureNotWritten:
        return joined(text(QStringLiteral("Msg30")), problem.path);
    case LibraryProblem::NoLibrariesFolder:
        return text(QStringLiteral("Msg33"));
    case LibraryProblem::Damaged:
        break;
    }
    return joined(joined(text(QStringLiteral("File")), problem.path), text(QStringLiteral("Msg1")));
}

// Both bounds belong to a state and the first match wins: with states 0..10 and 10..20, the value
// 10 gives the first. A value in a gap, or NaN, gives -1.
int LibraryAttribute::state_of(double value) const
{
    for (const LibraryState& state : states) {
        if (value >= state.low && value <= state.high)
            return state.id;
    }
    return -1;
}

// A picture fits when its combination has as many pairs as `states` and each of its pairs occurs
// there; the order does not matter. The first fitting picture wins, and an empty path means there
// is none. For an eventual attribute the combination holds every value, so `states` must list them
// all too.
QString LibraryEntityDefinition::picture_for(const std::vector<StatePair>& states) const
{
    // Without this return, a picture with an empty combination would fit, because all_of is true
    // for an empty range.
    if (states.empty())
        return {};
    for (const LibraryStatePicture& entry : state_pictures) {
        if (entry.combination.size() != states.size())
            continue;
        const bool all_in = std::all_of(entry.combination.begin(), entry.combination.end(),
            [&](const StatePair& pair) { return std::find(states.begin(), states.end(), pair) != states.end(); });
        if (all_in)
            return entry.path;
    }
    return {};
}

// Values belong to attributes by position, and an attribute that is not numeric still uses up its
// place. Surplus values are ignored; missing ones make the result shorter, so picture_for() no
// longer finds combinations that name every attribute.
std::vector<StatePair> LibraryEntityDefinition::numeric_states(const std::vector<double>& values) const
{
    std::vector<StatePair> pairs;
    for (std::size_t i = 0; i < attributes.size() && i < values.size(); ++i) {
        const LibraryAttribute& attribute = attributes[i];
        if (attribute.type != LibraryAttribute::Numeric)
            continue;
        // The limits may come from the file in reverse order, and std::clamp is undefined when the
        // lower bound is above the upper one.
        double value = std::clamp(
            values[i], std::min(attribute.minimum, attribute.maximum), std::max(attribute.minimum, attribute.maximum));
        // Truncation follows clamping and goes towards zero: with limits 0..10, 12.7 becomes 10
        // and 3.9 becomes 3. Thus 3.9 falls into a state 1..3 instead of the gap before a state
        // starting at 4.
        if (!attribute.real_valued)
            value = std::trunc(value);
        // A value outside every state is still added, with state -1, so that the number of pairs
        // stays the same for picture_for().
        pairs.push_back({attribute.id, attribute.state_of(value)});
    }
    return pairs;
}

// `converter` may be null; load_entity() then writes the picture files but loads no image into the
// definition.
EntityLibraryReader::EntityLibraryReader(QString data_folder, ImageConverter* converter)
    : data_folder_(std::move(data_folder))
    , converter_(converter)
{
}

// The exact spelling wins; otherwise the first entry in name order that differs only in case is
// taken. When nothing matches, the path comes back as asked for, so callers can create it or must
// test that it exists.
QString entry_ignoring_case(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (name.isEmpty() || QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return dir.filePath(name);
}

QString EntityLibraryReader::libraries_folder() const
{
    return entry_ignoring_case(data_folder_, QString::fromLatin1(active_libraries_folder));
}

QString EntityLibraryReader::library_folder(const QString& library) const
{
    return entry_ignoring_case(libraries_folder(), library);
}

bool EntityLibraryReader::has_libraries_folder() const
{
    return QFileInfo(libraries_folder()).isDir();
}

// The names are sorted, and load_all() takes its group order from them.
QStringList EntityLibraryReader::library_names() const
{
    return QDir(libraries_folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

bool EntityLibraryReader::is_library(const QString& library) const
{
    // The name is checked before a path is built from it, as it may come from outside the folder
    // listing.
    if (!formwright::is_safe_file_name(library))
        return false;
    const QFileInfo info(library_folder(library));
    return info.isDir() && !info.isSymLink();
}

// This never fails as a whole. A name that is no library, or a folder without .mof files, gives an
// empty result without a problem; a file that fails is left out and its problem recorded.
LibraryLoad EntityLibraryReader::load_library(const QString& library) const
{
    LibraryLoad load;
    load.library = library;
    if (!is_library(library)) {
        trace(0, 1, "NO FILES FOUND ");
        return load;
    }
    const QDir folder(library_folder(library));
    // Files copied from elsewhere may be spelled "X.MOF".
    const QStringList files = folder.entryList({QStringLiteral("*.mof")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (files.isEmpty()) {
        trace(0, 1, "NO FILES FOUND ");
        return load;
    }
    int loop = 0;
    for (const QString& file : files) {
        trace(0, 1, "loop%d", loop++);
        if (auto definition = load_entity(library, folder.filePath(file), load.problems))
            load.entities.push_back(std::move(definition));
    }
    return load;
}

// Null is returned only after a problem has been added to `problems`. A picture that cannot be
// written is a problem as well, but the entity is kept. Pictures written before a later record is
// refused stay on the disk.
std::shared_ptr<const LibraryEntityDefinition> EntityLibraryReader::load_entity(
    const QString& library, const QString& path, std::vector<LibraryProblem>& problems) const
{
    // Returning the null pointer from here lets each check log, record and leave in one statement.
    const auto damaged = [&](const QString& detail) -> std::shared_ptr<const LibraryEntityDefinition> {
        trace(1, 2, "%s: %s", qUtf8Printable(path), qUtf8Printable(detail));
        problems.push_back({LibraryProblem::Damaged, path, detail});
        return nullptr;
    };

    const formwright::MofParse parse = formwright::read_mof_file(path);
    switch (parse.problem) {
    case MofProblem::None:
        break;
    case MofProblem::Unreadable:
        trace(1, 2, "Failed to open storage");
        return damaged(parse.detail);
    case MofProblem::OldVersion:
        problems.push_back({LibraryProblem::OldVersion, path, parse.detail});
        return nullptr;
    case MofProblem::UnknownKind:
    case MofProblem::Damaged:
    case MofProblem::MissingEndMark:
        return damaged(parse.detail);
    }
    const MofDocument& document = parse.document;

    // Names from the file become a folder and file names: one plain name
    // each, inside this library's folder.
    const std::optional<QString> picture_folder = formwright::confined_path(library_folder(library), document.name);
    if (!picture_folder)
        return damaged(QStringLiteral("entity name is not a plain file name"));
    // mkpath also succeeds when the folder already exists. A link is refused because the pictures
    // would land wherever it points.
    if (!QDir().mkpath(*picture_folder) || QFileInfo(*picture_folder).isSymLink())
        return damaged(QStringLiteral("cannot create the picture folder"));
    const auto picture_target = [&](const QString& name) { return formwright::confined_path(*picture_folder, name); };

    auto definition = std::make_shared<LibraryEntityDefinition>();
    definition->library = library;
    definition->source_file = path;
    definition->kind = document.kind;
    definition->guid = document.guid;
    definition->name = document.name;
    definition->description = document.description;

    const std::optional<QString> own_picture = picture_target(document.picture_name);
    if (!own_picture)
        return damaged(QStringLiteral("picture name is not a plain file name"));
    if (write_picture(*own_picture, document.picture, true) == WriteResult::Failed)
        problems.push_back({LibraryProblem::PictureNotWritten, *own_picture, {}});
    definition->picture_file = *own_picture;
    // Relative to the data folder, with the folder names as they are spelled
    // on disk.
    definition->picture_path
        = QStringLiteral("%1/%2/%3/%4")
              .arg(QFileInfo(libraries_folder()).fileName(), QFileInfo(library_folder(library)).fileName(),
                  document.name, document.picture_name);
    // The image is read back from the disk, so the picture has to be written first.
    if (converter_)
        definition->picture = converter_->load_image(*own_picture);

    // An entity without attributes of its own gets one placeholder, and the early return skips the
    // combinations.
    if (document.is_plain()) {
        LibraryAttribute dummy;
        dummy.type = LibraryAttribute::Plain;
        dummy.name = QStringLiteral("dummy");
        dummy.int_value = 1;
        dummy.frame_base = 1;
        definition->attributes.push_back(std::move(dummy));
        return definition;
    }

    for (const MofAttribute& record : document.attributes) {
        definition->attributes.push_back(
            document.is_logical() ? discrete_attribute(record) : numeric_attribute(document, record));
    }
    for (const formwright::MofCombination& record : document.combinations) {
        LibraryStatePicture entry;
        for (const formwright::MofCoordinate& coordinate : record.coordinates) {
            // The lookup needs the attributes built above. A coordinate with an unknown attribute
            // id is not refused; its pair is stored as it stands.
            const auto attribute = std::find_if(definition->attributes.begin(), definition->attributes.end(),
                [&](const LibraryAttribute& a) { return a.id == coordinate.attribute_id; });
            // An eventual attribute holds all its values at once.
            if (document.is_logical() && attribute != definition->attributes.end() && attribute->eventual) {
                // Combination values count from 1 while the maximum counts from 0: three entries
                // have a maximum of 2 and give the values 1, 2 and 3. The coordinate's own state
                // index is not used here.
                for (int value = 1; value <= static_cast<int>(attribute->maximum) + 1; ++value)
                    entry.combination.push_back({coordinate.attribute_id, value});
            } else {
                entry.combination.push_back({coordinate.attribute_id, coordinate.state_index});
            }
        }
        const std::optional<QString> target = picture_target(record.picture_name);
        if (!target)
            return damaged(QStringLiteral("combination picture name is not a plain file name"));
        // Pictures of logical entities are always written again; those of
        // simple entities only when missing.
        if (write_picture(*target, record.picture, document.is_logical()) == WriteResult::Failed)
            problems.push_back({LibraryProblem::PictureNotWritten, *target, {}});
        entry.path = *target;
        definition->state_pictures.push_back(std::move(entry));
    }
    return definition;
}

EntityLibraries::EntityLibraries(EntityLibraryReader reader)
    : reader_(std::move(reader))
{
}

// The groups are rebuilt from nothing, while problems add up over repeated calls. Since the test
// library is skipped, a test group loaded earlier is gone afterwards until add_test_library() runs
// again.
void EntityLibraries::load_all()
{
    groups_.clear();
    std::vector<LibraryProblem> problems;
    for (const QString& library : reader_.library_names()) {
        if (library == QLatin1String(test_library_name))
            continue;
        LibraryLoad load = reader_.load_library(library);
        problems.insert(problems.end(), load.problems.begin(), load.problems.end());
        groups_.emplace_back(library, std::move(load.entities));
    }
    problems_.insert(problems_.end(), problems.begin(), problems.end());
}

// When the folder is no library, the group loaded before stays untouched. A known library keeps
// its place in the order; a new one goes to the end. Definitions still held elsewhere live on
// through their shared pointers.
bool EntityLibraries::reload(const QString& library)
{
    if (!reader_.is_library(library))
        return false;
    LibraryLoad load = reader_.load_library(library);
    const auto found = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g.first == library; });
    if (found == groups_.end())
        groups_.emplace_back(library, std::move(load.entities));
    else
        found->second = std::move(load.entities);
    problems_.insert(problems_.end(), load.problems.begin(), load.problems.end());
    return true;
}

bool EntityLibraries::add_test_library()
{
    return reload(QString::fromLatin1(test_library_name));
}

// Only the group in memory goes; the folder on the disk and the problems already gathered remain.
void EntityLibraries::remove_test_library()
{
    std::erase_if(groups_, [](const auto& g) { return g.first == QLatin1String(test_library_name); });
}

QStringList EntityLibraries::group_names() const
{
    QStringList names;
    for (const auto& group : groups_)
        names.append(group.first);
    return names;
}

// Null means an unknown library, whereas a known one without entities gives an empty list. The
// pointer leads into groups_, so do not keep it across load_all(), reload() or
// remove_test_library().
const std::vector<std::shared_ptr<const LibraryEntityDefinition>>* EntityLibraries::group(const QString& library) const
{
    const auto found = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g.first == library; });
    return found == groups_.end() ? nullptr : &found->second;
}

// A library already present under the same name, ignoring case, is left alone. Only the files
// directly in a library's folder are copied, as load_entity() makes the picture folders itself.
// The result names the libraries whose files were all copied.
QStringList install_shipped_libraries(const QString& shipped_folder, const QString& data_folder)
{
    QStringList copied;
    const QDir shipped(shipped_folder);
    const QDir target(entry_ignoring_case(data_folder, QString::fromLatin1(active_libraries_folder)));
    if (!QDir().mkpath(target.path()))
        return copied;
    for (const QString& library : shipped.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (QFileInfo::exists(entry_ignoring_case(target.path(), library)))
            continue;
        const QDir from(shipped.filePath(library));
        const QDir to(target.filePath(library));
        if (!QDir().mkpath(to.path()))
            continue;
        bool ok = true;
        for (const QString& file : from.entryList(QDir::Files, QDir::Name)) {
            const QString destination = to.filePath(file);
            // The copy stands left of && so that it runs even after an earlier failure; the other
            // way round, one failed file would skip all the rest.
            ok = QFile::copy(from.filePath(file), destination) && ok;
            // Shipped files are read-only; the copies belong to the user.
            QFile::setPermissions(destination, QFile::permissions(destination) | QFileDevice::WriteOwner);
        }
        if (ok)
            copied.append(library);
    }
    return copied;
}

QString shipped_libraries_dir(const Places& places)
{
    return QDir(places.program_dir()).filePath(QStringLiteral("libraries"));
}

// Only a data folder without ActiveLibraries gets the shipped libraries: a
// library the teacher deleted later must not come back at the next start.
QStringList install_libraries_when_missing(const Places& places, const QString& data_folder)
{
    const QString shipped = shipped_libraries_dir(places);
    const QString active = entry_ignoring_case(data_folder, QString::fromLatin1(active_libraries_folder));
    // A missing shipped folder must end this here: install_shipped_libraries() creates the active
    // folder first, and its mere existence would stop every later installation.
    if (QFileInfo::exists(active) || !QFileInfo(shipped).isDir())
        return {};
    const QStringList copied = install_shipped_libraries(shipped, data_folder);
    trace(0, 0, "Entity libraries installed: %s", qUtf8Printable(copied.join(QStringLiteral(", "))));
    return copied;
}

} // namespace tessary
