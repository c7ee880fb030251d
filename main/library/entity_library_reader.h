#pragma once
// The main program's side of the entity libraries: every folder of
// ActiveLibraries (in the data folder) is a library, every entity file in it
// an entity. Reading a library turns each file into a display-free
// definition (attributes with ranges, states and values, the pictures of the
// state combinations) and writes the pictures the file carries into a folder
// named after the entity inside the library folder. Damaged files and files
// of an old version are reported and skipped; the other files still load.

#include "entities/mof_document.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tessary {

class Places;
class ImageConverter;

inline constexpr const char* active_libraries_folder = "ActiveLibraries";
inline constexpr const char* test_library_name = "_test__";

// The entry `name` of `folder`, its name compared without regard to letter
// case ("ActiveLibraries" and "activelibraries" name one folder): the exact
// spelling when it exists, else the first other spelling in name order, else
// folder/name as it would be made.
QString entry_ignoring_case(const QString& folder, const QString& name);

// One state of an attribute: the value range [low, high] that shows the
// state's pictures. Discrete values also carry the index of their range.
struct LibraryState {
    int id = 0;
    int range_index = 0;
    double low = 0;
    double high = 0;
};

struct LibraryAttribute {
    enum Type { Numeric = 1, Discrete = 2, Plain = 3 };
    int type = Numeric;
    QString name;
    int id = 0;
    QString information; // the attribute's description
    bool real_valued = false;
    bool eventual = false;
    double minimum = 0;
    double maximum = 0;
    double start = 0;
    QString unit;
    int frame_base = 0;
    int int_value = 0;
    // Discrete attributes: one entry per value.
    QStringList value_names;
    std::vector<std::uint32_t> value_colours;
    std::vector<double> value_weights;
    std::vector<LibraryState> states;

    // The id of the state whose range holds `value`, or -1.
    int state_of(double value) const;
};

// (attribute id, state id) pairs: one combination of attribute states.
struct StatePair {
    int attribute_id = 0;
    int state = 0;
    bool operator==(const StatePair&) const = default;
};

struct LibraryStatePicture {
    std::vector<StatePair> combination;
    QString path; // absolute path of the picture file
};

struct LibraryEntityDefinition {
    QString library;
    QString source_file;
    QString kind;
    QString guid;
    QString name;
    QString description;
    QString picture_path; // relative to the data folder: ActiveLibraries/<library>/<entity>/<picture>
    QString picture_file; // the same, absolute
    QImage picture; // decoded entity picture (null when it cannot be decoded)
    std::vector<LibraryAttribute> attributes;
    std::vector<LibraryStatePicture> state_pictures;

    // The picture of the first entry whose every pair is in `states` and
    // that has as many pairs; empty when none matches.
    QString picture_for(const std::vector<StatePair>& states) const;
    // The state set of numeric attributes at `values` (one per attribute, in
    // order): values are held inside the limits, integer attributes truncated.
    std::vector<StatePair> numeric_states(const std::vector<double>& values) const;
};

struct LibraryProblem {
    enum Kind { Damaged, OldVersion, PictureNotWritten, NoLibrariesFolder };
    Kind kind = Damaged;
    QString path;
    QString detail;
};

struct LibraryLoad {
    QString library;
    std::vector<std::shared_ptr<const LibraryEntityDefinition>> entities;
    std::vector<LibraryProblem> problems;
};

class EntityLibraryReader {
public:
    // `data_folder` holds ActiveLibraries. The converter decodes pictures
    // (may be null: definitions then carry no decoded picture).
    EntityLibraryReader(QString data_folder, ImageConverter* converter);

    QString libraries_folder() const;
    bool has_libraries_folder() const;
    // Library folders in ActiveLibraries, sorted by name.
    QStringList library_names() const;
    // True for the name of an existing library folder (one plain name).
    bool is_library(const QString& library) const;

    // Reads every entity file of the library, in file-name order.
    LibraryLoad load_library(const QString& library) const;
    // Reads one entity file of `library`; nullptr with `problems` filled when
    // it is skipped.
    std::shared_ptr<const LibraryEntityDefinition> load_entity(
        const QString& library, const QString& path, std::vector<LibraryProblem>& problems) const;

private:
    // The folder of `library` in ActiveLibraries, spelled as on disk.
    QString library_folder(const QString& library) const;

    QString data_folder_;
    ImageConverter* converter_;
};

// What the user reads about a problem: "File" + path + Msg1 or Msg2, Msg30 +
// path, or Msg33.
QString library_problem_text(const LibraryProblem& problem);

// The loaded libraries, one group per library. Reloading a group replaces
// its definitions; definitions still referenced elsewhere live on.
class EntityLibraries {
public:
    explicit EntityLibraries(EntityLibraryReader reader);

    // Reads every library (the test library only through add_test_library).
    void load_all();
    // Reads the library again; false when no such library exists.
    bool reload(const QString& library);
    bool add_test_library();
    void remove_test_library();

    QStringList group_names() const;
    const std::vector<std::shared_ptr<const LibraryEntityDefinition>>* group(const QString& library) const;
    // The problems of the reads so far, for the window to show; emptied.
    std::vector<LibraryProblem> take_problems() { return std::exchange(problems_, {}); }

private:
    EntityLibraryReader reader_;
    std::vector<LibraryProblem> problems_;
    std::vector<std::pair<QString, std::vector<std::shared_ptr<const LibraryEntityDefinition>>>> groups_;
};

// Copies each library of `shipped_folder` that the data folder lacks into
// its ActiveLibraries (first start). Returns the names copied.
QStringList install_shipped_libraries(const QString& shipped_folder, const QString& data_folder);

// The libraries shipped with the program: "libraries" beside it.
QString shipped_libraries_dir(const Places& places);
// Installs the shipped libraries into a data folder that has no
// ActiveLibraries yet, as the first start does. Returns the names copied.
QStringList install_libraries_when_missing(const Places& places, const QString& data_folder);

} // namespace tessary
