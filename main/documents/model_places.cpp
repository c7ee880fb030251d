/*
 * Turns subject and title names into paths below an owner folder, and lists, finds and deletes the
 * files stored there. check_model_name() is the gate: model_paths_in() puts both names through it
 * before joining them, and delete_model_in() gets its paths from there. The listing and lookup
 * functions join or match names as given. judge_delete() only decides and touches no file, while
 * delete_model_in() does not ask who the user is, so the verdict has to come first.
 */
#include "documents/model_places.h"

#include "platform/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tessary {

namespace {

// The longest name the dialogs accept, and the bytes a file name may take:
// the longest companion adds "hisxml.xml" to the title.
constexpr int max_model_name_characters = 259;
// Counted in UTF-8 bytes, 245 in all: at two bytes a letter, 122 letters "α" fit (244 bytes) and
// 123 do not.
constexpr qsizetype max_name_bytes = 255 - 10;

bool is_device_name(const QString& name)
{
    // Names a shared school drive (or a copy to a USB stick) cannot hold.
    static const QStringList devices{
        QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"), QStringLiteral("NUL")};
    // Only the part before the first dot counts, without spaces: "con .old" is taken as "con".
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed();
    if (devices.contains(stem, Qt::CaseInsensitive))
        return true;
    // Matches COM1 to COM9 and LPT1 to LPT9; "COM0" and "COM10" pass.
    if (stem.size() == 4 && stem.at(3).isDigit() && stem.at(3) != QLatin1Char('0')) {
        const QString head = stem.left(3);
        return head.compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0
            || head.compare(QLatin1String("LPT"), Qt::CaseInsensitive) == 0;
    }
    return false;
}

} // namespace

ModelNameProblem check_model_name(const QString& name)
{
    // The tests run in order and the first problem found is the one reported; a name of spaces
    // only counts as empty.
    if (name.trimmed().isEmpty())
        return ModelNameProblem::Empty;
    if (name.size() > max_model_name_characters || name.toUtf8().size() > max_name_bytes)
        return ModelNameProblem::TooLong;
    const bool bad_character = std::any_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control || c == QChar(0);
    });
    if (bad_character)
        return ModelNameProblem::Separator;
    // This also covers "." and "..", so a name cannot climb out of its folder; a dot further in,
    // as in "a.b", is fine.
    if (name.startsWith(QLatin1Char('.')))
        return ModelNameProblem::Dots;
    // "MA.txt" is the reference rule of the subject; a model "MA" would
    // write its text history over it.
    if (name.compare(QLatin1String("MA"), Qt::CaseInsensitive) == 0 || is_device_name(name))
        return ModelNameProblem::Reserved;
    return ModelNameProblem::None;
}

QString model_name_problem_key(ModelNameProblem problem)
{
    switch (problem) {
    case ModelNameProblem::None:
        return {};
    case ModelNameProblem::Empty:
        return QStringLiteral("NameEmpty");
    case ModelNameProblem::TooLong:
        return QStringLiteral("NameTooLong");
    case ModelNameProblem::Separator:
        return QStringLiteral("NameSeparator");
    case ModelNameProblem::Dots:
        return QStringLiteral("NameDots");
    case ModelNameProblem::Reserved:
        return QStringLiteral("NameReserved");
    }
    return {};
}

Expected<ModelPaths> model_paths_in(const QString& owner_folder, const QString& subject, const QString& title)
{
    // An empty path would make QDir use the working directory.
    if (owner_folder.isEmpty())
        return Status::error(ErrorCode::NotFound, QStringLiteral("NoOwnerFolder"));
    // The subject is checked first, so its problem is reported when both names are bad.
    for (const QString& name : {subject, title}) {
        const ModelNameProblem problem = check_model_name(name);
        if (problem != ModelNameProblem::None)
            return Status::error(ErrorCode::Refused, model_name_problem_key(problem));
    }
    return ModelPaths{QDir(owner_folder).filePath(subject + QLatin1Char('/') + title)};
}

QStringList model_titles(const QString& folder)
{
    return titles_in(folder, QStringLiteral("mdl"));
}

