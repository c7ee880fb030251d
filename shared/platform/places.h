#pragma once
// Where the program finds its files and keeps the user's. The program tree
// (the program, objects/, lang/) is read-only once installed; settings go to
// the file that "data.ini" beside the program names when that file can be
// written, else to the user's configuration folder, and the data folder
// (classes, users, subjects, entity libraries) to the user's data folder.

#include <QString>

#include <functional>

namespace tessary {

struct PlaceRoots {
    QString program_dir; // the folder of the running program
    QString config_dir; // the user's configuration folder for this program
    QString data_dir; // the user's data folder for this program
};

class Places {
public:
    // Whether a file can be created or replaced at a path. Injected by tests,
    // which run as a user who may write everywhere.
    using WritableCheck = std::function<bool(const QString& file_path)>;

    explicit Places(PlaceRoots roots, WritableCheck writable = {});
    // The places of the running program (QCoreApplication must exist).
    static Places of_application();

    const QString& program_dir() const { return roots_.program_dir; }
    QString objects_dir() const;
    QString lang_dir() const;
    // The settings file chosen at construction (see the header comment).
    const QString& settings_file() const { return settings_file_; }
    // True when "data.ini" beside the program chose the settings file.
    bool settings_beside_program() const { return beside_program_; }
    // The data folder unless the settings name another: the settings'
    // folder + "DATA" when the settings live beside the program, else the
    // user's data folder.
    QString default_data_dir() const;

    static bool can_write(const QString& file_path);

private:
    PlaceRoots roots_;
    QString settings_file_;
    bool beside_program_ = false;
};

} // namespace tessary
