#include "school/school_register.h"

#include "platform/language.h"
#include "platform/log.h"
#include "school/school_names.h"

#include <algorithm>

namespace tessary {

namespace {

const QString classes_section = QStringLiteral("USER_CLASSES");
const QString classes_count_key = QStringLiteral("USER_CLASSES_NUM");
const QString subjects_section = QStringLiteral("SUBJECTS");
const QString subjects_count_key = QStringLiteral("SUBJECTS_NUM");
const QString school_section = QStringLiteral("School");
const QString main_section = QStringLiteral("Tessary");
// Returned by read_string when a key is missing, which keeps a missing subject apart from one with
// an empty value.
const QString not_found = QStringLiteral("NoTfOuNd");

QString subject_key(int i)
{
    return QStringLiteral("sub%1").arg(i);
}

QString problem_text(const QString& key, const QString& name)
{
    return text(QStringLiteral("School"), key) + QLatin1Char(' ') + name;
}

// Names left out of the register for one reason. A few are listed one a
// line; more are summed up with the first of them, and the whole list goes
// to the log, so that a hand-made file of a thousand classes gives a message
// that fits on the screen.
class LeftOut {
public:
    LeftOut(QString key, QString summary_key)
        : key_(std::move(key))
        , summary_key_(std::move(summary_key))
    {
    }
    void add(const QString& name) { names_ << name; }
    void report(QStringList& problems) const
    {
        if (names_.isEmpty())
            return;
        trace(0, 0, "Left out of the register (%s), %lld names:", qUtf8Printable(key_),
            static_cast<long long>(names_.size()));
        // In lines short enough for the log window, none cut.
        QString line;
        for (const QString& name : names_) {
            if (!line.isEmpty() && line.size() + name.size() + 2 > log_line_length) {
                trace(0, 1, "%s", qUtf8Printable(line));
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(", ")) + name;
        }
        trace(0, 1, "%s", qUtf8Printable(line));
        if (names_.size() <= listed_in_full) {
            for (const QString& name : names_)
                problems << problem_text(key_, name);
            return;
        }
        const QStringList first = names_.mid(0, shown_by_name);
        problems << text(QStringLiteral("School"), summary_key_)
                        .arg(names_.size())
                        .arg(first.join(QStringLiteral(", ")) + QStringLiteral(", …"));
    }

private:
    static constexpr int listed_in_full = 5;
    static constexpr int log_line_length = LogRing::max_line_length - 20;
    static constexpr int shown_by_name = 5;
    QString key_;
    QString summary_key_;
    QStringList names_;
};

// The section of a class: the teachers' is written "Teachers".
QString class_section(const QString& class_name)
{
    return same_name(class_name, teachers_class_name()) ? QStringLiteral("Teachers") : class_name;
}

Verdict refuse_name(NameProblem problem, const QString& name)
{
    return Verdict::refused(school_section, name_problem_key(problem), name);
}

bool contains_name(const QStringList& names, const QString& name)
{
    for (const QString& n : names) {
        if (same_name(n, name))
            return true;
    }
    return false;
}

} // namespace

// The language text is looked up only here, so a Verdict carries keys and not a finished sentence.
// The detail, usually the name concerned, goes on a second line.
QString Verdict::message() const
{
    if (kind != Kind::Refused)
        return {};
    const QString main = text(section, key);
    return detail.isEmpty() ? main : main + QStringLiteral("\n") + detail;
}

SchoolRegister SchoolRegister::read(const IniFile& ini)
{
    SchoolRegister reg;
    const int class_count = ini.read_int(classes_section, classes_count_key, -1);
    if (class_count == -1) {
        trace(1, 0, "This should never happen");
    } else {
        reg.has_register_ = true;
        LeftOut classes_beyond(QStringLiteral("ClassBeyondLimit"), QStringLiteral("ClassesBeyondLimit"));
        LeftOut users_beyond(QStringLiteral("UserBeyondLimit"), QStringLiteral("UsersBeyondLimit"));
        int listed = 0;
        for (const auto& [key, value] : ini.section_entries(classes_section)) {
            if (key.startsWith(classes_section, Qt::CaseInsensitive))
                continue;
            ++listed;
            if (const NameProblem problem = check_name(key); problem != NameProblem::None) {
                reg.problems_ << problem_text(QStringLiteral("BadClassInFile"), key);
                continue;
            }
            if (reg.find_class(key) >= 0) {
                reg.problems_ << problem_text(QStringLiteral("DuplicateClassInFile"), key);
                continue;
            }
            if (static_cast<int>(reg.classes_.size()) == max_classes) {
                classes_beyond.add(key);
                continue;
            }
            SchoolClass school_class{key, {}};
            for (const auto& entry : ini.section_entries(class_section(key))) {
                const QString& user = entry.first;
                if (check_name(user) != NameProblem::None) {
                    reg.problems_ << problem_text(QStringLiteral("BadUserInFile"), user);
                } else if (contains_name(school_class.users, user)) {
                    // A repeated key of one section: the first one counts.
                } else if (school_class.users.size() == max_users_per_class) {
                    users_beyond.add(user);
                } else {
                    school_class.users << user;
                }
            }
            reg.classes_.push_back(std::move(school_class));
        }
        classes_beyond.report(reg.problems_);
        users_beyond.report(reg.problems_);
        if (listed != class_count)
            trace(1, 0, "Some error");
    }

    const int subject_count = ini.read_int(subjects_section, subjects_count_key, -1);
    if (subject_count == -1) {
        trace(1, 0, "This should never happen if properly installed");
    } else {
        for (int i = 0; i < std::min(subject_count, max_subjects); ++i) {
            const QString subject = ini.read_string(subjects_section, subject_key(i), not_found);
            if (subject == not_found)
                break;
            if (check_name(subject) != NameProblem::None) {
                reg.problems_ << problem_text(QStringLiteral("BadSubjectInFile"), subject);
                continue;
            }
            if (contains_name(reg.subjects_, subject)) {
                reg.problems_ << problem_text(QStringLiteral("DuplicateSubjectInFile"), subject);
                continue;
            }
            // Both would use the folder <class>/<name>: the user's work wins.
            if (reg.find_user(subject)) {
                reg.problems_ << problem_text(QStringLiteral("SubjectLikeUserInFile"), subject);
                continue;
            }
            reg.subjects_ << subject;
        }
    }
    return reg;
}

int SchoolRegister::class_of(const QString& user) const
{
    const auto place = find_user(user);
    return place ? place->class_index : -1;
}

// Returns the first match in class order, with the spelling and class name the register has. The
// class index in it fits only this register, since a later reading may order the classes
// differently.
std::optional<UserPlace> SchoolRegister::find_user(const QString& user) const
{
    for (size_t c = 0; c < classes_.size(); ++c) {
        for (const QString& u : classes_[c].users) {
            if (same_name(u, user))
                return UserPlace{static_cast<int>(c), u, classes_[c].name};
        }
    }
    return std::nullopt;
}

int SchoolRegister::find_class(const QString& name) const
{
    for (size_t c = 0; c < classes_.size(); ++c) {
        if (same_name(classes_[c].name, name))
            return static_cast<int>(c);
    }
    return -1;
}

int SchoolRegister::find_subject(const QString& name) const
{
    for (int i = 0; i < subjects_.size(); ++i) {
        if (same_name(subjects_[i], name))
            return i;
    }
    return -1;
}

// The name is written before the count, so a failed write leaves the count alone. The new count
// comes from the classes read: with 3 of them and a count of 7 in the file, 4 is written.
Verdict add_class(IniFile& ini, const QString& name)
{
    if (name.trimmed().isEmpty())
        return Verdict::refused(main_section, QStringLiteral("Msg26"));
    if (const NameProblem problem = check_name(name); problem != NameProblem::None)
        return refuse_name(problem, name);
    const SchoolRegister reg = SchoolRegister::read(ini);
    if (reg.find_class(name) >= 0)
        return Verdict::ignored();
    if (static_cast<int>(reg.classes().size()) >= max_classes)
        return Verdict::refused(school_section, QStringLiteral("TooManyClasses"));
    // The count follows what is really listed, so a hand-edited count mends.
    if (!ini.write_string(classes_section, name, {}))
        return Verdict::refused(school_section, QStringLiteral("NameBadCharacter"), name);
    (void)ini.write_int(classes_section, classes_count_key, static_cast<int>(reg.classes().size()) + 1);
    return Verdict::accepted();
}

Verdict delete_class(IniFile& ini, const QString& name, const QString& current_class)
{
    if (same_name(name, teachers_class_name()))
        return Verdict::refused(main_section, QStringLiteral("Msg57"));
    const SchoolRegister reg = SchoolRegister::read(ini);
    const int index = reg.find_class(name);
    if (index < 0)
        return Verdict::ignored();
    // At least one class must remain, whichever it is.
    if (reg.classes().size() < 2)
        return Verdict::refused(school_section, QStringLiteral("OnlyClass"));
    if (same_name(name, current_class))
        return Verdict::refused(school_section, QStringLiteral("OwnClass"));
    const SchoolClass& doomed = reg.classes()[static_cast<size_t>(index)];
    for (const QString& user : doomed.users) {
        // Passwords are kept by user name alone, without the class. A name that find_user places
        // in an earlier class therefore keeps its password.
        if (reg.class_of(user) == index)
            ini.remove_key(passwords_section(), user);
    }
    ini.remove_key(classes_section, doomed.name);
    ini.remove_section(class_section(doomed.name));
    (void)ini.write_int(classes_section, classes_count_key, static_cast<int>(reg.classes().size()) - 1);
    return Verdict::accepted();
}

Verdict add_user(IniFile& ini, const QString& class_name, const QString& name)
{
    if (name.trimmed().isEmpty())
        return Verdict::refused(main_section, QStringLiteral("Msg27"));
    if (const NameProblem problem = check_name(name); problem != NameProblem::None)
        return refuse_name(problem, name);
    const SchoolRegister reg = SchoolRegister::read(ini);
    if (reg.find_user(name))
        return Verdict::refused(main_section, QStringLiteral("Msg28"));
    if (reg.find_subject(name) >= 0)
        return Verdict::refused(school_section, QStringLiteral("UserLikeSubject"), name);
    const int index = reg.find_class(class_name);
    if (index < 0)
        return Verdict::ignored();
    const SchoolClass& target = reg.classes()[static_cast<size_t>(index)];
    if (target.users.size() >= max_users_per_class)
        return Verdict::refused(school_section, QStringLiteral("TooManyUsers"), target.name);
    if (!ini.write_string(class_section(target.name), name, {}))
        return Verdict::refused(school_section, QStringLiteral("NameBadCharacter"), name);
    return Verdict::accepted();
}

// Refuses a taken name with a detail such as "Ann / pupils", so that the teacher sees where it is
// used.
Verdict add_teacher(IniFile& ini, const QString& name)
{
    if (name.trimmed().isEmpty())
        return Verdict::refused(main_section, QStringLiteral("Msg27"));
    if (const NameProblem problem = check_name(name); problem != NameProblem::None)
        return refuse_name(problem, name);
    const SchoolRegister reg = SchoolRegister::read(ini);
    if (const auto place = reg.find_user(name)) {
        return Verdict::refused(
            school_section, QStringLiteral("NameInClass"), place->user + QStringLiteral(" / ") + place->class_name);
    }
    // The teachers' class is made when missing, which fails if the school already has 10 classes.
    // Both edits go into the same IniFile, so if add_user then refuses, School::change saves
    // neither.
    if (reg.find_class(teachers_class_name()) < 0) {
        const Verdict made = add_class(ini, teachers_class_name());
        if (!made.is_accepted())
            return made;
    }
    return add_user(ini, teachers_class_name(), name);
}

Verdict delete_user(IniFile& ini, const QString& class_name, const QString& name, const QString& current_user)
{
    if (same_name(name, current_user))
        return Verdict::refused(main_section, QStringLiteral("You can not delete yourself!"));
    const SchoolRegister reg = SchoolRegister::read(ini);
    const int index = reg.find_class(class_name);
    if (index < 0)
        return Verdict::ignored();
    const SchoolClass& holder = reg.classes()[static_cast<size_t>(index)];
    if (!contains_name(holder.users, name))
        return Verdict::ignored();
    ini.remove_key(class_section(holder.name), name);
    // Read again after the removal: the password goes only when no class lists the name any more.
    if (!SchoolRegister::read(ini).find_user(name))
        ini.remove_key(passwords_section(), name);
    return Verdict::accepted();
}

Verdict add_subject(IniFile& ini, const QString& name)
{
    if (name.trimmed().isEmpty())
        return Verdict::refused(main_section, QStringLiteral("Msg60"));
    if (const NameProblem problem = check_name(name); problem != NameProblem::None)
        return refuse_name(problem, name);
    const SchoolRegister reg = SchoolRegister::read(ini);
    if (reg.find_subject(name) >= 0)
        return Verdict::refused(main_section, QStringLiteral("Msg54"));
    if (const auto place = reg.find_user(name)) {
        return Verdict::refused(
            school_section, QStringLiteral("SubjectLikeUser"), place->user + QStringLiteral(" / ") + place->class_name);
    }
    if (reg.subjects().size() >= max_subjects)
        return Verdict::refused(school_section, QStringLiteral("TooManySubjects"));
    // Written back whole, so that subjects the reading left out do not
    // leave gaps in the numbering.
    QStringList subjects = reg.subjects();
    subjects << name;
    for (int i = 0; i < subjects.size(); ++i)
        (void)ini.write_string(subjects_section, subject_key(i), subjects[i]);
    (void)ini.write_int(subjects_section, subjects_count_key, static_cast<int>(subjects.size()));
    return Verdict::accepted();
}

// Later subjects move down by one number. Deleting the second of three rewrites sub0 and sub1,
// removes sub2 and sets the count to 2.
Verdict delete_subject(IniFile& ini, const QString& name, const QString& open_subject)
{
    if (same_name(name, incoming_subject_name()))
        return Verdict::refused(school_section, QStringLiteral("IncomingKept"));
    if (!open_subject.isEmpty() && same_name(name, open_subject))
        return Verdict::refused(main_section, QStringLiteral("Msg96"));
    const SchoolRegister reg = SchoolRegister::read(ini);
    const int index = reg.find_subject(name);
    if (index < 0)
        return Verdict::ignored();
    QStringList subjects = reg.subjects();
    subjects.removeAt(index);
    for (int i = 0; i < subjects.size(); ++i)
        (void)ini.write_string(subjects_section, subject_key(i), subjects[i]);
    // Every numbered key past the new end goes, whatever the old count said.
    for (const auto& entry : ini.section_entries(subjects_section)) {
        const QString& key = entry.first;
        // The count key also starts with "sub" when letter case is ignored, so it is excluded by
        // name.
        if (!key.startsWith(QLatin1String("sub"), Qt::CaseInsensitive) || same_name(key, subjects_count_key))
            continue;
        bool number = false;
        // The digits follow the three letters: "sub12" gives 12. A key without a plain number
        // there is left alone.
        const int i = key.mid(3).toInt(&number);
        if (number && i >= subjects.size())
            ini.remove_key(subjects_section, key);
    }
    (void)ini.write_int(subjects_section, subjects_count_key, static_cast<int>(subjects.size()));
    return Verdict::accepted();
}

// Replaces the lists of classes and subjects. Names and limits are not checked here, so the caller
// must pass valid ones.
void write_register(IniFile& ini, const std::vector<SchoolClass>& classes, const QStringList& subjects)
{
    // Removing the whole sections first clears old numbered keys and counts that a shorter list
    // would leave behind.
    for (const QString& section : ini.section_names()) {
        if (same_name(section, classes_section) || same_name(section, subjects_section))
            ini.remove_section(section);
    }
    for (const SchoolClass& school_class : classes) {
        // An old section of the same name would otherwise add its users to the new class.
        ini.remove_section(class_section(school_class.name));
        (void)ini.write_string(classes_section, school_class.name, {});
        for (const QString& user : school_class.users)
            (void)ini.write_string(class_section(school_class.name), user, {});
    }
    (void)ini.write_int(classes_section, classes_count_key, static_cast<int>(classes.size()));
    for (int i = 0; i < subjects.size(); ++i)
        (void)ini.write_string(subjects_section, subject_key(i), subjects[i]);
    (void)ini.write_int(subjects_section, subjects_count_key, static_cast<int>(subjects.size()));
}

} // namespace tessary
