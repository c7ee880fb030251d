#pragma once
// The data tree of the school, rooted at the data folder:
//     <root>/<class>/<subject>/
//     <root>/<class>/<user>/<subject>/
// Folders are made and removed only strictly inside the root; a folder that
// resolves outside it (a link, say) is left alone and reported.

#include "platform/status.h"
#include "school/school_register.h"

#include <QString>
#include <QStringList>

namespace tessary {

class FolderTree {
public:
    explicit FolderTree(const QString& root);

    const QString& root() const { return root_; }
    // "<root>/<class>/" and "<root>/<class>/<user>/", with the separator at
    // the end; empty for a name that is not a valid name.
    QString class_folder(const QString& class_name) const;
    QString user_folder(const QString& class_name, const QString& user) const;
    QString subject_folder(const QString& class_name, const QString& user, const QString& subject) const;

    // Makes every missing folder of the register. The root must exist; it is
    // never made here. Folders that cannot be made are listed in the
    // Status's message.
    Status make(const SchoolRegister& reg) const;
    // Removes a folder with everything in it, only when it lies strictly
    // inside the root.
    Status remove(const QString& folder) const;
    // Whether `path` resolves strictly inside the root.
    bool is_inside(const QString& path) const;

private:
    Status make_folder(const QString& path) const;

    QString root_;
};

} // namespace tessary
