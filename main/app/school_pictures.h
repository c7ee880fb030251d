#pragma once
// The pictures of the launcher and of the role choice, drawn in code.

#include <QIcon>

namespace tessary {

enum class SchoolPicture { Student, Teacher, Subjects, Model, Notepad, Entities, TeachersSpace, Exit };

QIcon school_picture(SchoolPicture picture);

} // namespace tessary
