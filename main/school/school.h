#pragma once
// The school of one installation: the register and subjects in the settings
// file, the data tree, the logged-in user, and the changes teachers make.
//
// Several machines may share one settings file and data folder (a school
// server). Every change therefore takes a lock file beside the settings
// file, reads the file again, applies the change to what it read and saves
// it atomically; a change made meanwhile on another machine is kept. After
// each change the register is read again and missing folders are made.
//
// The school never talks to the user: what it has to say waits in
// take_messages() for the window, and the questions before a deletion are
// the window's to ask between may_delete_...() and delete_...().

#include "platform/status.h"
#include "school/folder_tree.h"
#include "school/passwords.h"
#include "school/school_names.h"
#include "school/school_register.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tessary {

class IniFile;

// A message for the user and the text of its caption.
struct SchoolMessage {
    QString text;
    QString caption;
};

class School {
public:
    School(QString settings_path, const QString& data_root);

    // Reads the register and the subjects and makes the missing folders.
    // Returns what was left out or could not be made, one line each.
    QStringList load();
    // A first start: writes the default school when the settings hold no
    // register (a "teachers" class with "teacher", a "pupils" class with
    // "pupil", the subjects "IncomingFiles" and "Examples") and copies the
    // models of `examples_dir` into every "Examples" folder.
    Status create_first_school(const QString& examples_dir);

    const SchoolRegister& reg() const { return reg_; }
    const FolderTree& tree() const { return tree_; }
    const QString& settings_path() const { return settings_path_; }

    std::optional<UserPlace> find_user(const QString& name) const { return reg_.find_user(name); }
    void set_current_user(const UserPlace& user) { current_ = user; }
    void log_out() { current_.reset(); }
    const std::optional<UserPlace>& current_user() const { return current_; }
    bool current_is_teacher() const { return current_ && is_teacher_class(current_->class_name); }
    // "<root>/<class>/<user>/" of the logged-in user, empty before login.
    QString current_user_folder() const;

    // Whether the user must type a password: teachers always, a pupil once
    // a teacher set one.
    bool needs_password(const UserPlace& user) const;
    StoredPassword password_state(const QString& user) const;
    // Whether a teacher without a password may choose one now: only in a
    // school the program has just made, until the first teacher's password.
    // Anywhere else a missing teacher's password comes from a hand-edited
    // file and a teacher must set one.
    bool teacher_first_login_open() const;
    bool check_password(const QString& user, const QString& password) const;
    Status set_password(const QString& user, const QString& password);

    // The management actions. Each returns true when the register changed;
    // refusals and problems wait in take_messages().
    bool add_class(const QString& name);
    bool add_user(const QString& class_name, const QString& name);
    bool add_teacher(const QString& name);
    bool add_subject(const QString& name);
    // Whether the deletion may be asked about ("Msg56", "Msg59", "Msg52");
    // false with the refusal waiting in take_messages().
    bool may_delete_class(const QString& name);
    bool may_delete_user(const QString& name);
    bool may_delete_subject(const QString& name, const QString& open_subject);
    // The deletions, after the window asked; each checks again.
    bool delete_class(const QString& name);
    bool delete_user(const QString& class_name, const QString& name);
    bool delete_subject(const QString& name, const QString& open_subject);

    // What the school has to say since the last call, oldest first.
    std::vector<SchoolMessage> take_messages() { return std::exchange(messages_, {}); }

    // Time allowed for another machine's change to finish.
    void set_lock_wait_ms(int ms) { lock_wait_ms_ = ms; }

private:
    // Locks, re-reads, applies, saves, unlocks, then loads again.
    Status change(const std::function<Verdict(IniFile&)>& edit, Verdict& verdict);
    bool run_edit(const std::function<Verdict(IniFile&)>& edit);
    void show(const QString& message, const QString& caption);
    void show_folder_problems(const QStringList& problems);

    QString settings_path_;
    FolderTree tree_;
    std::vector<SchoolMessage> messages_;
    SchoolRegister reg_;
    std::optional<UserPlace> current_;
    int lock_wait_ms_ = 20000;
};

} // namespace tessary
