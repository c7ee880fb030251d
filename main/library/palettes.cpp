/*
 * Fills the palettes from plug-ins and entity library folders, then answers lookups on the result.
 * Loading first builds one group per plug-in kind, then sets up the reader and a picture loader,
 * and finally turns each library's definitions into prototypes. Reloading or removing a library
 * goes through the same groups. A library prototype is owned by its group while listed and moves
 * to a retired store afterwards, so pointers handed out earlier stay valid. Reloading needs the
 * reader made by the first load; lookups before that find nothing.
 */
#include "library/palettes.h"

#include "library/entity_library_reader.h"
#include "library/library_prototypes.h"
#include "library/plugin_loader.h"
#include "model/library_object.h"
#include "model/modelling_globals.h"
#include "platform/language.h"
#include "platform/log.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace tessary {

// The kind defaults to Library, which add_library_group relies on; load overwrites it for plug-in
// groups. For a library, `list` holds raw pointers to the prototypes in `owned`, so the two must
// be filled and emptied together.
struct Palettes::Group {
    PaletteGroupKind kind = PaletteGroupKind::Library;
    ObjectList list;
    // Library groups own their entities; plug-in groups own nothing.
    std::vector<std::unique_ptr<Prototype>> owned;
};

namespace {

// The order of the table entries is the order in which load creates the groups, and so the order
// group_names() reports. The names include Greek text, hence the UTF-8 conversion in load.
struct PluginGroup {
    PaletteGroupKind kind;
    PluginExport source;
    const char* name;
};

// The names the palettes give their plug-in groups.
const std::array<PluginGroup, 6> plugin_groups{{
    {PaletteGroupKind::VisualObjects, PluginExport::VisualObjects, "Visual"},
    {PaletteGroupKind::AbstractObjects, PluginExport::AbstractObjects, "Abstract"},
    {PaletteGroupKind::Qualitative, PluginExport::QualitativeRelations, "DIZI"},
    {PaletteGroupKind::SemiQuantitative, PluginExport::SemiQuantitativeRelations, "ημιποσοτικές"},
    {PaletteGroupKind::Logical, PluginExport::LogicalRelations, "λογικής"},
    {PaletteGroupKind::Functional, PluginExport::FuncRelations, "ποσοτικές"},
}};

bool is_test_library(const QString& library)
{
    return library == QLatin1String(test_library_name);
}

// The last two components of a stored path (library folder, file name),
// with either separator; empty when the path has fewer.
QStringList last_two_components(const QString& path)
{
    // The copy is needed because replace() changes the string in place. Skipping empty parts makes
    // doubled or trailing separators harmless: both `C:\Data\Farm\Cow` and `/data//Farm/Cow/` give
    // {Farm, Cow}, while a bare `Cow` gives an empty list.
    QStringList parts
        = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return {};
    return parts.mid(parts.size() - 2);
}

} // namespace

Palettes::Palettes()
    : module_(std::make_unique<LibraryEntityModule>())
{
}

// Defined here, where Group is a complete type, as its unique_ptr requires. Members die in reverse
// order of declaration, so the retired and grouped prototypes go before the picture loaders and
// the module they point to.
Palettes::~Palettes() = default;

void Palettes::load(
    const QString& objects_folder, const QString& data_folder, const std::function<void(int done, int total)>& progress)
{
    // Retiring must come before the clear: destroying a group would destroy the prototypes it
    // still owns.
    for (auto& group : groups_)
        retire(*group);
    groups_.clear();

    const int plugin_count = static_cast<int>(std::size(plugin_groups));
    int done = 0;
    const auto tell = [&](int total) {
        if (progress) {
            progress(done, total);
        }
    };
    const PluginLoader plugins(objects_folder);
    for (const PluginGroup& source : plugin_groups) {
        // The number of libraries is not known yet, so the total is provisional. With two
        // libraries the calls run (0, 7) to (5, 7), then (6, 8), (7, 8) and (8, 8).
        tell(plugin_count + 1);
        ++done;
        auto group = std::make_unique<Group>();
        group->kind = source.kind;
        group->list.set_name(QString::fromUtf8(source.name));
        plugins.load(source.source, group->list);
        groups_.push_back(std::move(group));
    }
    // No null check is needed here: the loop above has just pushed a group for each kind in the
    // table.
    group(PaletteGroupKind::AbstractObjects)->print_out(QStringLiteral("oblist test"));
    group(PaletteGroupKind::Qualitative)->print_out(QStringLiteral("oblist test"));
    apply_captions();

    // Relative picture paths of library entities start at the data folder,
    // and only pictures inside ActiveLibraries may be loaded.
    reader_ = std::make_unique<EntityLibraryReader>(data_folder, nullptr);
    // Added at the end, not swapped in, because retired prototypes and sheet clones still point to
    // earlier loaders. It must precede the library reads, as read_library takes the last loader.
    picture_loaders_.push_back(
        std::make_unique<ConfinedPictureLoader>(data_folder, QStringList{reader_->libraries_folder()}));
    // The reader and the loader are already in place at this early return, so reload_library can
    // still consult the reader later. The final progress call is not made on this path.
    if (!reader_->has_libraries_folder()) {
        trace(0, 0, "NO FILES FOUND ");
        problems_.push_back({LibraryProblem::NoLibrariesFolder, reader_->libraries_folder(), {}});
        return;
    }
    std::vector<LibraryProblem> problems;
    const QStringList libraries = reader_->library_names();
    const int total = plugin_count + static_cast<int>(libraries.size());
    for (const QString& library : libraries) {
        tell(total);
        ++done;
        // The test library is skipped but still counted in `total`, so `done` reaches `total` at
        // the end.
        if (!is_test_library(library))
            read_library(add_library_group(library), problems);
    }
    tell(total);
    problems_.insert(problems_.end(), problems.begin(), problems.end());
}

