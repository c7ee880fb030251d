#pragma once
// The groups of prototypes the two palettes show: the plug-in groups
// (visual and abstract objects; qualitative, semi-quantitative, logical and
// functional relations) and one group per entity library. The palettes own
// the library entities; plug-in prototypes belong to their plug-in. A
// library group that is read again gets new prototypes; the old ones stay
// alive until the palettes go, because a caller may still hold one (sheet
// objects hold clones of their own).
//
// The palettes must outlive every sheet object cloned from a library
// entity: clones share the palettes' picture loader.

#include "library/entity_library_reader.h"
#include "library/prototype_lookup.h"
#include "model/object_list.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tessary {

class Prototype;
class EntityLibraryReader;
class LibraryEntityModule;
class LibraryPictureLoader;

enum class PaletteGroupKind {
    VisualObjects,
    AbstractObjects,
    Qualitative,
    SemiQuantitative,
    Logical,
    Functional,
    Library,
};

class Palettes final : public PrototypeLookup {
public:
    // A library read keeps at most this many entities; the rest are left
    // out with a trace.
    static constexpr int max_library_entities = 5000;

    Palettes();
    ~Palettes() override;
    Palettes(const Palettes&) = delete;
    Palettes& operator=(const Palettes&) = delete;

    // Fills every group: the plug-ins of `objects_folder`, then each library
    // of `data_folder`'s ActiveLibraries in name order (the test library
    // only through add_test_library). Problems with entity files wait in
    // take_problems() for the window. Loading again starts from empty groups.
    // `progress`, when given, is told how many of the plug-in groups and
    // libraries are read.
    void load(const QString& objects_folder, const QString& data_folder,
        const std::function<void(int done, int total)>& progress = {});

    // Reads the library again into its group (a new group when the library
    // folder is new). False when no such library folder exists.
    bool reload_library(const QString& library);
    // Drops the group of a library that is gone.
    void remove_library(const QString& library);
    // The "_test__" group, read from its folder; false when there is none.
    bool add_test_library();
    void remove_test_library();
    // The problems of the reads so far (a missing libraries folder, entity
    // files that could not be read), for the window to show; emptied.
    std::vector<LibraryProblem> take_problems() { return std::exchange(problems_, {}); }

    // Every group, plug-in groups first, then libraries in order.
    QStringList group_names() const;
    // The library groups in order.
    QStringList library_names() const;
    // The plug-in group of that kind; null for PaletteGroupKind::Library.
    ObjectList* group(PaletteGroupKind kind) const;
    // The group of a library; null when none is loaded under that name.
    ObjectList* library_group(const QString& library) const;

    // Gives the plug-in groups their captions from the current language
    // (load does it once; call again when the language changes). The
    // logical relations get theirs too, though they are shown only in
    // logical modelling.
    void apply_captions();

    // Loads the pictures of the current data folder's libraries (the state
    // pictures of sheet objects); null before the first load.
    const LibraryPictureLoader* picture_loader() const
    {
        return picture_loaders_.empty() ? nullptr : picture_loaders_.back().get();
    }

    // PrototypeLookup
    Prototype* find_library_entity(const QString& source_file) const override;
    Prototype* find_builtin_entity(const QString& name) const override;
    Prototype* find_relation(const QString& name) const override;

private:
    struct Group;

    Group* find_library(const QString& library) const;
    Group& add_library_group(const QString& library);
    // Reads the library into `group`, retiring its old prototypes; returns
    // the problems to show.
    void read_library(Group& group, std::vector<LibraryProblem>& problems);
    void retire(Group& group);
    Prototype* find_by_name(const std::vector<PaletteGroupKind>& kinds, const QString& name) const;

    std::vector<LibraryProblem> problems_;
    std::unique_ptr<LibraryEntityModule> module_;
    // The last one serves the current data folder; earlier ones stay for
    // the prototypes and clones made with them.
    std::vector<std::unique_ptr<LibraryPictureLoader>> picture_loaders_;
    std::unique_ptr<EntityLibraryReader> reader_;
    std::vector<std::unique_ptr<Group>> groups_;
    // Library entities of groups read again or removed: kept for callers
    // that may still hold them.
    std::vector<std::unique_ptr<Prototype>> retired_;
};

} // namespace tessary
