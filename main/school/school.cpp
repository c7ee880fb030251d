#include "school/school.h"

#include "platform/ini_file.h"
#include "platform/language.h"
#include "platform/log.h"
#include "school/school_names.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace tessary {

namespace {

const QString examples_subject = QStringLiteral("Examples");
// The reference file of a subject of study (the logical modelling's Test).
const QString reference_name = QStringLiteral("MA.txt");

} // namespace

School::School(QString settings_path, const QString& data_root)
    : settings_path_(std::move(settings_path))
    , tree_(data_root)
{
}

// The register's problems come first in the result and the folder problems after them;
// show_folder_problems needs that order to tell them apart.
QStringList School::load()
{
    reg_ = SchoolRegister::read(IniFile::load(settings_path_));
    QStringList problems = reg_.problems();
    if (const Status made = tree_.make(reg_); !made.ok()) {
        problems << text(QStringLiteral("School"), QStringLiteral("FoldersNotMade"));
        problems << made.message().split(QLatin1Char('\n'));
    }
    // The logged-in user may have been renamed or removed elsewhere; keep
    // the spelling the register has now.
    if (current_) {
        // Class, index and spelling all follow the file, since the lookup ignores letter case.
        // When nobody is found, current_ keeps its old value.
        if (const auto now = reg_.find_user(current_->user))
            current_ = now;
    }
    return problems;
}

// An ok Status means only that the file could be handled: a refused or ignored edit also returns
// ok, with nothing saved, so callers must look at the verdict too. After an early error the
// verdict still holds the caller's value.
Status School::change(const std::function<Verdict(IniFile&)>& edit, Verdict& verdict)
{
    // The lock lives beside the settings, whose folder a first start makes.
    if (!QDir().mkpath(QFileInfo(settings_path_).absolutePath()))
        return Status::error(
            ErrorCode::WriteFailed, text(QStringLiteral("School"), QStringLiteral("RegisterNotSaved")));
    QLockFile lock(settings_path_ + QStringLiteral(".lock"));
    // Milliseconds, like the wait below. A lock left behind by a machine that stopped halfway
    // counts as stale after 30 seconds; the wait itself is 20 seconds by default.
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(lock_wait_ms_)) {
        trace(1, 0, "The register lock %s is held", qUtf8Printable(settings_path_));
        return Status::error(ErrorCode::Refused, text(QStringLiteral("School"), QStringLiteral("RegisterBusy")));
    }
    // Read only once the lock is held; saving a copy read earlier could undo a change made on
    // another machine.
    IniFile ini = IniFile::load(settings_path_);
    if (ini.is_damaged())
        return Status::error(ErrorCode::BadFormat, text(QStringLiteral("School"), QStringLiteral("RegisterNotSaved")));
    verdict = edit(ini);
    if (verdict.is_accepted() && !ini.save())
        return Status::error(
            ErrorCode::WriteFailed, text(QStringLiteral("School"), QStringLiteral("RegisterNotSaved")));
    // Released before load, because making folders takes time and a message may wait for the user.
    // The earlier returns release it through the destructor.
    lock.unlock();
    if (verdict.is_accepted())
        show_folder_problems(load());
    return {};
}

// A failed Status is shown with the settings path and a refusal with its reason. An ignored edit,
// such as adding a class that exists, returns false without a message.
bool School::run_edit(const std::function<Verdict(IniFile&)>& edit)
{
    Verdict verdict = Verdict::ignored();
    const Status status = change(edit, verdict);
    if (!status.ok()) {
        show(status.message() + QLatin1Char('\n') + QDir::toNativeSeparators(settings_path_),
            text(QStringLiteral("Error")));
        return false;
    }
    if (verdict.kind == Verdict::Kind::Refused)
        show(verdict.message(), text(QStringLiteral("Advice")));
    return verdict.is_accepted();
}

void School::show(const QString& message, const QString& caption)
{
    messages_.push_back({message, caption});
}

void School::show_folder_problems(const QStringList& problems)
{
    // Problems of the file itself were shown at start; here only folders.
    if (problems.size() > reg_.problems().size())
        show(problems.mid(reg_.problems().size()).join(QLatin1Char('\n')), text(QStringLiteral("Warning")));
}

