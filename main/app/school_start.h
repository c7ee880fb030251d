#pragma once
// The school part of start-up, run once the main frame exists: read the
// register (writing the default school at a first start), show what had to
// be left out of it, then the role choice and the login.

#include <QString>

#include <memory>

namespace tessary {

class MainFrame;
class Notifier;
class School;

struct SchoolStart {
    QString settings_path;
    QString data_folder;
    QString examples_dir; // models copied into a new school's "Examples"
    QString preset_user; // --user
};

// The school with its logged-in user, or nothing when the login was closed
// (the program ends).
std::unique_ptr<School> start_school(MainFrame& frame, const SchoolStart& start, Notifier& notifier);

} // namespace tessary
