/*
 * Turns class, user and subject names into folder paths under one root, creates the folders a
 * register calls for and removes a folder with its contents. Names go through check_name() before
 * they enter a path, and a rejected one gives an empty path, which the longer paths built on it
 * inherit. is_inside() is asked before both creating and removing, and works on paths with their
 * links resolved.
 */
#include "school/folder_tree.h"

#include "platform/log.h"
#include "school/school_names.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace tessary {

namespace {

namespace fs = std::filesystem;

fs::path to_path(const QString& s)
{
    return fs::path(s.toStdU16String());
}

// The path with links resolved as far as it exists, and the rest appended.
fs::path resolved(const QString& s)
{
    std::error_code error;
    fs::path path = fs::weakly_canonical(to_path(s), error);
    // An error gives the empty path, which is_strictly_below() treats as outside.
    return error ? fs::path() : path.lexically_normal();
}

bool is_strictly_below(const fs::path& child, const fs::path& parent)
{
    if (child.empty() || parent.empty())
        return false;
    // Compared part by part, so /data/school2 does not count as below /data/school, as it would in
    // a plain prefix test.
    auto c = child.begin();
    for (auto p = parent.begin(); p != parent.end(); ++p, ++c) {
        if (p->empty())
            continue; // the trailing separator of a folder
        if (c == child.end() || *c != *p)
            return false;
    }
    // At least one real part must be left over: the parent itself, even written with a trailing
    // separator, is not below itself.
    for (; c != child.end(); ++c) {
        if (!c->empty())
            return true;
    }
    return false;
}

} // namespace

FolderTree::FolderTree(const QString& root)
    : root_(QDir::cleanPath(root))
{
}

QString FolderTree::class_folder(const QString& class_name) const
{
    if (check_name(class_name) != NameProblem::None)
        return {};
    return QDir(root_).filePath(class_name) + QLatin1Char('/');
}

QString FolderTree::user_folder(const QString& class_name, const QString& user) const
{
    const QString parent = class_folder(class_name);
    if (parent.isEmpty() || check_name(user) != NameProblem::None)
        return {};
    return parent + user + QLatin1Char('/');
}

QString FolderTree::subject_folder(const QString& class_name, const QString& user, const QString& subject) const
{
    const QString parent = user.isEmpty() ? class_folder(class_name) : user_folder(class_name, user);
    if (parent.isEmpty() || check_name(subject) != NameProblem::None)
        return {};
    return parent + subject + QLatin1Char('/');
}

bool FolderTree::is_inside(const QString& path) const
{
    const fs::path root = resolved(root_);
    // A tree rooted at the top of the file system or, below, at the home folder is refused
    // altogether, so nothing can be made or removed through it.
    if (root.empty() || root == root.root_path())
        return false;
    const QString home = QDir::homePath();
    if (!home.isEmpty() && root == resolved(home))
        return false;
    return is_strictly_below(resolved(path), root);
}

Status FolderTree::make_folder(const QString& path) const
{
    if (!is_inside(path))
        return Status::error(ErrorCode::Refused, path);
    const QFileInfo info(path);
    if (info.isDir())
        return {};
    // exists() follows links, so a link whose target is gone shows up through isSymLink() alone.
    if (info.exists() || info.isSymLink())
        return Status::error(ErrorCode::Refused, path);
    // mkdir() makes one level only, so the parent must already be there; make() therefore goes
    // from class to user to subject.
    if (!QDir().mkdir(path))
        return Status::error(ErrorCode::WriteFailed, path);
    return {};
}

Status FolderTree::make(const SchoolRegister& reg) const
{
    if (!QFileInfo(root_).isDir())
        return Status::error(ErrorCode::NotFound, root_);
    QStringList failed;
    const auto make_one = [&](const QString& path) {
        if (path.isEmpty())
            return false;
        const Status made = make_folder(path);
        if (!made.ok()) {
            failed << QDir::toNativeSeparators(made.message());
            trace(1, 0, "Cannot make the folder %s", qUtf8Printable(made.message()));
        }
        return made.ok();
    };
    for (const SchoolClass& school_class : reg.classes()) {
        // When a class folder fails, its users and subjects are skipped, but the other classes are
        // still tried and the failed paths are reported together.
        if (!make_one(class_folder(school_class.name)))
            continue;
        for (const QString& subject : reg.subjects())
            make_one(subject_folder(school_class.name, {}, subject));
        for (const QString& user : school_class.users) {
            if (!make_one(user_folder(school_class.name, user)))
                continue;
            for (const QString& subject : reg.subjects())
                make_one(subject_folder(school_class.name, user, subject));
        }
    }
    if (!failed.isEmpty())
        return Status::error(ErrorCode::WriteFailed, failed.join(QLatin1Char('\n')));
    return {};
}

Status FolderTree::remove(const QString& folder) const
{
    if (folder.isEmpty() || !is_inside(folder)) {
        trace(1, 0, "Refused to remove %s", qUtf8Printable(folder));
        return Status::error(ErrorCode::Refused, folder);
    }
    std::error_code error;
    // remove_all does not follow links inside the folder.
    fs::remove_all(to_path(QDir::cleanPath(folder)), error);
    // A folder that is already gone counts as removed, since remove_all reports no error for it.
    // After a failure part of the contents may be gone.
    if (error)
        return Status::error(ErrorCode::WriteFailed, folder);
    return {};
}

} // namespace tessary