QString School::current_user_folder() const
{
    return current_ ? tree_.user_folder(current_->class_name, current_->user) : QString();
}

StoredPassword School::password_state(const QString& user) const
{
    return classify_password_hash(IniFile::load(settings_path_).read_string(passwords_section(), user, {}));
}

bool School::needs_password(const UserPlace& user) const
{
    // A broken hash counts as a password here: the user is asked, and verify_password then returns
    // false, so a damaged entry does not open the account.
    return is_teacher_class(user.class_name) || password_state(user.user) != StoredPassword::None;
}

bool School::teacher_first_login_open() const
{
    return IniFile::load(settings_path_).read_string(school_setup_section(), school_setup_key(), {})
        == school_setup_new();
}

bool School::check_password(const QString& user, const QString& password) const
{
    return verify_password(password, IniFile::load(settings_path_).read_string(passwords_section(), user, {}));
}

Status School::set_password(const QString& user, const QString& password)
{
    if (password.size() < min_password_length)
        return Status::error(ErrorCode::Refused, text(QStringLiteral("School"), QStringLiteral("PasswordTooShort")));
    const QString hash = hash_password(password);
    Verdict verdict;
    const Status status = change(
        [&](IniFile& ini) {
            const auto place = SchoolRegister::read(ini).find_user(user);
            if (!place)
                return Verdict::refused(QStringLiteral("Tessary"), QStringLiteral("Msg3"));
            (void)ini.write_string(passwords_section(), place->user, hash);
            if (is_teacher_class(place->class_name))
                (void)ini.write_string(school_setup_section(), school_setup_key(), school_setup_done());
            return Verdict::accepted();
        },
        verdict);
    if (!status.ok())
        return status;
    if (!verdict.is_accepted())
        return Status::error(ErrorCode::NotFound, verdict.message());
    return {};
}

bool School::add_class(const QString& name)
{
    return run_edit([&](IniFile& ini) { return tessary::add_class(ini, name); });
}

bool School::may_delete_class(const QString& name)
{
    if (name.isEmpty()) {
        show(text(QStringLiteral("Msg55")), text(QStringLiteral("Advice")));
        return false;
    }
    if (same_name(name, teachers_class_name())) {
        show(text(QStringLiteral("Msg57")), text(QStringLiteral("Advice")));
        return false;
    }
    return true;
}

bool School::delete_class(const QString& name)
{
    if (!may_delete_class(name))
        return false;
    const int index = reg_.find_class(name);
    const QString folder = index >= 0 ? tree_.class_folder(reg_.classes()[static_cast<size_t>(index)].name) : QString();
    const QString own = current_ ? current_->class_name : QString();
    if (!run_edit([&](IniFile& ini) { return tessary::delete_class(ini, name, own); }))
        return false;
    if (!folder.isEmpty() && QFileInfo::exists(folder)) {
        if (const Status removed = tree_.remove(folder); !removed.ok())
            show(text(QStringLiteral("School"), QStringLiteral("FolderNotRemoved")) + QLatin1Char('\n')
                    + QDir::toNativeSeparators(folder),
                text(QStringLiteral("Warning")));
    }
    return true;
}

bool School::add_user(const QString& class_name, const QString& name)
{
    return run_edit([&](IniFile& ini) { return tessary::add_user(ini, class_name, name); });
}

bool School::add_teacher(const QString& name)
{
    return run_edit([&](IniFile& ini) { return tessary::add_teacher(ini, name); });
}

bool School::may_delete_user(const QString& name)
{
    if (name.isEmpty()) {
        show(text(QStringLiteral("Msg58")), text(QStringLiteral("Advice")));
        return false;
    }
    if (current_ && same_name(name, current_->user)) {
        show(text(QStringLiteral("You can not delete yourself!")), text(QStringLiteral("Info")));
        return false;
    }
    return true;
}