Palettes::Group& Palettes::add_library_group(const QString& library)
{
    // Library tabs follow the "Abstract" tab of the entity palette.
    const int index = static_cast<int>(library_names().size()) + 1;
    trace(0, 0, "CObjectWin::Add_TabLibrary USEDGROUP:%d,", index);
    auto group = std::make_unique<Group>();
    group->list.set_name(library);
    group->list.set_group(index);
    groups_.push_back(std::move(group));
    // The reference survives later growth of groups_, since the vector moves only the pointers and
    // not the groups themselves.
    return *groups_.back();
}

void Palettes::read_library(Group& group, std::vector<LibraryProblem>& problems)
{
    // Emptying the group first lets the same function serve both a new group and a reload. The
    // group object stays, and with it its name, its tab index and its place among the groups.
    retire(group);
    const QString library = group.list.get_name();
    LibraryLoad load = reader_->load_library(library);
    problems.insert(problems.end(), load.problems.begin(), load.problems.end());
    if (load.entities.size() > static_cast<std::size_t>(max_library_entities)) {
        trace(1, 1, "Library %s holds %d entities; only the first %d are used", qUtf8Printable(library),
            static_cast<int>(load.entities.size()), max_library_entities);
        // Entities arrive in file-name order, so the last names are the ones dropped: of 5003
        // entities, the final three are left out.
        load.entities.resize(max_library_entities);
    }
    for (const auto& definition : load.entities) {
        group.owned.push_back(make_library_prototype(*definition, module_.get(), picture_loaders_.back().get()));
        group.list.append(group.owned.back().get());
    }
    trace(0, 0, "CObjectWin::Add_TabLibrary GROUP:%d,", group.list.get_group());
}

void Palettes::retire(Group& group)
{
    group.list.truncate_to(0);
    for (auto& prototype : group.owned)
        retired_.push_back(std::move(prototype));
    // The moves leave null pointers behind. They have to go, because find_library_entity
    // dereferences each owned entry without a check.
    group.owned.clear();
}

Palettes::Group* Palettes::find_library(const QString& library) const
{
    const auto found = std::find_if(groups_.begin(), groups_.end(), [&](const auto& group) {
        // The kind is compared too, so a library folder called "Visual" is not mistaken for the
        // plug-in group of that name.
        return group->kind == PaletteGroupKind::Library && group->list.get_name() == library;
    });
    return found == groups_.end() ? nullptr : found->get();
}

bool Palettes::reload_library(const QString& library)
{
    // The name comes from the editor: it must be one of our library folders.
    if (!reader_ || !reader_->is_library(library))
        return false;
    Group* group = find_library(library);
    if (group == nullptr)
        group = &add_library_group(library);
    std::vector<LibraryProblem> problems;
    read_library(*group, problems);
    problems_.insert(problems_.end(), problems.begin(), problems.end());
    return true;
}

void Palettes::remove_library(const QString& library)
{
    Group* group = find_library(library);
    if (group == nullptr)
        return;
    trace(0, 0, "CDataWin::SDestroyList()=%d", group->list.get_group());
    retire(*group);
    // After this line `group` dangles and must not be used.
    std::erase_if(groups_, [group](const auto& g) { return g.get() == group; });
    // The library tabs after it move up one place.
    int index = 1;
    // Keeps the indexes gapless: with libraries 1, 2 and 3, removing the second turns 3 into 2.
    // add_library_group derives the next index from the count, so a gap would lead to a duplicate.
    for (auto& g : groups_) {
        if (g->kind == PaletteGroupKind::Library)
            g->list.set_group(index++);
    }
}