QStringList titles_in(const QString& folder, const QString& suffix)
{
    QDir dir(folder);
    if (!dir.exists())
        return {};
    QStringList titles;
    // QDir matches name filters without regard to letter case unless told otherwise, so "*.mdl"
    // finds "A.MDL" too.
    for (const QFileInfo& info : dir.entryInfoList(
             {QStringLiteral("*.") + suffix}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase)) {
        const QString name = info.fileName();
        // Cut by length, so dots in a title survive: "a.b.mdl" has 7 characters, less 3 and 1
        // leaves "a.b".
        titles.push_back(name.left(name.size() - suffix.size() - 1));
    }
    // On a case-sensitive disk "A.mdl" and "A.MDL" both give "A".
    titles.removeDuplicates();
    std::sort(titles.begin(), titles.end(),
        [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    return titles;
}

QString model_file_in(const QString& folder, const QString& title)
{
    return file_in(folder, title, QStringLiteral("mdl"));
}

QString file_in(const QString& folder, const QString& title, const QString& suffix)
{
    const QDir dir(folder);
    // The lower-case file wins when both exist.
    for (const QString& s : {suffix.toLower(), suffix.toUpper()}) {
        const QString candidate = dir.filePath(title + QLatin1Char('.') + s);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    // Any other mix of letter cases.
    for (const QFileInfo& info : dir.entryInfoList({title + QStringLiteral(".") + suffix}, QDir::Files)) {
        // The filter ignores case and reads "*" or "?" in a title as wildcards, so the exact title
        // is compared again.
        if (info.completeBaseName() == title)
            return info.filePath();
    }
    // Nothing was found: this is the path a new file would get, so callers must still test that it
    // exists.
    return dir.filePath(title + QLatin1Char('.') + suffix.toLower());
}

bool model_exists(const ModelPaths& paths)
{
    const QFileInfo base(paths.base);
    return QFileInfo(model_file_in(base.path(), base.fileName())).isFile();
}

DeleteVerdict judge_delete(const DeleteRequest& request)
{
    // An empty owner folder is nobody's own; cleanPath() makes "a/b/" equal "a/b".
    const bool own = !request.owner_folder.isEmpty()
        && QDir::cleanPath(request.owner_folder) == QDir::cleanPath(request.current_user_folder);
    // Ownership comes before the missing title, so a stranger gets NotOwner even with no model
    // chosen.
    if (!own && !request.current_is_teacher)
        return DeleteVerdict::NotOwner;
    if (request.title.isEmpty())
        return DeleteVerdict::NoModel;
    return DeleteVerdict::Ask;
}

QString delete_verdict_key(DeleteVerdict verdict)
{
    switch (verdict) {
    case DeleteVerdict::NotOwner:
        return QStringLiteral("Msg94");
    case DeleteVerdict::NoModel:
        return QStringLiteral("Msg50");
    case DeleteVerdict::Ask:
        return QStringLiteral("Msg51");
    }
    return {};
}

Status delete_model_in(const QString& owner_folder, const QString& subject, const QString& title)
{
    const Expected<ModelPaths> paths = model_paths_in(owner_folder, subject, title);
    if (!paths)
        return paths.status();
    // Missing files are skipped below, so without this test a vanished subject folder would pass
    // as a successful delete.
    if (!QFileInfo(QDir(owner_folder).filePath(subject)).isDir())
        return Status::error(ErrorCode::NotFound, QStringLiteral("SubjectGone"));
    // Failures are collected rather than ending the loop, so one stuck file does not keep the
    // others.
    QStringList failed;
    for (const QString& file :
        {paths->model(), paths->history(), paths->history_text(), paths->history_xml(), paths->xml_twin()}) {
        // exists() follows links and is false for a dangling one, hence the separate isSymLink()
        // test; links are left in place and reported.
        const QFileInfo info(file);
        // Only plain files: a link or folder of that name is not ours.
        if (!info.exists() && !info.isSymLink())
            continue;
        if (info.isSymLink() || !info.isFile() || !QFile::remove(file)) {
            trace(0, 0, "Failed to delete %s", qUtf8Printable(file));
            failed.push_back(info.fileName());
        }
    }
    if (!failed.isEmpty())
        return Status::error(ErrorCode::WriteFailed, failed.join(QStringLiteral(", ")));
    return {};
}

} // namespace tessary