bool School::delete_user(const QString& class_name, const QString& name)
{
    if (!may_delete_user(name))
        return false;
    const int index = reg_.find_class(class_name);
    QString folder;
    if (index >= 0) {
        for (const QString& user : reg_.classes()[static_cast<size_t>(index)].users) {
            if (same_name(user, name))
                folder = tree_.user_folder(reg_.classes()[static_cast<size_t>(index)].name, user);
        }
    }
    const QString me = current_ ? current_->user : QString();
    if (!run_edit([&](IniFile& ini) { return tessary::delete_user(ini, class_name, name, me); }))
        return false;
    if (!folder.isEmpty() && QFileInfo::exists(folder)) {
        if (const Status removed = tree_.remove(folder); !removed.ok())
            show(text(QStringLiteral("School"), QStringLiteral("FolderNotRemoved")) + QLatin1Char('\n')
                    + QDir::toNativeSeparators(folder),
                text(QStringLiteral("Warning")));
    }
    return true;
}

bool School::add_subject(const QString& name)
{
    return run_edit([&](IniFile& ini) { return tessary::add_subject(ini, name); });
}

bool School::may_delete_subject(const QString& name, const QString& open_subject)
{
    if (name.isEmpty()) {
        show(text(QStringLiteral("Msg53")), text(QStringLiteral("Advice")));
        return false;
    }
    if (same_name(name, incoming_subject_name())) {
        show(text(QStringLiteral("School"), QStringLiteral("IncomingKept")), text(QStringLiteral("Advice")));
        return false;
    }
    if (!open_subject.isEmpty() && same_name(name, open_subject)) {
        show(text(QStringLiteral("Msg96")), text(QStringLiteral("Advice")));
        return false;
    }
    return true;
}

bool School::delete_subject(const QString& name, const QString& open_subject)
{
    if (!may_delete_subject(name, open_subject))
        return false;
    const int index = reg_.find_subject(name);
    const QString stored = index >= 0 ? reg_.subjects()[index] : QString();
    if (!run_edit([&](IniFile& ini) { return tessary::delete_subject(ini, name, open_subject); }))
        return false;
    if (current_ && !stored.isEmpty()) {
        const QString folder = tree_.subject_folder(current_->class_name, current_->user, stored);
        if (!folder.isEmpty() && QFileInfo::exists(folder))
            (void)tree_.remove(folder);
    }
    return true;
}

Status School::create_first_school(const QString& examples_dir)
{
    Verdict verdict;
    const Status status = change(
        [&](IniFile& ini) {
            if (SchoolRegister::read(ini).has_register())
                return Verdict::ignored();
            write_register(ini,
                {SchoolClass{teachers_class_name(), {QStringLiteral("teacher")}},
                    SchoolClass{QStringLiteral("pupils"), {QStringLiteral("pupil")}}},
                {incoming_subject_name(), examples_subject});
            (void)ini.write_string(school_setup_section(), school_setup_key(), school_setup_new());
            return Verdict::accepted();
        },
        verdict);
    if (!status.ok())
        return status;
    if (!verdict.is_accepted()) {
        // Another machine wrote the school first.
        (void)load();
        return {};
    }
    trace(0, 0, "First start: the default school was written");
    if (examples_dir.isEmpty() || !QFileInfo(examples_dir).isDir())
        return {};
    // The example models and their themes of study go into every "Examples"
    // folder of the new school.
    QDirIterator models(
        examples_dir, {QStringLiteral("*.mdl"), QStringLiteral("*.prb")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList sources;
    while (models.hasNext())
        sources << models.next();
    // The reference of the logical examples keeps its name, so that Test
    // works on the example pupils' models from the first start.
    const QString reference = QDir(examples_dir).filePath(QStringLiteral("logic/") + reference_name);
    for (const SchoolClass& school_class : reg_.classes()) {
        QStringList targets{tree_.subject_folder(school_class.name, {}, examples_subject)};
        for (const QString& user : school_class.users)
            targets << tree_.subject_folder(school_class.name, user, examples_subject);
        for (const QString& target : targets) {
            if (target.isEmpty() || !QFileInfo(target).isDir())
                continue;
            for (const QString& source : sources) {
                const QString name
                    = QDir(examples_dir).relativeFilePath(source).replace(QLatin1Char('/'), QLatin1Char('_'));
                const QString destination = target + name;
                if (!QFileInfo::exists(destination))
                    (void)QFile::copy(source, destination);
            }
            if (QFileInfo(reference).isFile() && !QFileInfo::exists(target + reference_name))
                (void)QFile::copy(reference, target + reference_name);
        }
    }
    return {};
}

} // namespace tessary
