#pragma once
// The register of the school as the settings file holds it: the classes
// (section USER_CLASSES, with USER_CLASSES_NUM), one section of users per
// class, the subjects of study (section SUBJECTS, keys sub0, sub1, ... and
// SUBJECTS_NUM) and the password hashes (section PASSWORDS).
//
// Reading never trusts the file: names that break the naming rules,
// duplicates and entries beyond the limits are left out and described in
// `problems`. The edits change an IniFile in memory and say, with a message
// key, why they refuse; the caller saves the file.

#include "platform/ini_file.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tessary {

struct SchoolClass {
    QString name;
    QStringList users;
};

// What an edit did: accepted, ignored without a word, or refused with the
// text of `key` in language section `section` (plus `detail`).
struct Verdict {
    enum class Kind { Accepted, Ignored, Refused };
    Kind kind = Kind::Accepted;
    QString section;
    QString key;
    QString detail;

    static Verdict accepted() { return {}; }
    static Verdict ignored() { return {Kind::Ignored, {}, {}, {}}; }
    static Verdict refused(QString section, QString key, QString detail = {})
    {
        return {Kind::Refused, std::move(section), std::move(key), std::move(detail)};
    }
    bool is_accepted() const { return kind == Kind::Accepted; }
    // The message for the user (empty unless refused).
    QString message() const;
};

struct UserPlace {
    int class_index = -1;
    QString user; // as stored
    QString class_name;
};

class SchoolRegister {
public:
    static SchoolRegister read(const IniFile& ini);

    const std::vector<SchoolClass>& classes() const { return classes_; }
    const QStringList& subjects() const { return subjects_; }
    // What reading left out or repaired, one line each, for the user.
    const QStringList& problems() const { return problems_; }
    // False when the file has no register at all (a first start).
    bool has_register() const { return has_register_; }

    // The first class, in register order, that holds the user (letter case
    // ignored); -1 when none does.
    int class_of(const QString& user) const;
    std::optional<UserPlace> find_user(const QString& user) const;
    int find_class(const QString& name) const;
    int find_subject(const QString& name) const;

private:
    std::vector<SchoolClass> classes_;
    QStringList subjects_;
    QStringList problems_;
    bool has_register_ = false;
};

// The edits. `current_class` and `current_user` protect the logged-in user.
Verdict add_class(IniFile& ini, const QString& name);
Verdict delete_class(IniFile& ini, const QString& name, const QString& current_class);
Verdict add_user(IniFile& ini, const QString& class_name, const QString& name);
Verdict add_teacher(IniFile& ini, const QString& name);
Verdict delete_user(IniFile& ini, const QString& class_name, const QString& name, const QString& current_user);
Verdict add_subject(IniFile& ini, const QString& name);
// `open_subject` is the subject of the theme of study open at the moment.
Verdict delete_subject(IniFile& ini, const QString& name, const QString& open_subject);

// Writes a register that the file lacks: the classes, their users and the
// subjects given, replacing any register sections there.
void write_register(IniFile& ini, const std::vector<SchoolClass>& classes, const QStringList& subjects);

inline const QString& passwords_section()
{
    static const QString name = QStringLiteral("PASSWORDS");
    return name;
}

// Whether the school is one the program has just made: only there may a
// teacher without a password choose one at the first login.
inline const QString& school_setup_section()
{
    static const QString name = QStringLiteral("SCHOOL_SETUP");
    return name;
}

inline const QString& school_setup_key()
{
    static const QString name = QStringLiteral("State");
    return name;
}

inline const QString& school_setup_new()
{
    static const QString name = QStringLiteral("new");
    return name;
}

inline const QString& school_setup_done()
{
    static const QString name = QStringLiteral("set-up");
    return name;
}

} // namespace tessary