bool Palettes::add_test_library()
{
    return reload_library(QString::fromLatin1(test_library_name));
}

void Palettes::remove_test_library()
{
    remove_library(QString::fromLatin1(test_library_name));
}

QStringList Palettes::group_names() const
{
    QStringList names;
    for (const auto& group : groups_)
        names.append(group->list.get_name());
    return names;
}

QStringList Palettes::library_names() const
{
    QStringList names;
    for (const auto& group : groups_) {
        if (group->kind == PaletteGroupKind::Library)
            names.append(group->list.get_name());
    }
    return names;
}

ObjectList* Palettes::group(PaletteGroupKind kind) const
{
    // Several groups can share this kind, so there is no single answer; library_group looks them
    // up by name.
    if (kind == PaletteGroupKind::Library)
        return nullptr;
    const auto found = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g->kind == kind; });
    return found == groups_.end() ? nullptr : &(*found)->list;
}

ObjectList* Palettes::library_group(const QString& library) const
{
    Group* group = find_library(library);
    return group == nullptr ? nullptr : &group->list;
}

void Palettes::apply_captions()
{
    // Each group is checked for null because a language change may call this before the first
    // load, when no groups exist.
    if (ObjectList* abstract = group(PaletteGroupKind::AbstractObjects))
        abstract->apply_abstract_captions();
    if (ObjectList* links = group(PaletteGroupKind::Qualitative))
        links->apply_relation_captions(0, ModellingMode::Quantitative);
    if (ObjectList* semi = group(PaletteGroupKind::SemiQuantitative))
        semi->apply_relation_captions(1, ModellingMode::Quantitative);
    if (ObjectList* logical = group(PaletteGroupKind::Logical))
        logical->apply_relation_captions(1, ModellingMode::Logical);
    if (ObjectList* functional = group(PaletteGroupKind::Functional))
        functional->apply_relation_captions(2, ModellingMode::Quantitative);
}

// Searches in two passes, strict before loose, so an exact path in a later library wins over a
// mere name match in an earlier one. Plug-in groups own nothing and drop out of both passes.
Prototype* Palettes::find_library_entity(const QString& source_file) const
{
    if (source_file.isEmpty())
        return nullptr;
    const QString cleaned = QDir::cleanPath(source_file);
    for (const auto& group : groups_) {
        for (const auto& prototype : group->owned) {
            if (prototype->get_source_file() == source_file || QDir::cleanPath(prototype->get_source_file()) == cleaned)
                return prototype.get();
        }
    }
    // A path written on another machine: the library folder and the file
    // name identify the entity; Windows spelling may differ in case. A file
    // that exists here but was not loaded (damaged, or outside the
    // libraries) stands for no entity.
    if (QDir::isAbsolutePath(source_file) && QFileInfo::exists(source_file))
        return nullptr;
    const QStringList wanted = last_two_components(source_file);
    if (wanted.isEmpty())
        return nullptr;
    for (const auto& group : groups_) {
        for (const auto& prototype : group->owned) {
            const QStringList have = last_two_components(prototype->get_source_file());
            // A stored `C:\Old\Farm\Cow` thus finds a loaded `/data/farm/cow`. When several
            // entities match, the first in group order is returned.
            if (!have.isEmpty() && have[0].compare(wanted[0], Qt::CaseInsensitive) == 0
                && have[1].compare(wanted[1], Qt::CaseInsensitive) == 0)
                return prototype.get();
        }
    }
    return nullptr;
}

Prototype* Palettes::find_by_name(const std::vector<PaletteGroupKind>& kinds, const QString& name) const
{
    // The order of `kinds` sets the priority: a name present in both the visual and the abstract
    // group yields the visual prototype. Names must match exactly, including case, and a kind
    // without a group is passed over.
    for (const PaletteGroupKind kind : kinds) {
        const ObjectList* list = group(kind);
        for (int i = 0; list != nullptr && i < list->count(); ++i) {
            if (Prototype* prototype = list->get(i); prototype != nullptr && prototype->get_name() == name)
                return prototype;
        }
    }
    return nullptr;
}

Prototype* Palettes::find_builtin_entity(const QString& name) const
{
    return find_by_name({PaletteGroupKind::VisualObjects, PaletteGroupKind::AbstractObjects}, name);
}

Prototype* Palettes::find_relation(const QString& name) const
{
    return find_by_name({PaletteGroupKind::Qualitative, PaletteGroupKind::SemiQuantitative, PaletteGroupKind::Logical,
                            PaletteGroupKind::Functional},
        name);
}

} // namespace tessary
