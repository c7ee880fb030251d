/*
 * Brings up the school at start-up: loads the register, creates a first school when there is none,
 * reports problems, then runs the role choice and the login. The frame receives the school after a
 * successful login, so a closed login returns null with the frame untouched.
 */
#include "app/school_start.h"

#include "app/login_dialog.h"
#include "app/main_frame.h"
#include "app/role_dialog.h"
#include "app/school_messages.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/notifier.h"
#include "school/school.h"

#include <QDir>

namespace tessary {

std::unique_ptr<School> start_school(MainFrame& frame, const SchoolStart& start, Notifier& notifier)
{
    auto school = std::make_unique<School>(start.settings_path, start.data_folder);
    QStringList problems = school->load();
    if (!school->reg().has_register()) {
        if (const Status made = school->create_first_school(start.examples_dir); !made.ok())
            problems << made.message();
        show_school_messages(*school, notifier);
        problems = school->load();
    }
    // Problems are reported but do not end the start-up.
    if (!problems.isEmpty()) {
        notifier.show(text(QStringLiteral("School"), QStringLiteral("RegisterProblems")) + QStringLiteral("\n\n")
                + problems.join(QLatin1Char('\n')),
            text(QStringLiteral("Warning")), Notifier::Buttons::Ok, Notifier::Icon::Warning);
    }

    RoleDialog role(&frame);
    // The dialog's result is not looked at: closing it still leads to the login.
    role.exec();
    LoginDialog login(*school, notifier, &frame);
    login.set_name(start.preset_user);
    if (login.exec() != QDialog::Accepted) {
        trace(0, 0, "The login was closed");
        return nullptr;
    }
    // The name decides the role; a choice that differs is told, not hidden.
    if (role.chose_teacher() != school->current_is_teacher()) {
        const QString role_name = text(QStringLiteral("School"),
            school->current_is_teacher() ? QStringLiteral("RoleTeacher") : QStringLiteral("RolePupil"));
        notifier.show(text(QStringLiteral("School"), QStringLiteral("RoleFollowsName")).arg(role_name),
            text(QStringLiteral("Info")), Notifier::Buttons::Ok, Notifier::Icon::Information);
    }
    // The frame gets a plain pointer while the caller gets ownership, so the caller must keep the
    // school for as long as the frame uses it.
    frame.set_school(school.get());
    return school;
}

} // namespace tessary
